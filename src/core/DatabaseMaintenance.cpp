/*
 * Copies, checks, compacts and repairs SQLite files. Compacting and rebuilding write a second
 * file, test it with integrityOk() and put it in place of the main one with a single rename.
 * repairDatabase() works on a healthy file in place; a damaged one is copied aside first, and its
 * rows are read from that copy into a fresh schema file, where key sequences are carried over and
 * orphaned rows deleted within one transaction. Connection and Stmt do not throw: they keep the
 * result code in rc for the caller to look at, while the "OrRaise" and "raise" helpers turn
 * failures into an AppError.
 */
#include "core/DatabaseMaintenance.h"

#include "core/db/Engine.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <unistd.h>
#include <sys/stat.h>

namespace Maintenance {

namespace {

// The errno value becomes the error's number and its system text follows the given description, so
// ENOENT on Linux gives number 2.
[[noreturn]] void raiseErrno(int err, const QString &what)
{
    throw AppError(err, QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err))));
}

// With a handle, the code and text are those of the latest failed call on it, so raise before
// making another call on h. Without one, rc supplies both.
[[noreturn]] void raiseSqlite(sqlite3 *h, int rc, const QString &what)
{
    const int code = h ? sqlite3_extended_errcode(h) : rc;
    const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw AppError(code, QStringLiteral("%1: %2").arg(what, msg));
}

// An SQLite connection closed with its scope.
struct Connection
{
    // Can be set even when opening failed; the error text is then read from it, and it still has
    // to be closed.
    sqlite3 *h = nullptr;
    Connection(const QString &path, int flags)
    {
        rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, flags, nullptr);
        if (h)
            sqlite3_extended_result_codes(h, 1);
    }
    // Closing a null handle does nothing. A Stmt declared after its Connection is finalized before
    // this runs.
    ~Connection() { sqlite3_close_v2(h); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    int rc = SQLITE_OK;
};

// One prepared statement, finalized with its scope. If the SQL does not compile, s stays null and
// rc holds the reason.
struct Stmt
{
    sqlite3_stmt *s = nullptr;
    int rc = SQLITE_OK;
    Stmt(sqlite3 *h, const QString &sql) { rc = sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
};

// The umask for files that hold patient data.
struct PrivateFiles
{
    // The umask belongs to the whole process, so the old one comes back at scope end. 077 takes
    // all group and other rights from files created meanwhile; declare this before whatever
    // creates the file.
    mode_t old = ::umask(077);
    ~PrivateFiles() { ::umask(old); }
};

// A file that is already gone counts as deleted.
void removeOrRaise(const QString &path, const QString &what)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        raiseErrno(errno, what);
}

// The rename replaces an existing target in one step, but works only within one file system, so
// the temporary file has to lie on the same one as the main file.
void renameOrRaise(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        raiseErrno(errno, QStringLiteral("'%1' could not replace '%2'").arg(from, to));
}

