/*
 * Runs a command-line program, waits for it and returns its output as text. The PDF calls are
 * layers over this: pdfText builds the arguments, pdfTool picks standard output alone, and runTool
 * does the work.
 */
#include "support/ExternalTools.h"

#include <QProcess>

QString runTool(const QString &program, const QStringList &args, const QString &folder, int *exitCode,
                ToolOutput output)
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    if (output == ToolOutput::Merged)
        p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Blocks for at most 60 seconds.
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return output == ToolOutput::Merged ? QString::fromLocal8Bit(p.readAll())
                                        : QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfTool(const QString &program, const QStringList &args)
{
    return runTool(program, args, {}, nullptr, ToolOutput::StandardOnly);
}

QString pdfText(const QString &path, bool layout)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    // The "-" as output file makes pdftotext write to standard output, where pdfTool reads it.
    args << path << QStringLiteral("-");
    return pdfTool(QStringLiteral("pdftotext"), args);
}
