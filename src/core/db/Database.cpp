// Databases, transactions and the workspace that opens them.

#include "core/db/Statement.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace db {

using namespace detail;

Database::~Database()
{
    Close();
}

void Database::prepareConnection()
{
    // A statement that meets another connection's lock retries for up to 2000 ms before it fails
    // as busy.
    sqlite3_busy_timeout(m_handle, 2000);
    sqlite3_extended_result_codes(m_handle, 1);
    registerFunctions(m_handle);
    // Reading the schema here makes a file that is not a database fail at once.
    execPlain(m_handle, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = DELETE;");
}

[[noreturn]] void Database::raise(int rc) const
{
    raiseOn(m_handle, rc);
}

void Database::Execute(const QString &sql, const Params &params)
{
    if (!m_handle)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("The database %1 is closed").arg(m_path));
    Statement st(m_handle, sql);
    st.bindAll(params);
    // Steps to the end so that a statement which returns rows also runs completely; the rows are
    // dropped.
    while (st.step()) {
    }
    // SQLite counts the rows of the latest INSERT, UPDATE or DELETE on the connection, so after
    // another kind of statement this still holds an earlier count.
    m_recordsAffected = sqlite3_changes(m_handle);
    // A schema change can make the lists kept by tableColumns stale, so the whole cache goes. Only
    // the start of the trimmed text is looked at, in either case.
    if (sql.trimmed().startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive)
        || sql.trimmed().startsWith(QLatin1String("DROP"), Qt::CaseInsensitive)
        || sql.trimmed().startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive))
        m_columnsCache.clear();
}

// Gives the first column of the first row, or an empty Value when there is no row. OpenRecordset
// still loads the complete result, so the query should be one that returns little.
Value Database::scalar(const QString &sql, const Params &params)
{
    auto rs = OpenRecordset(sql, params, RecordsetKind::ForwardOnly);
    if (rs->atEOF() || rs->fields().empty())
        return {};
    return rs->field(rs->fields().front().name);
}

// Loads the complete result into memory and finishes the statement before returning. Later changes
// to the table do not show in the recordset, and no open cursor stands in the way of a DROP or
// COMMIT.
std::unique_ptr<Recordset> Database::OpenRecordset(const QString &sql, const Params &params, RecordsetKind kind)
{
    if (!m_handle)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("The database %1 is closed").arg(m_path));
    std::unique_ptr<Recordset> rs(new Recordset);
    // The recordset shares ownership, so the Database object lives at least as long as its
    // recordsets. This needs a Database that is itself held by a shared_ptr, as the Workspace
    // does.
    rs->m_db = shared_from_this();
    // A free query has no known single table behind it, so a request for another kind becomes a
    // Snapshot. OpenDynaset raises the kind afterwards, when it also sets the table.
    rs->m_kind = (kind == RecordsetKind::ForwardOnly) ? RecordsetKind::ForwardOnly : RecordsetKind::Snapshot;

    Statement st(m_handle, sql);
    st.bindAll(params);
    const int n = sqlite3_column_count(st.get());
    int rowidCol = -1;
    for (int c = 0; c < n; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st.get(), c));
        // The hidden row key is kept apart from the fields, so callers do not see it as a column.
        if (name == QLatin1String(kRowidAlias)) {
            rowidCol = c;
            continue;
        }
        FieldInfo fi;
        fi.name = name;
        // SQLite knows no declared type for an expression such as count(*) and returns null; the
        // field is then Unknown.
        const char *decl = sqlite3_column_decltype(st.get(), c);
        fi.type = decl ? fieldTypeFromDecl(QString::fromUtf8(decl), &fi.size) : FieldType::Unknown;
        const QString key = name.toLower();
        // Names are looked up in lower case and the first of equal names wins: with two columns
        // called id both are fields, but a lookup by name finds the left one.
        if (!rs->m_index.contains(key))
            rs->m_index.insert(key, int(rs->m_fields.size()));
        rs->m_fields.push_back(fi);
    }
    while (st.step()) {
        Recordset::Row row;
        row.reserve(rs->m_fields.size());
        // c counts the statement's columns and f the visible fields. With the row key in column 0,
        // column 1 is field 0. Each row adds one entry to m_rows and, if the key was selected, one
        // to m_rowids, so the two lists stay in step.
        int f = 0;
        for (int c = 0; c < n; ++c) {
            if (c == rowidCol) {
                rs->m_rowids.push_back(sqlite3_column_int64(st.get(), c));
                continue;
            }
            row.push_back(readColumn(st.get(), c, rs->m_fields[size_t(f)].type));
            ++f;
        }
        rs->m_rows.push_back(std::move(row));
    }
    rs->m_pos = 0;
    return rs;
}