QString quoted(const QString &name)
{
    // Inner quotes are doubled, as SQL wants for identifiers: a"b becomes "a""b".
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Copies one table's readable rows from a damaged file into the fresh one, in rowid
// order, going on past a stretch that cannot be read: a forward read stops at the first
// damaged page; reads that start further on (at growing distances) and one backwards
// from the end pick up what lies behind it.
int copyReadableRows(sqlite3 *from, sqlite3 *to, const QString &table, const QStringList &columns, int *lost)
{
    // The INSERT and the SELECT below share this list, so the column positions in both agree.
    const QString cols = [&] {
        QStringList q;
        for (const QString &c : columns)
            q << quoted(c);
        return q.join(QStringLiteral(", "));
    }();
    // One mark more than there are columns, because ?1 is the rowid: two columns give ?1, ?2, ?3.
    QStringList marks;
    for (int i = 0; i <= columns.size(); ++i)
        marks << QStringLiteral("?%1").arg(i + 1);
    // OR IGNORE skips a row that breaks a uniqueness or NOT NULL rule of the fresh schema and
    // still ends in SQLITE_DONE, so one bad row does not stop the rebuild.
    Stmt insert(to, QStringLiteral("INSERT OR IGNORE INTO %1 (rowid, %2) VALUES (%3)")
                        .arg(quoted(table), cols, marks.join(QStringLiteral(", "))));
    if (insert.rc != SQLITE_OK)
        raiseSqlite(to, insert.rc, QStringLiteral("Rebuilding %1").arg(table));

    // The scans below overlap; this set makes each rowid go into the new table at most once.
    QSet<qint64> copied;
    auto copyRow = [&](sqlite3_stmt *row) {
        const qint64 rowid = sqlite3_column_int64(row, 0);
        if (copied.contains(rowid))
            return;
        // A statement that has been stepped takes new bindings only after a reset.
        sqlite3_reset(insert.s);
        // Result column c goes to parameter c + 1. Values keep their SQLite type, and the rowid is
        // kept too, so references between tables still match.
        for (int c = 0; c <= columns.size(); ++c)
            sqlite3_bind_value(insert.s, c + 1, sqlite3_column_value(row, c));
        const int rc = sqlite3_step(insert.s);
        if (rc != SQLITE_DONE)
            raiseSqlite(to, rc, QStringLiteral("Rebuilding %1").arg(table));
        copied.insert(rowid);
    };
    // Reads rows after a rowid (ascending) or before one (descending) until the end or
    // the first failure; returns the last rowid read, and whether it ended cleanly.
    auto scan = [&](bool ascending, qint64 bound, qint64 *last) {
        // The bound itself is excluded. *last changes only when a row is read, so a scan that
        // finds nothing leaves the caller's starting value in it.
        Stmt q(from, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid %3 ?1 ORDER BY rowid %4")
                         .arg(cols, quoted(table), ascending ? QStringLiteral(">") : QStringLiteral("<"),
                              ascending ? QStringLiteral("ASC") : QStringLiteral("DESC")));
        if (q.rc != SQLITE_OK)
            return false;
        sqlite3_bind_int64(q.s, 1, bound);
        int rc;
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
            copyRow(q.s);
            *last = sqlite3_column_int64(q.s, 0);
        }
        // Anything but SQLITE_DONE means the read broke off before the end of the table.
        return rc == SQLITE_DONE;
    };

    // The lowest possible value stands for "nothing read yet"; it is also the bound from which the
    // first scan starts.
    qint64 forwardEnd = std::numeric_limits<qint64>::min();
    // A clean end means that the whole table was read and no further scan is needed.
    if (scan(true, forwardEnd, &forwardEnd))
        return int(copied.size());
    // Damaged somewhere after forwardEnd: read backwards from the end up to the damage.
    qint64 backwardEnd = std::numeric_limits<qint64>::max();
    // The result is not needed: after either ending, backwardEnd is the lowest rowid reached from
    // the end, or still the maximum if no row could be read.
    scan(false, backwardEnd, &backwardEnd);
    // Then reads that start at growing distances past the damage.
    const qint64 from0 = forwardEnd == std::numeric_limits<qint64>::min() ? 0 : forwardEnd;
    const qint64 to0 = backwardEnd;
    // With from0 = 100 and to0 = 200 the scans start after 101, 102, 104, 108, 116, 132 and 164;
    // the next start, 228, lies past to0 and ends the loop. Starts lie densest just behind the
    // damage.
    for (qint64 step = 1; from0 + step < to0 && step > 0; step *= 2) {
        qint64 last = from0 + step;
        scan(true, from0 + step, &last);
    }
    // Rowids in the gap that nothing could read: an estimate of what was lost.
    if (lost && to0 != std::numeric_limits<qint64>::max()) {
        // With forward reading ended at 100, backward reading at 200 and 30 rows picked up between
        // them, 99 - 30 = 69 count as lost. Rowids that were already unused before the damage
        // count too. Counting stops at a million; if nothing was read backwards the upper end is
        // unknown and nothing is added.
        qint64 gap = 0;
        for (qint64 r = from0 + 1; r < to0 && gap < 1000000; ++r)
            if (!copied.contains(r))
                ++gap;
        *lost += int(gap);
    }
    return int(copied.size());
}

} // namespace

