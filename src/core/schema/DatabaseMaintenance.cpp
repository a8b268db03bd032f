#include "core/schema/DatabaseMaintenance.h"

#include "core/db/Engine.h"
#include "core/files/FileSync.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace Maintenance {

namespace {

[[noreturn]] void raiseErrno(int err, const QString &what)
{
    throw AppError(err, QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err))));
}

[[noreturn]] void raiseSqlite(sqlite3 *h, int rc, const QString &what)
{
    const int code = h ? sqlite3_extended_errcode(h) : rc;
    const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw AppError(code, QStringLiteral("%1: %2").arg(what, msg));
}

// How long a check or a replacement waits for another connection's lock.
constexpr int kBusyTimeoutMs = 2000;

// Results that mean the file itself is damaged; anything else means it could not be read.
bool isDamage(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

QString sqliteMessage(sqlite3 *h, int rc)
{
    return QString::fromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
}

// A file that could not be checked, compacted or copied: the cause, and nothing changed.
[[noreturn]] void raiseCannot(const QString &path, const QString &what, int code, const QString &cause)
{
    throw AppError(code, QStringLiteral("'%1' %2: %3. Nothing was changed.").arg(path, what, cause));
}

// An SQLite connection closed with its scope.
struct Connection
{
    sqlite3 *h = nullptr;
    Connection(const QString &path, int flags)
    {
        rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, flags, nullptr);
        if (h)
            sqlite3_extended_result_codes(h, 1);
    }
    ~Connection() { sqlite3_close_v2(h); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    int rc = SQLITE_OK;
};

struct Stmt
{
    sqlite3_stmt *s = nullptr;
    int rc = SQLITE_OK;
    Stmt(sqlite3 *h, const QString &sql) { rc = sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
};

QString columnText(sqlite3_stmt *s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)));
}

void bindText(sqlite3_stmt *s, int parameter, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, parameter, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The umask for files that hold patient data.
struct PrivateFiles
{
    mode_t old = ::umask(077);
    ~PrivateFiles() { ::umask(old); }
};

void removeOrRaise(const QString &path, const QString &what)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        raiseErrno(errno, what);
}

// A file of our own that is not needed, and its journal with it.
void removeWithJournal(const QString &path)
{
    for (const QString &f : {path, path + QStringLiteral("-journal")})
        removeOrRaise(f, QStringLiteral("'%1' could not be deleted").arg(f));
}

void removeQuietly(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

void renameOrRaise(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        raiseErrno(errno, QStringLiteral("'%1' could not replace '%2'").arg(from, to));
}

void raiseUnlessSynced(int err, const QString &path)
{
    if (err != 0)
        raiseErrno(err, QStringLiteral("'%1' could not be synced").arg(path));
}

// Puts a whole, checked copy in the place of a file. Never while a journal of either
// exists: it would be played into a file it does not belong to. The copy is synced
// before the rename and the folder after it (syncFolderOf, once the caller no longer
// holds the replaced file's copies for undoing), so a crash leaves the old file or the new.
void replaceFile(const QString &copy, const QString &target)
{
    for (const QString &f : {target, copy}) {
        const QString journal = f + QStringLiteral("-journal");
        if (QFileInfo::exists(journal))
            throw AppError(SQLITE_BUSY,
                           QStringLiteral("'%1' was not replaced: the journal '%2' exists. Nothing was changed.")
                               .arg(target, journal));
    }
    raiseUnlessSynced(syncFile(copy), copy);
    renameOrRaise(copy, target);
}

void syncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    raiseUnlessSynced(syncFolder(folder), folder);
}

// A connection that reads and writes the file, or a failure that names why not.
void requireWritable(Connection &c, const QString &path, const QString &what)
{
    if (c.rc != SQLITE_OK)
        raiseCannot(path, what, c.h ? sqlite3_extended_errcode(c.h) : c.rc, sqliteMessage(c.h, c.rc));
    if (sqlite3_db_readonly(c.h, "main") == 1)
        raiseCannot(path, what, SQLITE_READONLY, QStringLiteral("the file is read-only"));
    sqlite3_busy_timeout(c.h, kBusyTimeoutMs);
}