std::unique_ptr<Recordset> Database::OpenDynaset(const QString &table, const QString &where, const Params &params,
                                                 const QString &orderBy, int limit)
{
    QString sql = QStringLiteral("SELECT rowid AS %1, * FROM %2").arg(QLatin1String(kRowidAlias), quoteIdent(table));
    checkCondition(where, "condition");
    checkCondition(orderBy, "order");
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE (") + where + QLatin1Char(')');
    if (!orderBy.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    // A negative limit means no limit; 0 is a real limit and gives no rows.
    if (limit >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    auto rs = OpenRecordset(sql, params);
    // Only an unfiltered, unsorted and unlimited selection counts as the table itself. The kind
    // and the table name are set here because OpenRecordset cannot know them.
    rs->m_kind = where.isEmpty() && orderBy.isEmpty() && limit < 0 ? RecordsetKind::Table : RecordsetKind::Dynaset;
    rs->m_table = table;
    // Columns of an empty result still carry their declared types; make sure sizes are known.
    const auto cols = tableColumns(table);
    for (auto &fi : rs->m_fields) {
        for (const auto &c : cols)
            if (c.name.compare(fi.name, Qt::CaseInsensitive) == 0) {
                fi.type = c.type;
                fi.size = c.size;
            }
    }
    return rs;
}

std::vector<FieldInfo> Database::tableColumns(const QString &table)
{
    // SQLite ignores case in table names, so "Exercise" and "EXERCISE" share one entry. An unknown
    // table gives an empty list, which is cached as well until the schema changes through this
    // object.
    const QString key = table.toLower();
    auto it = m_columnsCache.constFind(key);
    if (it != m_columnsCache.constEnd())
        return *it;
    std::vector<FieldInfo> cols;
    Statement st(m_handle, QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"));
    st.bindAll({table});
    while (st.step()) {
        FieldInfo fi;
        fi.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
        fi.type = fieldTypeFromDecl(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1))),
                                    &fi.size);
        cols.push_back(fi);
    }
    m_columnsCache.insert(key, cols);
    return cols;
}

QStringList Database::TableDefs()
{
    QStringList names;
    // The escape makes the underscore literal; otherwise it would match any character. Thus
    // sqlite_sequence is hidden, while a table called sqlitedata is listed.
    auto rs = OpenRecordset(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name"));
    for (; !rs->atEOF(); rs->MoveNext())
        names << rs->field(QStringLiteral("name")).toText();
    return names;
}

bool Database::hasTable(const QString &name)
{
    return !scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
                   {name})
                .isNull();
}

TableDef Database::tableDef(const QString &name)
{
    if (!hasTable(name))
        raiseOwn(ErrorNumber::ItemNotFound, QStringLiteral("Item not found in this collection: table %1").arg(name));
    TableDef def(name);
    const QString createSql =
        scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
               {name})
            .toText();
    auto rs = OpenRecordset(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)"),
                            {name});
    for (; !rs->atEOF(); rs->MoveNext()) {
        int size = 0;
        const QString colName = rs->field(QStringLiteral("name")).toText();
        FieldType t = fieldTypeFromDecl(rs->field(QStringLiteral("type")).toText(), &size);
        if (rs->field(QStringLiteral("pk")).toInt64() != 0 && createSql.contains(QLatin1String("AUTOINCREMENT")))
            t = FieldType::AutoNumber;
        Field &f = def.CreateField(colName, t, size);
        f.required = rs->field(QStringLiteral("notnull")).toBool();
        f.defaultValue = rs->field(QStringLiteral("dflt_value")).toText();
        // A ban on empty text is recognised by its wording in the CREATE text, so that wording and
        // this search must stay the same.
        f.allowZeroLength = !createSql.contains(QStringLiteral("%1 must not be empty").arg(colName));
    }
    // Gives one row for each index column, sorted so that the columns of one index follow each
    // other in order. Origin 'c' picks indexes made by CREATE INDEX and leaves out those that
    // SQLite builds for UNIQUE and PRIMARY KEY.
    auto ix = OpenRecordset(QStringLiteral("SELECT il.name AS iname, il.\"unique\" AS u, ii.name AS col "
                                           "FROM pragma_index_list(?1) il, pragma_index_info(il.name) ii "
                                           "WHERE il.origin = 'c' ORDER BY il.name, ii.seqno"),
                            {name});
    for (; !ix->atEOF(); ix->MoveNext()) {
        const QString indexName = ix->field(QStringLiteral("iname")).toText();
        const QString column = ix->field(QStringLiteral("col")).toText();
        // Rows (A, x), (A, y), (B, z) become index A on x and y and index B on z; comparing with
        // the last index is enough because of the sort order.
        if (!def.indexes().isEmpty() && def.indexes().last().name == indexName)
            def.appendIndexField(column);
        else
            def.CreateIndex(indexName, column, ix->field(QStringLiteral("u")).toBool());
    }
    return def;
}

