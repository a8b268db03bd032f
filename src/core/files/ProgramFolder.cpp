/*
 * Works out where the program's own files live and turns Windows-style names into paths below that
 * folder. The folder is worked out anew on each call, so a changed environment variable takes
 * effect at once.
 */
#include "core/files/ProgramFolder.h"

#include "core/files/FileResolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString ProgramFolder()
{
    const QByteArray home = qgetenv("CORVANE_HOME");
    QString folder;
    if (!home.isEmpty())
        folder = QString::fromLocal8Bit(home);
    else if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    // A relative CORVANE_HOME is taken from the current directory.
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    return folder;
}

QString AppPathAndFName(const QString &name)
{
    return FileResolver::resolve(ProgramFolder(), FromWindowsPath(name));
}

// "C:\Data\a.txt" becomes "/Data/a.txt": only the drive goes, the leading slash stays.
QString FromWindowsPath(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    p.remove(drive);
    return p;
}

QString WithTrailingSlash(const QString &folder)
{
    QString f = folder;
    // Stops at one character so that the root stays "/".
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}