// PRAGMA integrity_check on an open connection: true for "ok", false for damage (first
// line in *report); any other failure (busy, locked, a read error) raises.
bool runIntegrityCheck(sqlite3 *h, const QString &path, QString *report)
{
    Stmt q(h, QStringLiteral("PRAGMA integrity_check"));
    if (q.rc == SQLITE_OK && sqlite3_step(q.s) == SQLITE_ROW) {
        const QString answer = columnText(q.s, 0);
        if (answer == QLatin1String("ok"))
            return true;
        if (report)
            *report = answer.section(QLatin1Char('\n'), 0, 0);
        return false;
    }
    const int code = sqlite3_extended_errcode(h);
    if (!isDamage(code))
        raiseCannot(path, QStringLiteral("could not be checked"), code, sqliteMessage(h, code));
    if (report)
        *report = sqliteMessage(h, code);
    return false;
}

// The file to be replaced, held under a RESERVED lock from its check to its replacement.
// Taking the lock rolls a hot journal back first; while it is held no other connection
// can begin to write, so no journal of the file can appear, yet readers (the consistent
// copy, the compacting) still read it.
class HeldFile
{
public:
    HeldFile(const QString &path, const QString &what) : m_c(path, SQLITE_OPEN_READWRITE)
    {
        requireWritable(m_c, path, what);
        if (sqlite3_exec(m_c.h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            const int code = sqlite3_extended_errcode(m_c.h);
            raiseCannot(path, what, code, sqliteMessage(m_c.h, code));
        }
        m_locked = true;
    }
    ~HeldFile() { release(); }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    sqlite3 *handle() const { return m_c.h; }
    void release()
    {
        if (m_locked)
            sqlite3_exec(m_c.h, "ROLLBACK", nullptr, nullptr, nullptr);
        m_locked = false;
    }

private:
    Connection m_c;
    bool m_locked = false;
};

// A consistent copy through SQLite's backup API, taken under a read lock of the source
// (waiting for it as long as a check does) into a new, private file, synced by the
// backup's commit. SQLITE_OK, or the failure's code with its cause in *cause.
int backUp(const QString &source, const QString &target, QString *cause)
{
    Connection src(source, SQLITE_OPEN_READONLY);
    if (src.rc != SQLITE_OK) {
        *cause = sqliteMessage(src.h, src.rc);
        return src.rc;
    }
    sqlite3_busy_timeout(src.h, kBusyTimeoutMs);
    PrivateFiles privateFiles;
    Connection dst(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (dst.rc != SQLITE_OK) {
        *cause = sqliteMessage(dst.h, dst.rc);
        return dst.rc;
    }
    sqlite3_backup *b = sqlite3_backup_init(dst.h, "main", src.h, "main");
    if (!b) {
        *cause = sqliteMessage(dst.h, SQLITE_ERROR);
        return sqlite3_extended_errcode(dst.h);
    }
    // A file still locked after the busy timeout cannot be read now, and the backup says
    // so instead of waiting for ever.
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        *cause = QString::fromUtf8(sqlite3_errstr(rc));
        return rc;
    }
    return SQLITE_OK;
}

// The damaged file kept as it is, private (0600).
void copyConsistently(const QString &source, const QString &target)
{
    QString cause;
    const int rc = backUp(source, target, &cause);
    if (rc != SQLITE_OK)
        raiseCannot(source, QStringLiteral("could not be copied to '%1'").arg(target), rc, cause);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

QString quoted(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// What could be read of one table of a damaged file.
struct TableCopy
{
    int copied = 0;
    int lost = 0;           // rows of the damaged file that could not be read
    bool uncounted = false; // rows were lost, and how many is not known
};

QString quotedList(const QStringList &columns)
{
    QStringList q;
    for (const QString &c : columns)
        q << quoted(c);
    return q.join(QStringLiteral(", "));
}

QString insertRowSql(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (int i = 0; i <= columns.size(); ++i)
        marks << QStringLiteral("?%1").arg(i + 1);
    return QStringLiteral("INSERT OR IGNORE INTO %1 (rowid, %2) VALUES (%3)")
        .arg(quoted(table), quotedList(columns), marks.join(QStringLiteral(", ")));
}

// Copies the rows of one table that reads reach from a damaged file into the fresh one,
// each rowid once.
class RowSalvage
{
public:
    RowSalvage(sqlite3 *from, sqlite3 *to, const QString &table, const QStringList &columns)
        : m_from(from), m_to(to), m_table(table), m_cols(quotedList(columns)), m_columnCount(int(columns.size())),
          m_insert(to, insertRowSql(table, columns))
    {
        if (m_insert.rc != SQLITE_OK)
            raiseSqlite(to, m_insert.rc, QStringLiteral("Rebuilding %1").arg(table));
    }

    // Reads rows after a rowid (ascending) or before one (descending) until the end or
    // the first failure; sets the last rowid read, and says whether it ended cleanly.
    bool scan(bool ascending, qint64 bound, qint64 *last)
    {
        Stmt q(m_from, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid %3 ?1 ORDER BY rowid %4")
                           .arg(m_cols, quoted(m_table), ascending ? QStringLiteral(">") : QStringLiteral("<"),
                                ascending ? QStringLiteral("ASC") : QStringLiteral("DESC")));
        if (q.rc != SQLITE_OK)
            return false;
        sqlite3_bind_int64(q.s, 1, bound);
        int rc;
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
            copyRow(q.s);
            *last = sqlite3_column_int64(q.s, 0);
        }
        return rc == SQLITE_DONE;
    }
    int copiedCount() const { return int(m_copied.size()); }
    bool wasCopied(qint64 rowid) const { return m_copied.contains(rowid); }

private:
    void copyRow(sqlite3_stmt *row)
    {
        const qint64 rowid = sqlite3_column_int64(row, 0);
        if (m_copied.contains(rowid))
            return;
        sqlite3_reset(m_insert.s);
        for (int c = 0; c <= m_columnCount; ++c)
            sqlite3_bind_value(m_insert.s, c + 1, sqlite3_column_value(row, c));
        const int rc = sqlite3_step(m_insert.s);
        if (rc != SQLITE_DONE)
            raiseSqlite(m_to, rc, QStringLiteral("Rebuilding %1").arg(m_table));
        m_copied.insert(rowid);
    }

    sqlite3 *m_from;
    sqlite3 *m_to;
    QString m_table;
    QString m_cols;
    int m_columnCount;
    Stmt m_insert;
    QSet<qint64> m_copied;
};

// What was lost of a table read around a damaged stretch between two rowids: the rowids
// in the gap that nothing could read, or fewer rows than the table's count (read from an
// index when one is intact), whichever is more; -1 when it is not known.
qint64 lostRows(sqlite3 *from, const QString &table, const RowSalvage &salvage, qint64 gapStart, qint64 gapEnd)
{
    qint64 lost = -1;
    if (gapEnd != std::numeric_limits<qint64>::max()) {
        lost = 0;
        for (qint64 r = gapStart + 1; r < gapEnd && lost < 1000000; ++r)
            if (!salvage.wasCopied(r))
                ++lost;
    }
    Stmt total(from, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table)));
    if (total.rc == SQLITE_OK && sqlite3_step(total.s) == SQLITE_ROW)
        lost = qMax(lost, sqlite3_column_int64(total.s, 0) - salvage.copiedCount());
    return lost;
}