void Database::Append(const TableDef &def)
{
    // The table must exist before its indexes. Without an open transaction each statement is
    // stored by itself.
    Execute(def.createSql());
    for (const Index &ix : def.indexes())
        Execute(TableDef::indexSql(def.name(), ix));
    m_columnsCache.clear();
}

void Database::AppendField(const QString &table, const Field &field)
{
    Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdent(table), TableDef::columnSql(field)));
    m_columnsCache.clear();
}

void Database::rebuildTable(const TableDef &newDef, const QHash<QString, QString> &copy)
{
    rebuildTable(newDef, copy, RebuildOptions());
}

namespace {

// The columns of the new table, each with the expression over the old table that fills it.
struct RebuildPlan
{
    QStringList columns;     // column definitions of the scratch table
    QStringList targets;     // columns that the copy fills
    QStringList sources;     // their expressions, in the same order
    bool keyIsRowid = false; // an AutoNumber column carries the rowid
};

// A QHash lookup would respect case, which column names do not, hence the scan. Empty text means
// that the caller gave no expression.
QString copyExpression(const QHash<QString, QString> &copy, const QString &column)
{
    for (auto it = copy.constBegin(); it != copy.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Chooses a source for each new column: the caller's expression, else the old column of the same
// name, else none. A column without a source is created but left out of the copy, so it takes its
// default. If the old table has ID and Name and the new one adds Rank, the copy fills ID and Name
// only.
RebuildPlan planRebuild(Database &db, const TableDef &newDef, const QHash<QString, QString> &copy,
                        bool keepOtherColumns)
{
    RebuildPlan plan;
    const auto oldColumns = db.OpenRecordset(QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"),
                                             {newDef.name()});
    // Returns the name in its old spelling, quoted. The shared recordset is rewound for each
    // search.
    auto oldColumn = [&](const QString &name) {
        for (oldColumns->MoveFirst(); !oldColumns->atEOF(); oldColumns->MoveNext())
            if (oldColumns->field(QStringLiteral("name")).toText().compare(name, Qt::CaseInsensitive) == 0)
                return quoteIdent(oldColumns->field(QStringLiteral("name")).toText());
        return QString();
    };
    for (const Field &f : newDef.fields()) {
        plan.columns << TableDef::columnSql(f);
        QString source = copyExpression(copy, f.name);
        if (source.isEmpty())
            source = oldColumn(f.name);
        if (source.isEmpty())
            continue;
        // An old null would break the NOT NULL rule of the new column, so the default replaces it
        // during the copy.
        if (f.required && !f.defaultValue.isEmpty())
            source = QStringLiteral("coalesce(%1, %2)").arg(source, f.defaultValue);
        plan.targets << quoteIdent(f.name);
        plan.sources << source;
        plan.keyIsRowid = plan.keyIsRowid || f.type == FieldType::AutoNumber;
    }
    if (keepOtherColumns) {
        for (oldColumns->MoveFirst(); !oldColumns->atEOF(); oldColumns->MoveNext()) {
            const QString name = oldColumns->field(QStringLiteral("name")).toText();
            if (newDef.findField(name))
                continue;
            // A kept column carries over its name and type, not its default or constraints.
            plan.columns << quoteIdent(name) + QLatin1Char(' ') + oldColumns->field(QStringLiteral("type")).toText();
            plan.targets << quoteIdent(name);
            plan.sources << quoteIdent(name);
        }
    }
    // Without a copied AutoNumber column the rowid is copied by name, so rows keep their identity.
    // With one, that column already is the rowid, and naming both would set the same value twice.
    if (!plan.keyIsRowid) {
        plan.targets.prepend(QStringLiteral("rowid"));
        plan.sources.prepend(QStringLiteral("rowid"));
    }
    return plan;
}

} // namespace

// Changes a table's definition by filling a scratch table from the old one, dropping the old one
// and renaming the scratch. Foreign keys must be off meanwhile, since the DROP would otherwise
// delete the rows that others refer to. Either this method switches them off and on itself, or the
// caller has done so before opening its transaction.
void Database::rebuildTable(const TableDef &newDef, const QHash<QString, QString> &copy, const RebuildOptions &options)
{
    if (!m_handle)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("The database %1 is closed").arg(m_path));
    const QString table = newDef.name();
    if (options.inCallersTransaction) {
        if (!inTransaction() || scalar(QStringLiteral("PRAGMA foreign_keys")).toInt64() != 0)
            raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("The table %1 can be rebuilt in a transaction only with "
                                                             "foreign keys off")
                                                  .arg(table));
    } else if (m_transactionDepth > 0 || !sqlite3_get_autocommit(m_handle)) {
        raiseOwn(ErrorNumber::InvalidUse,
                 QStringLiteral("The table %1 cannot be rebuilt inside a transaction").arg(table));
    }
    if (!hasTable(table))
        raiseOwn(ErrorNumber::ItemNotFound, QStringLiteral("Item not found in this collection: table %1").arg(table));

