// Compacting database files into a new copy; repairing damaged files is the maintenance code's row copy.

#include "core/db/Statement.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace db {

using namespace detail;

namespace Engine {

bool isSqliteFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

void CompactDatabase(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target))
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("Database '%1' already exists.").arg(target));
    Workspace ws;
    auto db = ws.OpenDatabase(source, Access::ReadOnly);
    const QString absoluteTarget = QFileInfo(target).absoluteFilePath();
    // The copy is private from its first byte.
    const mode_t old = ::umask(077);
    try {
        db->Execute(QStringLiteral("VACUUM INTO ?1"), {absoluteTarget});
    } catch (...) {
        ::umask(old);
        // A half-written copy would stop the next compacting: it goes.
        QFile::remove(absoluteTarget);
        QFile::remove(absoluteTarget + QStringLiteral("-journal"));
        throw;
    }
    ::umask(old);
    db->Close();
}

} // namespace Engine

} // namespace db
