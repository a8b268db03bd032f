// Compacting and repairing database files.

#include "core/db/Statement.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <sys/stat.h>

namespace db {

using namespace detail;

namespace Engine {

bool isSqliteFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The signature is 16 bytes long with its closing zero, hence the explicit length. An empty or
    // shorter file yields fewer bytes and compares unequal.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

void CompactDatabase(const QString &source, const QString &target)
{
    // This check has to stay ahead of the try block, whose cleanup deletes the target and would
    // otherwise remove a file that was there before the call.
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

void RepairDatabase(const QString &path)
{
    {
        // The block limits the life of this connection: it is gone before the recovery tool reads
        // the file and before the rename replaces it.
        Workspace ws;
        std::shared_ptr<Database> db;
        bool healthy = false;
        try {
            db = ws.OpenDatabase(path);
            // A sound file gives the single row "ok"; a damaged one gives descriptions of its
            // problems, of which scalar sees the first. A file too damaged to open raises an Error
            // instead and counts as unhealthy too.
            healthy = db->scalar(QStringLiteral("PRAGMA integrity_check")).toText() == QLatin1String("ok");
        } catch (const Error &) {
            healthy = false;
        }
        if (healthy) {
            db->Execute(QStringLiteral("VACUUM"));
            return;
        }
    }
    // Rebuild from what can still be read, with the command-line tool's recovery.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty())
        raiseOwn(ErrorNumber::FileNotFound, QStringLiteral("The database '%1' is damaged and the sqlite3 tool to rebuild it is missing.").arg(path));
    QProcess dump;
    dump.start(tool, {path, QStringLiteral(".recover")});
    // The tool gets 120000 ms, two minutes. Up to here nothing has been written beside the
    // database.
    if (!dump.waitForFinished(120000) || dump.exitCode() != 0)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("The database '%1' could not be read for repair.").arg(path));
    const QByteArray sql = dump.readAllStandardOutput();
    const QString rebuilt = path + QStringLiteral(".repair");
    // A leftover of an interrupted repair would make CreateDatabase fail, since it refuses an
    // existing file.
    QFile::remove(rebuilt);
    {
        Workspace ws;
        auto out = ws.CreateDatabase(rebuilt);
        char *err = nullptr;
        const int rc = sqlite3_exec(out->handle(), sql.constData(), nullptr, nullptr, &err);
        sqlite3_free(err);
        // The result code is already saved, so the connection can close before the file is removed
        // or renamed.
        out->Close();
        if (rc != SQLITE_OK) {
            QFile::remove(rebuilt);
            raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("The database '%1' could not be rebuilt.").arg(path));
        }
    }
    // Both names lie in the same folder, so the rename swaps the file in one step and the path
    // leads to either the old database or the complete new one.
    if (::rename(QFile::encodeName(rebuilt).constData(), QFile::encodeName(path).constData()) != 0)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("The repaired database could not replace '%1'.").arg(path));
}

} // namespace Engine

} // namespace db
