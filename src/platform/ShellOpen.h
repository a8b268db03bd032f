#pragma once

// Opening a document with the program the desktop associates with it, and starting a
// program with an argument list (never a command string). Tests replace the opener.

#include <QString>
#include <QStringList>

#include <functional>

// True when the document was handed to the desktop.
bool OpenDocument(const QString &path);
// True when the program started.
bool StartProgram(const QString &program, const QStringList &arguments = {});

using DocumentOpener = std::function<bool(const QString &)>;
using ProgramStarter = std::function<bool(const QString &, const QStringList &)>;
void setDocumentOpener(DocumentOpener opener);  // empty restores the desktop's
void setProgramStarter(ProgramStarter starter); // empty restores QProcess
