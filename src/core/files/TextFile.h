#pragma once

#include <QString>
#include <QStringList>

// The lines of a text file with CR-LF, LF or CR line ends, decoded as UTF-8, else as
// Windows-1252. A final line end adds no empty line. Empty when the file cannot be read.
QStringList ReadTextLines(const QString &path);
QStringList SplitTextLines(const QByteArray &bytes);