    const RebuildPlan plan = planRebuild(*this, newDef, copy, options.keepOtherColumns);
    // Has to be read before the work starts, because DROP TABLE also deletes the table's counter.
    // If keys up to 9 were given out and rows 1 to 5 remain, the copy sets the counter to 5 and
    // max(5, 9) restores 9, so the next key is 10. The sqlite_sequence table exists only once some
    // table has used AUTOINCREMENT.
    const Value sequence =
        hasTable(QStringLiteral("sqlite_sequence"))
            ? scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE"), {table})
            : Value();
    const QString scratch = QStringLiteral("__corvane_rebuild_") + table;
    auto work = [&] {
        Transaction tx(*this);
        Execute(
            QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(scratch), plan.columns.join(QStringLiteral(", "))));
        Execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                    .arg(quoteIdent(scratch), plan.targets.join(QStringLiteral(", ")),
                         plan.sources.join(QStringLiteral(", ")), quoteIdent(table)));
        Execute(QStringLiteral("DROP TABLE %1").arg(quoteIdent(table)));
        Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdent(scratch), quoteIdent(table)));
        // The old indexes went with the old table; those that newDef does not list are gone for
        // good.
        for (const Index &ix : newDef.indexes())
            Execute(TableDef::indexSql(table, ix));
        // Keys once given out stay used, as they were before the rebuild.
        if (!sequence.isNull())
            Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = ?2"), {sequence, table});
        // Checked before the commit, so that a broken reference stops the rebuild from being
        // stored. The first column of the result names the table with the dangling row. In the
        // caller's transaction this check is left to the caller.
        if (!options.inCallersTransaction) {
            auto broken = OpenRecordset(QStringLiteral("SELECT * FROM pragma_foreign_key_check"));
            if (!broken->atEOF())
                raiseOwn(ErrorNumber::InvalidUse,
                         QStringLiteral("Rebuilding the table %1 would leave rows of %2 without the row they refer to.")
                             .arg(table, broken->fieldAt(0).toText()));
        }
        tx.commit();
        m_columnsCache.clear();
    };
    if (options.inCallersTransaction) {
        try {
            work();
        } catch (...) {
            m_columnsCache.clear();
            throw;
        }
        return;
    }
    // Must run outside the transaction that work opens, or it would have no effect. Both ways out
    // switch the keys on again.
    execPlain(m_handle, "PRAGMA foreign_keys = OFF");
    try {
        work();
    } catch (...) {
        m_columnsCache.clear();
        execPlain(m_handle, "PRAGMA foreign_keys = ON");
        throw;
    }
    execPlain(m_handle, "PRAGMA foreign_keys = ON");
}