bool snapshotDatabase(const QString &source, const QString &target, QString *error)
{
    // Each failure path goes through here and deletes the target, even one that existed before the
    // call, so never pass a path whose file must survive.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        QFile::remove(target);
        return false;
    };
    if (!QFileInfo::exists(source))
        return fail(QStringLiteral("'%1' does not exist").arg(source));
    Connection src(source, SQLITE_OPEN_READONLY);
    if (src.rc != SQLITE_OK)
        return fail(QString::fromUtf8(src.h ? sqlite3_errmsg(src.h) : sqlite3_errstr(src.rc)));
    // Declared before dst, so it is destroyed after it and the private umask covers every file
    // that dst creates.
    PrivateFiles privateFiles;
    Connection dst(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (dst.rc != SQLITE_OK)
        return fail(QString::fromUtf8(dst.h ? sqlite3_errmsg(dst.h) : sqlite3_errstr(dst.rc)));
    sqlite3_busy_timeout(src.h, 2000);
    // The backup reports its errors on the destination handle, hence dst.h in the message below.
    sqlite3_backup *b = sqlite3_backup_init(dst.h, "main", src.h, "main");
    if (!b)
        return fail(QString::fromUtf8(sqlite3_errmsg(dst.h)));
    // The source's busy timeout is the wait for its lock: a file still locked after it
    // cannot be read now, and the backup says so instead of waiting for ever.
    const int rc = sqlite3_backup_step(b, -1);
    // Releases the backup object even after a failed step, and must come before the two
    // connections close. The step was asked for all pages at once (-1), so SQLITE_DONE means a
    // complete copy.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return fail(QString::fromUtf8(sqlite3_errstr(rc)));
    return true;
}

bool integrityOk(const QString &path, QString *report)
{
    // Opening read-only does not create a missing file: it fails here and the answer is false.
    Connection c(path, SQLITE_OPEN_READONLY);
    if (c.rc != SQLITE_OK) {
        if (report)
            *report = QString::fromUtf8(c.h ? sqlite3_errmsg(c.h) : sqlite3_errstr(c.rc));
        return false;
    }
    Stmt q(c.h, QStringLiteral("PRAGMA integrity_check"));
    if (q.rc != SQLITE_OK) {
        if (report)
            *report = QString::fromUtf8(sqlite3_errmsg(c.h));
        return false;
    }
    // A sound file yields a single row, "ok"; otherwise the first row already describes a problem.
    // When the step gives no row at all, the connection's error text takes its place and the
    // result is false.
    const int rc = sqlite3_step(q.s);
    const QString answer = rc == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q.s, 0)))
                                            : QString::fromUtf8(sqlite3_errmsg(c.h));
    if (answer == QLatin1String("ok"))
        return true;
    if (report)
        *report = answer.section(QLatin1Char('\n'), 0, 0);
    return false;
}

void compactDatabase(const QString &mainPath, const QString &tempPath)
{
    removeOrRaise(tempPath, QStringLiteral("'%1' could not be deleted").arg(tempPath));
    // Until the rename the main file has not been replaced, so on any failure it is enough to
    // delete the temporary copy and pass the exception on.
    try {
        db::Engine::CompactDatabase(mainPath, tempPath);
        QString report;
        if (!integrityOk(tempPath, &report))
            throw AppError(SQLITE_CORRUPT, QStringLiteral("The compacted copy '%1' does not check out: %2").arg(tempPath, report));
        renameOrRaise(tempPath, mainPath);
    } catch (...) {
        QFile::remove(tempPath);
        throw;
    }
}

