/*
 * Hands documents and programs to other processes and does not wait for them: true means the
 * launch was accepted, not that a document was shown or printed. A path that is not an existing
 * file is turned down before anything starts.
 */
#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

bool DesktopShell::openDocument(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopShell::startProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool DesktopShell::printDocument(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        return false;
    // The path is an argument of its own, so spaces in it need no quoting.
    return QProcess::startDetached(office, {QStringLiteral("--headless"), QStringLiteral("-p"), path});
}
