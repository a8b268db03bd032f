#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {
DocumentOpener g_opener;
ProgramStarter g_starter;
} // namespace

bool OpenDocument(const QString &path)
{
    if (g_opener)
        return g_opener(path);
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool StartProgram(const QString &program, const QStringList &arguments)
{
    if (g_starter)
        return g_starter(program, arguments);
    return QProcess::startDetached(program, arguments);
}

void setDocumentOpener(DocumentOpener opener)
{
    g_opener = std::move(opener);
}

void setProgramStarter(ProgramStarter starter)
{
    g_starter = std::move(starter);
}