RepairReport repairDatabase(const QString &path, Schema::File kind)
{
    RepairReport report;
    QString why;
    if (integrityOk(path, &why)) {
        // For a healthy file the report keeps its initial values: not damaged, no copy, no rows
        // counted.
        Connection c(path, SQLITE_OPEN_READWRITE);
        if (c.rc != SQLITE_OK)
            raiseSqlite(c.h, c.rc, QStringLiteral("Opening '%1'").arg(path));
        char *err = nullptr;
        // VACUUM cannot run inside a transaction, so neither statement is wrapped in one.
        const int rc = sqlite3_exec(c.h, "REINDEX; VACUUM;", nullptr, nullptr, &err);
        // The text is freed unread, since raiseSqlite takes the message from the handle; freeing
        // null does nothing.
        sqlite3_free(err);
        if (rc != SQLITE_OK)
            raiseSqlite(c.h, rc, QStringLiteral("Repairing '%1'").arg(path));
        return report;
    }
    report.wasDamaged = true;

    // Keep the damaged file as it is.
    report.damagedCopy = path + QStringLiteral(".damaged");
    {
        // QFile::copy does not overwrite, so the copy kept by an earlier repair has to go first.
        // At most one damaged copy exists per database.
        QFile::remove(report.damagedCopy);
        PrivateFiles privateFiles;
        if (!QFile::copy(path, report.damagedCopy))
            raiseErrno(errno ? errno : EIO, QStringLiteral("'%1' could not be kept as '%2'").arg(path, report.damagedCopy));
        // Sets 0600 explicitly, whatever mode the copy ended up with.
        QFile::setPermissions(report.damagedCopy, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Same directory as the main file, so the final rename stays within one file system.
    const QString rebuilt = path + QStringLiteral(".rebuild");
    removeOrRaise(rebuilt, QStringLiteral("'%1' could not be deleted").arg(rebuilt));
    try {
        Schema::createFile(kind, rebuilt);
        {
            // Rows are read from the copy, not from the main file. The enclosing block closes both
            // connections before the rebuilt file is checked and renamed.
            Connection from(report.damagedCopy, SQLITE_OPEN_READONLY);
            if (from.rc != SQLITE_OK)
                raiseSqlite(from.h, from.rc, QStringLiteral("Reading '%1'").arg(path));
            Connection to(rebuilt, SQLITE_OPEN_READWRITE);
            if (to.rc != SQLITE_OK)
                raiseSqlite(to.h, to.rc, QStringLiteral("Rebuilding '%1'").arg(path));
            char *err = nullptr;
            sqlite3_exec(to.h, "PRAGMA foreign_keys = OFF; BEGIN;", nullptr, nullptr, &err);
            sqlite3_free(err);
            int readableTables = 0;
            // The sample rows of a fresh file give way to what the damaged one held.
            for (const db::TableDef &t : Schema::tables(kind)) {
                // Version is neither emptied nor copied: it keeps what createFile put there for
                // the fresh schema.
                if (t.name() == QLatin1String("Version"))
                    continue;
                // A sample row left in place would hold its rowid, and OR IGNORE would then drop
                // the recovered row with the same one.
                sqlite3_exec(to.h, QStringLiteral("DELETE FROM %1").arg(quoted(t.name())).toUtf8().constData(), nullptr,
                             nullptr, nullptr);
            }
            for (const db::TableDef &t : Schema::tables(kind)) {
                if (t.name() == QLatin1String("Version"))
                    continue;
                // The columns of ours that the damaged file still has.
                QSet<QString> present;
                {
                    Stmt info(from.h, QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
                    if (info.rc == SQLITE_OK) {
                        const QByteArray n = t.name().toUtf8();
                        sqlite3_bind_text(info.s, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
                        while (sqlite3_step(info.s) == SQLITE_ROW)
                            present.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info.s, 0))).toLower());
                    }
                }
                // Columns that the damaged file lacks are left out of the INSERT and so get their
                // default in the new table.
                QStringList columns;
                for (const db::Field &f : t.fields())
                    if (present.contains(f.name.toLower()))
                        columns << f.name;
                // No column in common means that the table is missing or its definition cannot be
                // read; it is passed over and adds nothing to rowsLost.
                if (columns.isEmpty())
                    continue;
                // Counts tables whose columns could be listed, even when no row can then be read
                // from them.
                ++readableTables;
                report.rowsRecovered += copyReadableRows(from.h, to.h, t.name(), columns, &report.rowsLost);
            }
            if (readableTables == 0)
                throw AppError(SQLITE_CORRUPT, QStringLiteral("No table of '%1' can be read any more; the file is kept as it is.").arg(path));
            // No key that the damaged file gave out is given out again: each sequence is
            // the greater of the stored one and the largest key read.
            std::map<QString, qint64> stored;
            {
                // sqlite_sequence exists only in files with an AUTOINCREMENT table; without it the
                // map stays empty.
                Stmt seq(from.h, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
                if (seq.rc == SQLITE_OK)
                    while (sqlite3_step(seq.s) == SQLITE_ROW)
                        stored[QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(seq.s, 0)))] =
                            sqlite3_column_int64(seq.s, 1);
            }
            for (const db::TableDef &t : Schema::tables(kind)) {
                const QByteArray n = t.name().toUtf8();
                // max() of an empty table is NULL, which reads as 0.
                Stmt maxKey(to.h, QStringLiteral("SELECT max(rowid) FROM %1").arg(quoted(t.name())));
                qint64 largest = 0;
                if (maxKey.rc == SQLITE_OK && sqlite3_step(maxKey.s) == SQLITE_ROW)
                    largest = sqlite3_column_int64(maxKey.s, 0);
                const auto it = stored.find(t.name());
                // With a stored sequence of 120 and 95 as the largest rowid read, 120 wins and the
                // next new key is 121, so lost rows 96 to 120 do not pass their keys on.
                const qint64 next = qMax(largest, it == stored.end() ? 0 : it->second);
                Stmt upd(to.h, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1"));
                if (upd.rc != SQLITE_OK)
                    continue; // no key sequences in this file
                sqlite3_bind_text(upd.s, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(upd.s, 2, next);
                sqlite3_step(upd.s);
                // No row was updated, so the table has no sequence entry yet. If none of its rows
                // survived but the old sequence stood at 40, an entry with 40 is added and the
                // next key is 41.
                if (sqlite3_changes(to.h) == 0 && (it != stored.end() || largest > 0)) {
                    // Only tables with an engine-assigned key have a sequence row.
                    bool autoKey = false;
                    for (const db::Field &f : t.fields())
                        autoKey = autoKey || f.type == db::FieldType::AutoNumber;
                    if (autoKey) {
                        Stmt ins(to.h, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"));
                        sqlite3_bind_text(ins.s, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
                        sqlite3_bind_int64(ins.s, 2, next);
                        sqlite3_step(ins.s);
                    }
                }
            }
            // Rows whose parent row was lost cannot be reached; they go.
            for (int pass = 0; pass < 4; ++pass) {
                // Deleting an orphan can orphan its own children, since nothing cascades while
                // foreign keys are off. If a parent was lost, its children go in the first pass
                // and their children in the second.
                Stmt check(to.h, QStringLiteral("SELECT \"table\", rowid FROM pragma_foreign_key_check"));
                if (check.rc != SQLITE_OK)
                    break;
                // The list is collected before deleting, so the tables do not change while the
                // check is still walking them.
                QList<QPair<QString, qint64>> orphans;
                while (sqlite3_step(check.s) == SQLITE_ROW)
                    orphans.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check.s, 0))),
                                    sqlite3_column_int64(check.s, 1)});
                if (orphans.isEmpty())
                    break;
                for (const auto &o : orphans) {
                    Stmt del(to.h, QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoted(o.first)));
                    sqlite3_bind_int64(del.s, 1, o.second);
                    sqlite3_step(del.s);
                    --report.rowsRecovered;
                }
            }
            // Without the commit, closing the connection would roll the whole rebuild back.
            const int rc = sqlite3_exec(to.h, "COMMIT;", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                raiseSqlite(to.h, rc, QStringLiteral("Rebuilding '%1'").arg(path));
        }
        QString check;
        if (!integrityOk(rebuilt, &check))
            throw AppError(SQLITE_CORRUPT, QStringLiteral("The rebuilt copy of '%1' does not check out: %2").arg(path, check));
        // Set before the rename, so the new file has its private mode from the moment it bears the
        // main file's name.
        QFile::setPermissions(rebuilt, QFile::ReadOwner | QFile::WriteOwner);
        renameOrRaise(rebuilt, path);
    } catch (...) {
        // The main file is as it was; the copy of it is not needed.
        QFile::remove(rebuilt);
        QFile::remove(report.damagedCopy);
        throw;
    }
    return report;
}

} // namespace Maintenance
