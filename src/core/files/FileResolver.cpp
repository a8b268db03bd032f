/*
 * Finds files and folders by name whatever their case, trying the exact path before any search.
 * For files the fallback is a map of lower-cased names for each folder, kept in one process-wide
 * cache and rebuilt when the folder's modification time changes. The cache has no lock, so calls
 * must not overlap between threads.
 */
#include "core/files/FileResolver.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace FileResolver {

namespace {

struct Listing
{
    QDateTime modified;
    QHash<QString, QString> byLowerName; // lower-cased name -> actual name (ordinary files)
};

QHash<QString, Listing> g_cache;

// The reference points into g_cache and holds only until the next insert or clear.
const Listing &listing(const QString &folder)
{
    const QString key = QDir::cleanPath(folder);
    const QFileInfo info(key);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    auto it = g_cache.find(key);
    // A folder that does not exist has an invalid time, so its empty listing is never reused and
    // the folder is found once it appears.
    if (it != g_cache.end() && it->modified == modified && modified.isValid())
        return *it;
    Listing l;
    l.modified = modified;
    if (info.isDir()) {
        const QFileInfoList files = QDir(key).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo &f : files) {
            // If "Cover.txt" and "cover.txt" both exist, the all-lower-case name is kept in
            // whatever order they are listed.
            const QString lower = f.fileName().toLower();
            // An exact-case name wins when several differ only by case.
            if (!l.byLowerName.contains(lower) || f.fileName().toLower() == f.fileName())
                l.byLowerName.insert(lower, f.fileName());
        }
    }
    return *g_cache.insert(key, l);
}

} // namespace

QString resolve(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    const auto &l = listing(folder);
    const auto it = l.byLowerName.constFind(name.toLower());
    if (it != l.byLowerName.constEnd()) {
        const QString found = dir.filePath(*it);
        if (QFileInfo(found).isFile())
            return found;
        // The listed file is gone, so the cache is dropped. This also ends the life of l and it,
        // which must not be used below.
        invalidate();
    }
    return dir.filePath(name);
}

bool exists(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return false;
    const QFileInfo info(resolve(folder, name));
    // Hidden files count as missing here, though resolve does return them.
    return info.isFile() && !info.isHidden();
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // The colon rules out drive letters and URLs, the slashes any folder part.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return false;
    if (name.contains(QLatin1String("..")))
        return false;
    return true;
}

QString mediaFile(const QString &folder, const QString &name)
{
    if (!isPlainFileName(name.trimmed()))
        return {};
    return resolve(folder, name.trimmed());
}

QString resolveFolder(const QString &parent, const QString &name)
{
    const QDir dir(parent);
    QString found = name;
    // Folders are not cached: without an exact match the parent is read on each call, and the
    // first name that fits is taken.
    if (!QFileInfo(dir.filePath(name)).isDir()) {
        const QStringList dirs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &d : dirs)
            if (d.compare(name, Qt::CaseInsensitive) == 0) {
                found = d;
                break;
            }
    }
    return QDir::cleanPath(dir.filePath(found)) + QLatin1Char('/');
}

void invalidate()
{
    g_cache.clear();
}

} // namespace FileResolver