// Copies one table's readable rows from a damaged file into the fresh one, in rowid
// order, going on past a stretch that cannot be read: a forward read stops at the first
// damaged page; reads that start further on (at growing distances) and one backwards
// from the end pick up what lies behind it.
TableCopy copyReadableRows(sqlite3 *from, sqlite3 *to, const QString &table, const QStringList &columns)
{
    RowSalvage salvage(from, to, table, columns);
    TableCopy result;
    qint64 forwardEnd = std::numeric_limits<qint64>::min();
    if (salvage.scan(true, forwardEnd, &forwardEnd)) {
        result.copied = salvage.copiedCount();
        return result;
    }
    // Damaged somewhere after forwardEnd: read backwards from the end up to the damage.
    qint64 backwardEnd = std::numeric_limits<qint64>::max();
    salvage.scan(false, backwardEnd, &backwardEnd);
    // Then reads that start at growing distances past the damage.
    const qint64 from0 = forwardEnd == std::numeric_limits<qint64>::min() ? 0 : forwardEnd;
    const qint64 to0 = backwardEnd;
    for (qint64 step = 1; from0 + step < to0 && step > 0; step *= 2) {
        qint64 last = from0 + step;
        salvage.scan(true, from0 + step, &last);
    }
    result.copied = salvage.copiedCount();
    const qint64 lost = lostRows(from, table, salvage, from0, to0);
    result.uncounted = lost < 0;
    result.lost = int(qMax<qint64>(lost, 0));
    return result;
}

