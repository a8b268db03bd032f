/*
 * Finds a value by going through the INI file's lines from the top on each call and keeps no
 * result here, so a path given to setPath counts from the next read. The path is one variable for
 * the whole process.
 */
#include "platform/RegistryFile.h"

#include "core/files/TextFile.h"

namespace RegistryFile {

namespace {
QString g_path;
}

QString path()
{
    return g_path.isEmpty() ? QStringLiteral("/etc/xdg/Corvane/registry.ini") : g_path;
}

void setPath(const QString &path)
{
    g_path = path;
}

bool read(const QString &root, const QString &keyName, const QString &valueName, QString &value)
{
    Q_UNUSED(root); // every key the program reads lies under the machine's root
    QString wanted = keyName;
    wanted.replace(QLatin1Char('\\'), QLatin1Char('/'));
    bool inKey = false;
    for (const QString &raw : ReadTextLines(path())) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // The scan goes on past the section's end, so a second section of the same name is
            // searched too; the first matching value wins.
            inKey = line.mid(1, line.size() - 2).trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inKey)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        if (line.left(eq).trimmed().compare(valueName, Qt::CaseInsensitive) == 0) {
            QString v = line.mid(eq + 1).trimmed();
            // The length check keeps a value that is a single quote mark, which both starts and
            // ends with one, from being stripped.
            if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                v = v.mid(1, v.size() - 2);
            value = v.left(1024);
            return true;
        }
    }
    value.clear();
    return false;
}

} // namespace RegistryFile