void Database::requireWritable() const
{
    // sqlite3_db_readonly gives 1 for read-only, 0 for writable and -1 for an unknown name. A
    // closed database passes this check.
    if (m_handle && sqlite3_db_readonly(m_handle, "main") == 1)
        raiseOwn(ErrorNumber::ReadOnlyDatabase,
                 QStringLiteral("The database '%1' cannot be written (it is read-only or on a read-only medium).")
                     .arg(m_path));
}

bool Database::inTransaction() const
{
    // The depth alone is not enough: after SQLite has rolled back by itself it still counts levels
    // that no longer exist, and autocommit being on reveals that.
    return m_transactionDepth > 0 && m_handle && !sqlite3_get_autocommit(m_handle);
}

void Database::followAutomaticRollback()
{
    // SQLite rolls a whole transaction back by itself on some failures (disk full, I/O
    // errors); then no transaction or savepoint of ours is left to end.
    if (m_transactionDepth > 0 && m_handle && sqlite3_get_autocommit(m_handle)) {
        m_transactionDepth = 0;
        m_columnsCache.clear();
    }
}

// The outermost level takes the write lock at once, so a conflict shows here and not at the first
// change. Deeper levels are savepoints named by the depth before the call: the second level is
// corvane_sp1, the third corvane_sp2. The depth grows only after the statement has succeeded.
void Database::BeginTrans()
{
    followAutomaticRollback();
    if (m_transactionDepth == 0)
        Execute(QStringLiteral("BEGIN IMMEDIATE"));
    else
        Execute(QStringLiteral("SAVEPOINT corvane_sp%1").arg(m_transactionDepth));
    ++m_transactionDepth;
}

void Database::CommitTrans()
{
    // This comes before the plain depth check because followAutomaticRollback resets the depth;
    // the lost changes would otherwise be reported as a commit without a transaction.
    if (m_transactionDepth > 0 && m_handle && sqlite3_get_autocommit(m_handle)) {
        followAutomaticRollback();
        raiseOwn(ErrorNumber::InvalidUse,
                 QStringLiteral("The changes to %1 were not stored: the database undid the transaction after an error.")
                     .arg(m_path));
    }
    if (m_transactionDepth <= 0)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("Commit without a transaction"));
    // At depth 3 this releases corvane_sp2 and leaves depth 2. The depth falls only after success,
    // so a COMMIT that fails as busy leaves the transaction open to be tried again or rolled back.
    if (m_transactionDepth == 1)
        Execute(QStringLiteral("COMMIT"));
    else
        Execute(QStringLiteral("RELEASE corvane_sp%1").arg(m_transactionDepth - 1));
    --m_transactionDepth;
}