// Keeps a fresh file's key sequences above every key the damaged file gave out: each
// is the greater of the stored one and the largest key read.
void carryKeySequences(sqlite3 *from, sqlite3 *to, Schema::File kind)
{
    std::map<QString, qint64> stored;
    {
        Stmt seq(from, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        if (seq.rc == SQLITE_OK)
            while (sqlite3_step(seq.s) == SQLITE_ROW)
                stored[columnText(seq.s, 0)] = sqlite3_column_int64(seq.s, 1);
    }
    for (const db::TableDef &t : Schema::tables(kind)) {
        Stmt maxKey(to, QStringLiteral("SELECT max(rowid) FROM %1").arg(quoted(t.name())));
        qint64 largest = 0;
        if (maxKey.rc == SQLITE_OK && sqlite3_step(maxKey.s) == SQLITE_ROW)
            largest = sqlite3_column_int64(maxKey.s, 0);
        const auto it = stored.find(t.name());
        const qint64 next = qMax(largest, it == stored.end() ? 0 : it->second);
        Stmt upd(to, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1"));
        if (upd.rc != SQLITE_OK)
            continue; // no key sequences in this file
        bindText(upd.s, 1, t.name());
        sqlite3_bind_int64(upd.s, 2, next);
        sqlite3_step(upd.s);
        if (sqlite3_changes(to) == 0 && (it != stored.end() || largest > 0)) {
            // Only tables with an engine-assigned key have a sequence row.
            bool autoKey = false;
            for (const db::Field &f : t.fields())
                autoKey = autoKey || f.type == db::FieldType::AutoNumber;
            if (autoKey) {
                Stmt ins(to, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"));
                bindText(ins.s, 1, t.name());
                sqlite3_bind_int64(ins.s, 2, next);
                sqlite3_step(ins.s);
            }
        }
    }
}

// Rows whose parent row was lost cannot be reached; they go, and count as lost.
int dropOrphans(sqlite3 *to)
{
    int dropped = 0;
    for (int pass = 0; pass < 4; ++pass) {
        Stmt check(to, QStringLiteral("SELECT \"table\", rowid FROM pragma_foreign_key_check"));
        if (check.rc != SQLITE_OK)
            break;
        QList<QPair<QString, qint64>> orphans;
        while (sqlite3_step(check.s) == SQLITE_ROW)
            orphans.append({columnText(check.s, 0), sqlite3_column_int64(check.s, 1)});
        if (orphans.isEmpty())
            break;
        for (const auto &o : orphans) {
            Stmt del(to, QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoted(o.first)));
            sqlite3_bind_int64(del.s, 1, o.second);
            sqlite3_step(del.s);
            ++dropped;
        }
    }
    return dropped;
}

// The columns a table of the damaged file has, as far as they can be read.
QStringList tableColumns(sqlite3 *from, const QString &table)
{
    QStringList columns;
    Stmt info(from, QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    if (info.rc != SQLITE_OK)
        return columns;
    bindText(info.s, 1, table);
    while (sqlite3_step(info.s) == SQLITE_ROW)
        columns << columnText(info.s, 0);
    return columns;
}

// The columns of a table of ours that the damaged file still has.
QStringList presentColumns(sqlite3 *from, const db::TableDef &t)
{
    QSet<QString> present;
    for (const QString &c : tableColumns(from, t.name()))
        present.insert(c.toLower());
    QStringList columns;
    for (const db::Field &f : t.fields())
        if (present.contains(f.name.toLower()))
            columns << f.name;
    return columns;
}

// The tables of the damaged file that our schema does not have (the rows an upgrade set
// aside, its notes), each with the statement that made it; *incomplete when the list
// could not be read to its end.
QList<QPair<QString, QString>> otherTables(sqlite3 *from, Schema::File kind, bool *incomplete)
{
    QSet<QString> ours;
    for (const db::TableDef &t : Schema::tables(kind))
        ours.insert(t.name().toLower());
    QList<QPair<QString, QString>> out;
    Stmt q(from, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL "
                                "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY rowid"));
    int rc = q.rc;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW)
            if (!ours.contains(columnText(q.s, 0).toLower()))
                out.append({columnText(q.s, 0), columnText(q.s, 1)});
    }
    *incomplete = rc != SQLITE_DONE;
    return out;
}

