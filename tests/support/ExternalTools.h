#pragma once

// The command-line tools that tests read files back with (unzip, zip, pdftotext, pdfinfo,
// pdfimages), run with an argument list and waited for.

#include <QString>
#include <QStringList>

enum class ToolOutput { Merged, StandardOnly };

// What the tool printed; its exit code in *exitCode when asked for.
QString runTool(const QString &program, const QStringList &args, const QString &folder = {}, int *exitCode = nullptr,
                ToolOutput output = ToolOutput::Merged);
// What one of poppler's tools (pdfinfo, pdfimages, pdftotext) writes to its standard output.
QString pdfTool(const QString &program, const QStringList &args);
// The text of a PDF file as pdftotext reads it, laid out as on the page when asked.
QString pdfText(const QString &path, bool layout = false);