// Undoes the innermost level and does nothing when none is left, for example after SQLite has
// already rolled back.
void Database::Rollback()
{
    followAutomaticRollback();
    if (m_transactionDepth <= 0)
        return;
    // Lowered first, so that the depth now equals the number in the savepoint's name: from depth 3
    // it becomes 2, which is corvane_sp2. It also stays lowered if the statement below fails.
    --m_transactionDepth;
    if (m_transactionDepth == 0) {
        if (m_handle && !sqlite3_get_autocommit(m_handle))
            Execute(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the changes but keeps the savepoint itself; the RELEASE removes it.
        Execute(QStringLiteral("ROLLBACK TO corvane_sp%1").arg(m_transactionDepth));
        Execute(QStringLiteral("RELEASE corvane_sp%1").arg(m_transactionDepth));
    }
    // Schema changes may have been undone as well, so the cached columns can be wrong.
    m_columnsCache.clear();
}

void Database::Close()
{
    if (!m_handle)
        return;
    if (m_transactionDepth > 0) {
        // Treats any nesting as the outermost level, so that a single ROLLBACK ends it all. Errors
        // are swallowed because the destructor comes through here and must not throw.
        m_transactionDepth = 1;
        try {
            Rollback();
        } catch (...) {
        }
    }
    // The _v2 form accepts statements that are still open and frees the connection after the last
    // of them. The null handle then marks the database as closed, which Execute and OpenRecordset
    // report as an error.
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
}

// ---------------------------------------------------------------- Workspace

std::shared_ptr<Database> Workspace::OpenDatabase(const QString &path, Access access)
{
    // The absolute path identifies an open database. Symbolic links are not resolved, so two links
    // to one file get two connections.
    const QString canonical = QFileInfo(path).absoluteFilePath();
    // Reuses an open connection where its access suffices: a reader may share a writable one, but
    // a writer passes over a read-only one and gets its own. The list holds weak references, so
    // entries whose owners are gone are removed on the way.
    for (auto it = m_open.begin(); it != m_open.end();) {
        if (auto db = it->lock()) {
            if (db->isOpen() && db->path() == canonical && (access == Access::ReadOnly || !db->readOnly()))
                return db;
            ++it;
        } else {
            it = m_open.erase(it);
        }
    }
    if (!QFileInfo::exists(canonical))
        raiseOwn(ErrorNumber::FileNotFound, QStringLiteral("Could not find file '%1'").arg(canonical));
    std::shared_ptr<Database> db(new Database(canonical));
    const QByteArray p = QFile::encodeName(canonical);
    const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const int rc = sqlite3_open_v2(p.constData(), &db->m_handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually supplies a handle even when opening fails, and the handle holds the
        // details. Code and text must be taken before Close clears it.
        const int code = db->m_handle ? sqlite3_extended_errcode(db->m_handle) : rc;
        const QString msg = QStringLiteral("Could not open '%1': %2")
                                .arg(canonical, db->m_handle ? QString::fromUtf8(sqlite3_errmsg(db->m_handle))
                                                             : QString::fromUtf8(sqlite3_errstr(rc)));
        db->Close();
        throw Error(code, msg);
    }
    // SQLite may open a file read-only although writing was asked for, so the real state is
    // queried. A writer then fails here and not at its first change.
    db->m_readOnly = sqlite3_db_readonly(db->m_handle, "main") == 1;
    if (access == Access::ReadWrite) {
        try {
            db->requireWritable();
        } catch (...) {
            db->Close();
            throw;
        }
    }
    // Opening does not yet read the file, so content that is not a database first shows here. The
    // error keeps its number and gains the path.
    try {
        db->prepareConnection();
    } catch (const Error &e) {
        db->Close();
        throw Error(e.number(),
                    QStringLiteral("'%1' is not a database of this program: %2").arg(canonical, e.description()));
    }
    m_open.push_back(db);
    return db;
}

std::shared_ptr<Database> Workspace::CreateDatabase(const QString &path)
{
    const QString canonical = QFileInfo(path).absoluteFilePath();
    const QByteArray p = QFile::encodeName(canonical);
    // Create the file ourselves so it is private from the first byte.
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes the call fail when the file exists, so an existing database is not overwritten.
    if (fd < 0)
        raiseOwn(ErrorNumber::InvalidUse,
                 QStringLiteral("Could not create '%1': %2").arg(canonical, QString::fromLocal8Bit(strerror(errno))));
    ::close(fd);
    // SQLite accepts the empty file as an empty database, so the normal way of opening applies.
    return OpenDatabase(canonical);
}

void Workspace::Close()
{
    // Closes databases that others still hold, too; their pointers stay valid, but further
    // statements raise an error.
    for (auto &w : m_open)
        if (auto db = w.lock())
            db->Close();
    m_open.clear();
}

} // namespace db