// Makes such a table again in the fresh file, as it was, with the rows that can still be
// read and its indexes.
TableCopy copyOtherTable(sqlite3 *from, sqlite3 *to, const QString &name, const QString &sql)
{
    const QString what = QStringLiteral("Rebuilding %1").arg(name);
    auto run = [&](const QString &statement) {
        const int rc = sqlite3_exec(to, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            raiseSqlite(to, rc, what);
    };
    run(sql);
    const QStringList columns = tableColumns(from, name);
    TableCopy copy;
    if (columns.isEmpty())
        copy.uncounted = true;
    else
        copy = copyReadableRows(from, to, name, columns);
    Stmt indexes(from, QStringLiteral(
                           "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = ?1"));
    bindText(indexes.s, 1, name);
    while (sqlite3_step(indexes.s) == SQLITE_ROW)
        run(columnText(indexes.s, 0));
    return copy;
}

void addCopy(RepairReport &report, const TableCopy &copy)
{
    report.rowsRecovered += copy.copied;
    report.rowsLost += copy.lost;
    report.lossUncounted = report.lossUncounted || copy.uncounted;
}

// The sample rows of a fresh file give way to what the damaged one held.
void clearSampleRows(sqlite3 *to, Schema::File kind)
{
    for (const db::TableDef &t : Schema::tables(kind))
        if (t.name() != QLatin1String("Version"))
            sqlite3_exec(to, QStringLiteral("DELETE FROM %1").arg(quoted(t.name())).toUtf8().constData(), nullptr,
                         nullptr, nullptr);
}

// The readable rows of our own tables; how many of the tables could be read at all.
int copyOurTables(sqlite3 *from, sqlite3 *to, Schema::File kind, RepairReport &report)
{
    int readableTables = 0;
    for (const db::TableDef &t : Schema::tables(kind)) {
        if (t.name() == QLatin1String("Version"))
            continue;
        const QStringList columns = presentColumns(from, t);
        if (columns.isEmpty())
            continue;
        ++readableTables;
        addCopy(report, copyReadableRows(from, to, t.name(), columns));
    }
    return readableTables;
}

// Tables of the file beyond ours go along, as they were.
void copyOtherTables(sqlite3 *from, sqlite3 *to, Schema::File kind, RepairReport &report)
{
    bool listIncomplete = false;
    for (const auto &other : otherTables(from, kind, &listIncomplete))
        addCopy(report, copyOtherTable(from, to, other.first, other.second));
    report.lossUncounted = report.lossUncounted || listIncomplete;
}

// Fills a fresh file of our schema with every row of the damaged copy that can be read.
void rebuildFrom(const QString &damaged, const QString &rebuilt, const QString &path, Schema::File kind,
                 RepairReport &report)
{
    Schema::createFile(kind, rebuilt);
    Connection from(damaged, SQLITE_OPEN_READONLY);
    if (from.rc != SQLITE_OK)
        raiseSqlite(from.h, from.rc, QStringLiteral("Reading '%1'").arg(path));
    Connection to(rebuilt, SQLITE_OPEN_READWRITE);
    if (to.rc != SQLITE_OK)
        raiseSqlite(to.h, to.rc, QStringLiteral("Rebuilding '%1'").arg(path));
    sqlite3_exec(to.h, "PRAGMA foreign_keys = OFF; BEGIN;", nullptr, nullptr, nullptr);
    clearSampleRows(to.h, kind);
    if (copyOurTables(from.h, to.h, kind, report) == 0)
        throw AppError(SQLITE_CORRUPT,
                       QStringLiteral("No table of '%1' can be read any more; the file is kept as it is.").arg(path));
    copyOtherTables(from.h, to.h, kind, report);
    carryKeySequences(from.h, to.h, kind);
    const int orphans = dropOrphans(to.h);
    report.rowsRecovered -= orphans;
    report.rowsLost += orphans;
    const int rc = sqlite3_exec(to.h, "COMMIT;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raiseSqlite(to.h, rc, QStringLiteral("Rebuilding '%1'").arg(path));
}

} // namespace

bool snapshotDatabase(const QString &source, const QString &target, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        QFile::remove(target);
        return false;
    };
    if (!QFileInfo::exists(source))
        return fail(QStringLiteral("'%1' does not exist").arg(source));
    QString cause;
    if (backUp(source, target, &cause) != SQLITE_OK)
        return fail(cause);
    return true;
}

bool integrityOk(const QString &path, QString *report)
{
    Connection c(path, SQLITE_OPEN_READWRITE);
    try {
        if (c.rc != SQLITE_OK)
            raiseCannot(path, QStringLiteral("could not be checked"), c.rc, sqliteMessage(c.h, c.rc));
        sqlite3_busy_timeout(c.h, kBusyTimeoutMs);
        return runIntegrityCheck(c.h, path, report);
    } catch (const AppError &e) {
        if (report)
            *report = e.description();
        return false;
    }
}

void compactDatabase(const QString &mainPath, const QString &tempPath)
{
    removeWithJournal(tempPath);
    HeldFile held(mainPath, QStringLiteral("could not be compacted"));
    try {
        db::Engine::CompactDatabase(mainPath, tempPath);
        QString report;
        if (!integrityOk(tempPath, &report))
            throw AppError(SQLITE_CORRUPT,
                           QStringLiteral("The compacted copy '%1' does not check out: %2").arg(tempPath, report));
        replaceFile(tempPath, mainPath);
    } catch (...) {
        removeQuietly(tempPath);
        throw;
    }
    removeQuietly(tempPath);
    syncFolderOf(mainPath);
}

QString damagedCopyName(const QString &path)
{
    const QString first = path + QStringLiteral(".damaged");
    QString name = first;
    for (int n = 1; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = first + QStringLiteral(".%1").arg(n);
    return name;
}

namespace {

// A sound file is only reindexed and compacted where it lies.
void repairInPlace(HeldFile &held, const QString &path)
{
    held.release();
    char *err = nullptr;
    const int rc = sqlite3_exec(held.handle(), "REINDEX; VACUUM;", nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        raiseSqlite(held.handle(), rc, QStringLiteral("Repairing '%1'").arg(path));
}

// A damaged file: a consistent copy of it is kept aside, and every row of it that can be
// read goes into a fresh file of our schema, which must check out.
void rebuildReadableRows(const QString &path, Schema::File kind, const QString &rebuilt, RepairReport &report)
{
    copyConsistently(path, report.damagedCopy);
    rebuildFrom(report.damagedCopy, rebuilt, path, kind, report);
    QString check;
    if (!integrityOk(rebuilt, &check))
        throw AppError(SQLITE_CORRUPT,
                       QStringLiteral("The rebuilt copy of '%1' does not check out: %2").arg(path, check));
}

// The rebuilt file takes the damaged one's place.
void swapInRebuilt(const QString &rebuilt, const QString &path)
{
    QFile::setPermissions(rebuilt, QFile::ReadOwner | QFile::WriteOwner);
    replaceFile(rebuilt, path);
}

} // namespace

RepairReport repairDatabase(const QString &path, Schema::File kind)
{
    RepairReport report;
    HeldFile held(path, QStringLiteral("could not be checked"));
    QString damage;
    if (runIntegrityCheck(held.handle(), path, &damage)) {
        repairInPlace(held, path);
        return report;
    }
    report.wasDamaged = true;
    report.damagedCopy = damagedCopyName(path);
    const QString rebuilt = path + QStringLiteral(".rebuild");
    removeWithJournal(rebuilt);
    try {
        rebuildReadableRows(path, kind, rebuilt, report);
        swapInRebuilt(rebuilt, path);
    } catch (...) {
        // The main file is as it was; the copies of it are not needed.
        removeQuietly(rebuilt);
        removeQuietly(report.damagedCopy);
        throw;
    }
    // The main file is replaced by now: the damaged file is kept whatever follows.
    syncFolderOf(path);
    return report;
}

} // namespace Maintenance
