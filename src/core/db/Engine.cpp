/*
 * Opens SQLite files and carries rows between them and in-memory recordsets. Workspace hands out
 * shared Database connections; OpenRecordset steps a Statement to its end and copies each row
 * through readColumn, while OpenDynaset also keeps rowids, by which Update and Delete find their
 * row again. Edits gather in a buffer between AddNew or Edit and Update, which writes the changed
 * columns and reads the row back. Filters and searches run on a second, in-memory connection that
 * recordsets share, each with its own temporary table, dropped whenever its rows change.
 * Transactions nest through a depth counter. Failures of SQLite and of these checks both surface
 * as Error.
 */
#include "core/db/Engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>

#include <cstring>

#include <fcntl.h>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// OpenDynaset selects the rowid under this name, and OpenRecordset takes a column so named out of
// the fields and into m_rowids. The comparison there is exact, so both must use this constant.
constexpr const char *kRowidAlias = "__corvane_rowid";

// Table and column names cannot be bound as parameters, so they enter the SQL text quoted. An
// inner quote is doubled to keep it part of the name: a"b becomes "a""b".
QString quoteIdent(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The comma-piece match: true when one of the comma-separated, trimmed pieces of the
// first argument equals the second without regard to case.
void hasPieceFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // SQLite hands over null pointers for NULL arguments, so a NULL list or piece gives 0 instead
    // of NULL.
    const auto *list = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const auto *piece = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    if (!list || !piece) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // Both sides are trimmed, so HasPiece('red, Blue ,green', 'blue') gives 1, while 'blu' gives 0
    // because a piece must match as a whole. An empty list splits into one empty piece and
    // therefore matches an empty second argument.
    const QString wanted = QString::fromUtf8(piece).trimmed();
    const auto pieces = QString::fromUtf8(list).split(QLatin1Char(','));
    for (const QString &p : pieces) {
        if (p.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            sqlite3_result_int(ctx, 1);
            return;
        }
    }
    sqlite3_result_int(ctx, 0);
}

// Functions belong to a single connection. Both the database connections and the filter engine
// call this, so a condition with HasPiece works in a query and in setFilter or FindFirst alike.
void registerFunctions(sqlite3 *h)
{
    sqlite3_create_function_v2(h, "HasPiece", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, hasPieceFunction,
                               nullptr, nullptr, nullptr);
}

// Takes the code and message from the connection when there is one, since they say more than the
// bare result code. They describe the latest call on that connection, so this must run before
// anything else is called on it.
[[noreturn]] void raiseOn(sqlite3 *h, int rc)
{
    const int code = h ? sqlite3_extended_errcode(h) : rc;
    const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw Error(code, msg);
}

// For errors found by the checks here rather than reported by SQLite. They use the same Error
// type, so one catch handles both kinds.
[[noreturn]] void raiseOwn(int number, const QString &description)
{
    throw Error(number, description);
}

// Chooses the storage form from the column type where the caller knows it, otherwise from the
// value itself. The order of the branches matters: null comes first, and a Currency or YesNo
// column overrides the value's own type. readColumn reverses these forms, so a change to one needs
// the same change in the other.
void bindValue(sqlite3 *h, sqlite3_stmt *st, int index, const Value &v, FieldType column = FieldType::Unknown)
{
    int rc = SQLITE_OK;
    if (v.isNull()) {
        rc = sqlite3_bind_null(st, index);
    } else if (column == FieldType::Currency || v.isCurrency()) {
        // Amounts are stored as whole ten-thousandths, which keeps them exact: 12.5 is written as
        // 125000. A plain number going into a Currency column is scaled the same way.
        rc = sqlite3_bind_int64(st, index, v.toCurrency().tenThousandths());
    } else if (column == FieldType::YesNo || v.isBool()) {
        rc = sqlite3_bind_int(st, index, v.toBool() ? 1 : 0);
    } else if (v.isDate()) {
        const QByteArray t = dateToStorage(v.toDate()).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The byte array dies at the
        // end of this branch, before the statement is stepped.
        rc = sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    } else if (v.isInteger()) {
        rc = sqlite3_bind_int64(st, index, v.toInt64());
    } else if (v.isReal()) {
        rc = sqlite3_bind_double(st, index, v.toDouble());
    } else if ((column == FieldType::Long || column == FieldType::Integer) && v.isText()) {
        // Text typed for a number column is converted here, so the column receives an integer.
        // Without a known column type the same text is bound as text.
        rc = sqlite3_bind_int64(st, index, v.toInt64());
    } else {
        const QByteArray t = v.toText().toUtf8();
        rc = sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        raiseOn(h, rc);
}

// SQLite lets a column hold values of another type than the one declared, so each case looks at
// the actual storage as well as at the declared type. What does not fit is handed on in its stored
// form where possible instead of raising.
Value readColumn(sqlite3_stmt *st, int col, FieldType type)
{
    const int storage = sqlite3_column_type(st, col);
    if (storage == SQLITE_NULL)
        return {};
    // The byte count is passed along so that text containing a zero character is not cut short
    // there.
    auto text = [&] {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, col)),
                                 sqlite3_column_bytes(st, col));
    };
    switch (type) {
    case FieldType::Text:
        return Value(text());
    case FieldType::Long:
    case FieldType::Integer:
    case FieldType::AutoNumber:
        if (storage == SQLITE_INTEGER)
            return Value(qint64(sqlite3_column_int64(st, col)));
        // A fraction found in an integer column stays a real number; it is not rounded.
        if (storage == SQLITE_FLOAT)
            return Value(sqlite3_column_double(st, col));
        return Value(text());
    case FieldType::YesNo:
        if (storage == SQLITE_TEXT)
            return Value(Value(text()).toBool());
        return Value(sqlite3_column_int64(st, col) != 0);
    case FieldType::DateTime: {
        const QString t = text();
        const QDateTime dt = dateFromStorage(t);
        // Text that does not parse as a date is returned as it stands, so the caller still sees
        // what is stored.
        return dt.isValid() ? Value(dt) : Value(t);
    }
    case FieldType::Currency:
        if (storage == SQLITE_INTEGER)
            return Value(Currency::fromTenThousandths(sqlite3_column_int64(st, col)));
        // The stored number already counts ten-thousandths, so it is not scaled again; the cast
        // drops any fraction of one, and 125000.6 reads as 12.5.
        if (storage == SQLITE_FLOAT)
            return Value(Currency::fromTenThousandths(qint64(sqlite3_column_double(st, col))));
        return Value(text());
    case FieldType::Unknown:
        break;
    }
    // Reached for columns without a recognised declared type, such as COUNT(*) or SUM(...). The
    // storage alone decides here, so a SUM over a Currency column arrives as a plain integer of
    // ten-thousandths: 12.5 plus 2.5 reads as 150000.
    switch (storage) {
    case SQLITE_INTEGER:
        return Value(qint64(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(st, col));
    default:
        return Value(text());
    }
}

// A prepared statement that is always finalised.
class Statement
{
public:
    // A failed prepare leaves m_st null, so there is nothing to finalise when the constructor
    // raises and the destructor does not run.
    Statement(sqlite3 *h, const QString &sql) : m_h(h)
    {
        const QByteArray s = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(h, s.constData(), int(s.size()), &m_st, nullptr);
        if (rc != SQLITE_OK)
            raiseOn(h, rc);
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bindAll(const Params &params)
    {
        // Parameters are numbered from 1, so params[0] fills ?1. No column type is known here, and
        // the value's own type decides: an amount to compare with a Currency column must be passed
        // as a currency value, because the integer 12 would be bound as 12 and stand for 0.0012.
        for (int i = 0; i < params.size(); ++i)
            bindValue(m_h, m_st, i + 1, params.at(i));
    }
    // True means a row is ready to read, false that the statement has finished; every other result
    // raises. Writing statements take effect only when stepped, which is why callers loop even
    // when they expect no rows.
    bool step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        raiseOn(m_h, rc);
    }
    sqlite3_stmt *get() const { return m_st; }

private:
    sqlite3 *m_h;
    sqlite3_stmt *m_st = nullptr;
};

// The in-memory connection on which filters and searches over copied rows run.
sqlite3 *filterEngine()
{
    // Opened at the first call and kept until the program ends. Being shared, it needs a distinct
    // table name for each recordset.
    static sqlite3 *h = [] {
        sqlite3 *c = nullptr;
        if (sqlite3_open_v2(":memory:", &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, nullptr)
            != SQLITE_OK)
            raiseOn(c, SQLITE_CANTOPEN);
        registerFunctions(c);
        return c;
    }();
    return h;
}

// Runs constant text that may hold several statements and takes no parameters. The message is
// copied before sqlite3_free releases it.
void execPlain(sqlite3 *h, const char *sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        throw Error(sqlite3_extended_errcode(h), msg);
    }
}

} // namespace

// These names end up in the table's schema, and fieldTypeFromDecl reads them back from there. Long
// and AutoNumber share INTEGER, since SQLite allows AUTOINCREMENT on an INTEGER PRIMARY KEY only;
// tableDef tells the two apart by the table's SQL.
QString fieldTypeSql(FieldType t)
{
    switch (t) {
    case FieldType::Text:
        return QStringLiteral("TEXT");
    case FieldType::Long:
        return QStringLiteral("INTEGER");
    case FieldType::Integer:
        return QStringLiteral("SMALLINT");
    case FieldType::YesNo:
        return QStringLiteral("BOOLEAN");
    case FieldType::DateTime:
        return QStringLiteral("DATETIME");
    case FieldType::Currency:
        return QStringLiteral("CURRENCY");
    case FieldType::AutoNumber:
        return QStringLiteral("INTEGER");
    case FieldType::Unknown:
        break;
    }
    return {};
}

// Works without regard to case and accepts a null size. The size is 0 when the declaration gives
// none or it is not a number: TEXT(40) yields Text with 40, TEXT yields Text with 0. The result is
// never AutoNumber, because the declared type alone does not show it.
FieldType fieldTypeFromDecl(const QString &decl, int *size)
{
    const QString d = decl.trimmed().toUpper();
    if (size)
        *size = 0;
    if (d.startsWith(QLatin1String("TEXT")) || d.startsWith(QLatin1String("VARCHAR")) || d.startsWith(QLatin1String("CHAR"))) {
        const int open = d.indexOf(QLatin1Char('('));
        const int close = d.indexOf(QLatin1Char(')'));
        if (size && open > 0 && close > open)
            *size = d.mid(open + 1, close - open - 1).trimmed().toInt();
        return FieldType::Text;
    }
    // Must come before the test for INT further down, which SMALLINT would also pass and so come
    // back as Long.
    if (d == QLatin1String("SMALLINT"))
        return FieldType::Integer;
    if (d == QLatin1String("BOOLEAN") || d == QLatin1String("YESNO") || d == QLatin1String("BIT"))
        return FieldType::YesNo;
    if (d == QLatin1String("DATETIME") || d == QLatin1String("DATE"))
        return FieldType::DateTime;
    if (d == QLatin1String("CURRENCY") || d == QLatin1String("MONEY"))
        return FieldType::Currency;
    if (d.contains(QLatin1String("INT")) || d == QLatin1String("LONG"))
        return FieldType::Long;
    return FieldType::Unknown;
}

// ---------------------------------------------------------------- TableDef

Field &TableDef::CreateField(const QString &name, FieldType type, int size)
{
    Field f;
    f.name = name;
    f.type = type;
    f.size = size;
    // A yes/no column has no third state, so it is created NOT NULL with 0. The default also lets
    // AppendField add it to a table that has rows, where SQLite demands a default for a NOT NULL
    // column.
    if (type == FieldType::YesNo) {
        f.required = true;
        f.defaultValue = QStringLiteral("0");
    }
    m_fields.append(f);
    return m_fields.last();
}

Index &TableDef::CreateIndex(const QString &name, const QString &field, bool unique)
{
    m_indexes.append({name, field, unique});
    return m_indexes.last();
}

// Returns null when no field has the name. The pointer leads into this definition's own list and
// holds only while that list is unchanged.
const Field *TableDef::findField(const QString &name) const
{
    for (const Field &f : m_fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Builds one column definition, used both for CREATE TABLE and for ALTER TABLE ADD COLUMN. A
// required text field City of size 40 begins "City" TEXT(40) NOT NULL COLLATE NOCASE, followed by
// its checks. defaultValue goes into the text unchanged, so it must already be an SQL literal,
// with quotes if it is text.
QString TableDef::columnSql(const Field &f)
{
    const QString q = quoteIdent(f.name);
    QString s = q + QLatin1Char(' ');
    if (f.type == FieldType::Text && f.size > 0)
        s += QStringLiteral("TEXT(%1)").arg(f.size);
    else
        s += fieldTypeSql(f.type);
    // Returns early: the key clause stands alone, and the required, unique, default and reference
    // settings of such a field are not used.
    if (f.type == FieldType::AutoNumber)
        return s + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (f.required)
        s += QStringLiteral(" NOT NULL");
    if (f.unique)
        s += QStringLiteral(" UNIQUE");
    if (!f.defaultValue.isEmpty())
        s += QStringLiteral(" DEFAULT ") + f.defaultValue;
    if (f.type == FieldType::Text) {
        // Makes comparisons, sorting and unique indexes on the column ignore the case of ASCII
        // letters.
        s += QStringLiteral(" COLLATE NOCASE");
        if (f.size > 0)
            s += QStringLiteral(" CONSTRAINT %1 CHECK(length(%2) <= %3)")
                     .arg(quoteIdent(QStringLiteral("%1 holds at most %2 characters").arg(f.name).arg(f.size)), q)
                     .arg(f.size);
        // A NULL passes this check; only required keeps NULL out. tableDef searches the table's
        // SQL for this wording, so the two texts must stay the same.
        if (!f.allowZeroLength)
            s += QStringLiteral(" CONSTRAINT %1 CHECK(%2 <> '')")
                     .arg(quoteIdent(QStringLiteral("%1 must not be empty").arg(f.name)), q);
    }
    // Deleting the referenced row deletes the rows that point to it. SQLite enforces this only
    // with foreign keys on, which prepareConnection sets.
    if (!f.referencesTable.isEmpty())
        s += QStringLiteral(" REFERENCES %1(%2) ON DELETE CASCADE")
                 .arg(quoteIdent(f.referencesTable), quoteIdent(f.referencesColumn));
    return s;
}

// Covers the columns alone; Append creates the indexes with statements of their own.
QString TableDef::createSql() const
{
    QStringList cols;
    for (const Field &f : m_fields)
        cols << columnSql(f);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(m_name), cols.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------- Database

Database::~Database()
{
    Close();
}

// These settings belong to the connection and are not kept in the file, foreign_keys among them,
// so each opened connection needs them. It must run outside a transaction, where SQLite ignores a
// change to foreign_keys. A lock held by another process is waited for up to 2000 ms before a call
// fails as busy.
void Database::prepareConnection()
{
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
    // Steps to the end and discards any rows the statement returns.
    while (st.step()) {
    }
    // SQLite counts the rows changed directly, so rows removed through ON DELETE CASCADE are not
    // included. A statement that is no INSERT, UPDATE or DELETE leaves SQLite's earlier count in
    // place.
    m_recordsAffected = sqlite3_changes(m_handle);
    // A change of schema can alter column types, so the cached column lists are dropped and read
    // again when next needed.
    if (sql.trimmed().startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive)
        || sql.trimmed().startsWith(QLatin1String("DROP"), Qt::CaseInsensitive)
        || sql.trimmed().startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive))
        m_columnsCache.clear();
}

// Copies the whole result before taking its first value, so a query that could match many rows
// should limit itself. A missing row and a stored NULL both give an empty Value.
Value Database::scalar(const QString &sql, const Params &params)
{
    auto rs = OpenRecordset(sql, params, RecordsetKind::ForwardOnly);
    if (rs->atEOF() || rs->fields().empty())
        return {};
    return rs->field(rs->fields().front().name);
}

// Reads the complete result into memory and finalises the statement on return. The result never
// becomes updatable here, whatever kind is asked for; OpenDynaset raises the kind afterwards, once
// it has supplied the table name and rowids.
std::unique_ptr<Recordset> Database::OpenRecordset(const QString &sql, const Params &params, RecordsetKind kind)
{
    if (!m_handle)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("The database %1 is closed").arg(m_path));
    std::unique_ptr<Recordset> rs(new Recordset);
    // The recordset shares ownership of the database, so the Database object outlives its
    // recordsets. This requires the Database itself to be held by a shared_ptr, as Workspace
    // arranges.
    rs->m_db = shared_from_this();
    rs->m_kind = (kind == RecordsetKind::ForwardOnly) ? RecordsetKind::ForwardOnly : RecordsetKind::Snapshot;

    Statement st(m_handle, sql);
    st.bindAll(params);
    const int n = sqlite3_column_count(st.get());
    int rowidCol = -1;
    for (int c = 0; c < n; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st.get(), c));
        if (name == QLatin1String(kRowidAlias)) {
            rowidCol = c;
            continue;
        }
        FieldInfo fi;
        fi.name = name;
        const char *decl = sqlite3_column_decltype(st.get(), c);
        // SQLite knows a declared type only for a result column taken straight from a table
        // column. Expressions give null, become Unknown and are read by their storage.
        fi.type = decl ? fieldTypeFromDecl(QString::fromUtf8(decl), &fi.size) : FieldType::Unknown;
        const QString key = name.toLower();
        // When two columns have the same name, as in a join, the name finds the first; the later
        // one stays reachable by its position through fieldAt.
        if (!rs->m_index.contains(key))
            rs->m_index.insert(key, int(rs->m_fields.size()));
        rs->m_fields.push_back(fi);
    }
    while (st.step()) {
        Recordset::Row row;
        row.reserve(rs->m_fields.size());
        // f counts fields and c result columns. They part after the rowid column: with the rowid
        // in column 0, column 1 is field 0. m_rowids grows by one with each row, so entry i of it
        // belongs to row i.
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
    // In an empty result, position 0 already lies past the last row, so reading a field raises "No
    // current record."
    rs->m_pos = 0;
    return rs;
}

std::unique_ptr<Recordset> Database::OpenDynaset(const QString &table, const QString &where, const Params &params,
                                                 const QString &orderBy, int limit)
{
    // The rowid is what Update and Delete later use to address a row, so the table must have one;
    // a WITHOUT ROWID table fails here.
    QString sql = QStringLiteral("SELECT rowid AS %1, * FROM %2").arg(QLatin1String(kRowidAlias), quoteIdent(table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    // A negative limit means no limit, while 0 is a real limit and yields an updatable recordset
    // without rows, fit for AddNew.
    if (limit >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    auto rs = OpenRecordset(sql, params);
    // OpenRecordset has made a Snapshot; from here on it counts as updatable. Table is kept for
    // the unrestricted case, and a condition, order or limit makes it a Dynaset.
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

// Answers from the cache when it can. The key is in lower case because SQLite ignores the case of
// table names. Code that changes a table without going through Execute has to clear the cache
// itself.
std::vector<FieldInfo> Database::tableColumns(const QString &table)
{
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
    // The underscore is a wildcard in LIKE, hence the escape: without it a table called
    // sqliteXdata would be left out together with SQLite's internal tables such as
    // sqlite_sequence.
    auto rs = OpenRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name"));
    for (; !rs->atEOF(); rs->MoveNext())
        names << rs->field(QStringLiteral("name")).toText();
    return names;
}

bool Database::hasTable(const QString &name)
{
    // Looks at tables only, so a view of that name gives false. Case is ignored, as SQLite does
    // for names.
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
        scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"), {name})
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
        // Overwrites what CreateField preset for yes/no fields, so the definition shows what the
        // table really has.
        f.required = rs->field(QStringLiteral("notnull")).toBool();
        f.defaultValue = rs->field(QStringLiteral("dflt_value")).toText();
        f.allowZeroLength = !createSql.contains(QStringLiteral("%1 must not be empty").arg(colName));
    }
    // Origin 'c' marks indexes made by CREATE INDEX. Those SQLite makes itself for UNIQUE or
    // PRIMARY KEY are left out, since they come with the column and cannot be created by name.
    auto ix = OpenRecordset(QStringLiteral("SELECT il.name AS iname, il.\"unique\" AS u, ii.name AS col "
                                           "FROM pragma_index_list(?1) il, pragma_index_info(il.name) ii "
                                           "WHERE il.origin = 'c'"),
                            {name});
    for (; !ix->atEOF(); ix->MoveNext())
        def.CreateIndex(ix->field(QStringLiteral("iname")).toText(), ix->field(QStringLiteral("col")).toText(),
                        ix->field(QStringLiteral("u")).toBool());
    return def;
}

// The table must exist before its indexes. Each statement commits by itself unless a transaction
// is open, so a caller who wants table and indexes together or not at all calls BeginTrans first.
void Database::Append(const TableDef &def)
{
    Execute(def.createSql());
    for (const Index &ix : def.indexes())
        Execute(QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
                    .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdent(ix.name), quoteIdent(def.name()),
                         quoteIdent(ix.field)));
    m_columnsCache.clear();
}

// SQLite's limits for added columns apply: no primary key, no UNIQUE, and NOT NULL only with a
// default that is not NULL. A field that breaks them raises and leaves the table as it was.
void Database::AppendField(const QString &table, const Field &field)
{
    Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdent(table), TableDef::columnSql(field)));
    m_columnsCache.clear();
}

// The outermost call starts a real transaction and deeper calls set savepoints, so a method can
// open its own without knowing whether its caller has one. At depth 1 the name is corvane_sp1, at
// depth 2 corvane_sp2.
void Database::BeginTrans()
{
    if (m_transactionDepth == 0)
        Execute(QStringLiteral("BEGIN IMMEDIATE"));
    else
        Execute(QStringLiteral("SAVEPOINT corvane_sp%1").arg(m_transactionDepth));
    ++m_transactionDepth;
}

// Ends the innermost level: depth 2 releases corvane_sp1, depth 1 commits. Released work is not
// final, as a rollback of the outer level still undoes it. The depth falls only after success, so
// after a failed COMMIT the transaction still counts as open and can be committed again or rolled
// back.
void Database::CommitTrans()
{
    if (m_transactionDepth <= 0)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("Commit without a transaction"));
    if (m_transactionDepth == 1)
        Execute(QStringLiteral("COMMIT"));
    else
        Execute(QStringLiteral("RELEASE corvane_sp%1").arg(m_transactionDepth - 1));
    --m_transactionDepth;
}

// Does nothing without a transaction, so error handling may call it freely. The depth is lowered
// first, which makes the number match the savepoint that BeginTrans set: from depth 2 it becomes 1
// and undoes corvane_sp1.
void Database::Rollback()
{
    if (m_transactionDepth <= 0)
        return;
    --m_transactionDepth;
    if (m_transactionDepth == 0) {
        // After some errors, such as a full disk, SQLite rolls the transaction back by itself. A
        // ROLLBACK would then raise, so it is sent only while a transaction is still open.
        if (m_handle && !sqlite3_get_autocommit(m_handle))
            Execute(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the work but leaves the savepoint on the stack; the RELEASE after it
        // removes it, so that BeginTrans can use the name again.
        Execute(QStringLiteral("ROLLBACK TO corvane_sp%1").arg(m_transactionDepth));
        Execute(QStringLiteral("RELEASE corvane_sp%1").arg(m_transactionDepth));
    }
    // The undone work may have included schema changes, which would leave the cached columns
    // wrong.
    m_columnsCache.clear();
}

// May be called repeatedly. Open work is rolled back, not committed. Recordsets keep their copied
// rows and stay readable, but Update and Delete raise from then on.
void Database::Close()
{
    if (!m_handle)
        return;
    if (m_transactionDepth > 0) {
        // Setting the depth to 1 makes a single Rollback end the whole transaction, however many
        // savepoints are open. Errors are swallowed because the destructor also comes through here
        // and must not throw.
        m_transactionDepth = 1;
        try {
            Rollback();
        } catch (...) {
        }
    }
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
}

// ---------------------------------------------------------------- Workspace

std::shared_ptr<Database> Workspace::OpenDatabase(const QString &path)
{
    const QString canonical = QFileInfo(path).absoluteFilePath();
    for (auto it = m_open.begin(); it != m_open.end();) {
        if (auto db = it->lock()) {
            if (db->isOpen() && db->path() == canonical)
                return db;
            ++it;
        } else {
            it = m_open.erase(it);
        }
    }
    if (!QFileInfo::exists(canonical))
        raiseOwn(ErrorNumber::FileNotFound, QStringLiteral("Could not find file '%1'").arg(canonical));
    // The constructor is private, which rules out make_shared; this class is a friend and may call
    // new.
    std::shared_ptr<Database> db(new Database(canonical));
    const QByteArray p = QFile::encodeName(canonical);
    const int rc = sqlite3_open_v2(p.constData(), &db->m_handle, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // Even a failed open usually leaves a handle, which holds the message and must be closed.
        // Code and message are therefore taken before Close.
        const int code = db->m_handle ? sqlite3_extended_errcode(db->m_handle) : rc;
        const QString msg = QStringLiteral("Could not open '%1': %2")
                                .arg(canonical, db->m_handle ? QString::fromUtf8(sqlite3_errmsg(db->m_handle))
                                                             : QString::fromUtf8(sqlite3_errstr(rc)));
        db->Close();
        throw Error(code, msg);
    }
    try {
        // sqlite3_open_v2 does not yet read the file, so one of another format shows itself only
        // here. The error is raised again with the path added.
        db->prepareConnection();
    } catch (const Error &e) {
        db->Close();
        throw Error(e.number(), QStringLiteral("'%1' is not a database of this program: %2").arg(canonical, e.description()));
    }
    m_open.push_back(db);
    return db;
}

// O_EXCL makes this fail when the file exists, so an existing database is never overwritten. The
// new file is empty, which SQLite accepts as a database without tables.
std::shared_ptr<Database> Workspace::CreateDatabase(const QString &path)
{
    const QString canonical = QFileInfo(path).absoluteFilePath();
    const QByteArray p = QFile::encodeName(canonical);
    // Create the file ourselves so it is private from the first byte.
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("Could not create '%1': %2")
                                              .arg(canonical, QString::fromLocal8Bit(strerror(errno))));
    ::close(fd);
    return OpenDatabase(canonical);
}

// Closes the connections even where callers still hold them; for those isOpen() turns false and
// Execute raises.
void Workspace::Close()
{
    for (auto &w : m_open)
        if (auto db = w.lock())
            db->Close();
    m_open.clear();
}

// ---------------------------------------------------------------- Recordset

Recordset::~Recordset()
{
    dropFilterTable();
}

// The temporary table mirrors m_rows, so whatever changes the rows must call this; matchingRows
// builds a new one when next asked. The result of the DROP is ignored, since the destructor relies
// on this too.
void Recordset::dropFilterTable() const
{
    if (m_filterTable.isEmpty())
        return;
    sqlite3_exec(filterEngine(), QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(m_filterTable).toUtf8().constData(),
                 nullptr, nullptr, nullptr);
    m_filterTable.clear();
}

// While an edit is open this reads the buffer, so values already set are visible before Update.
// After AddNew it works without a current row.
Value Recordset::fieldAt(int column) const
{
    if (column < 0 || column >= int(m_fields.size()))
        raiseOwn(ErrorNumber::ItemNotFound, QStringLiteral("Item not found in this collection."));
    if (m_editMode != EditMode::None)
        return m_buffer[size_t(column)];
    checkCurrent();
    return m_rows[size_t(m_pos)][size_t(column)];
}

// The position runs from -1, before the first row, to the number of rows, past the last. Both
// ends, and any position in an empty recordset, have no current record.
void Recordset::checkCurrent() const
{
    if (m_closed)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("Operation is not allowed on a closed recordset"));
    if (m_pos < 0 || m_pos >= int(m_rows.size()))
        raiseOwn(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
}

void Recordset::checkUpdatable() const
{
    if (!updatable())
        raiseOwn(ErrorNumber::NotUpdatable, QStringLiteral("Database or object is read-only."));
    if (!m_db || !m_db->isOpen())
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("The database is closed"));
}

void Recordset::MoveFirst()
{
    m_pos = 0;
}

// Stepping off the last row is allowed, a further step raises: with three rows the position goes
// 0, 1, 2, 3 and then fails. On an empty recordset the first call already raises.
void Recordset::MoveNext()
{
    if (m_pos >= int(m_rows.size()))
        raiseOwn(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
    ++m_pos;
}

void Recordset::MovePrevious()
{
    if (m_kind == RecordsetKind::ForwardOnly)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("Operation is not supported for this type of object."));
    // Stops at -1, so further calls before the first row do nothing instead of raising.
    if (m_pos >= 0)
        --m_pos;
}

void Recordset::MoveLast()
{
    m_pos = m_rows.empty() ? 0 : int(m_rows.size()) - 1;
}

int Recordset::columnIndex(const QString &name) const
{
    const auto it = m_index.constFind(name.toLower());
    if (it == m_index.constEnd())
        raiseOwn(ErrorNumber::ItemNotFound, QStringLiteral("Item not found in this collection: %1").arg(name));
    return *it;
}

bool Recordset::hasField(const QString &name) const
{
    return m_index.contains(name.toLower());
}

Value Recordset::field(const QString &name) const
{
    const int c = columnIndex(name);
    if (m_editMode != EditMode::None)
        return m_buffer[size_t(c)];
    checkCurrent();
    return m_rows[size_t(m_pos)][size_t(c)];
}

// Starts with empty values and nothing marked as changed. Columns never set are left out of the
// INSERT, so their defaults apply; setting an empty Value writes NULL instead. The position does
// not move.
void Recordset::AddNew()
{
    checkUpdatable();
    m_editMode = EditMode::AddNew;
    m_buffer.assign(m_fields.size(), Value());
    m_dirty.assign(m_fields.size(), false);
}

// Works on a copy of the row, so CancelUpdate has only to drop it. Update writes to whichever row
// is current at that time, so the position must not move in between.
void Recordset::Edit()
{
    checkUpdatable();
    checkCurrent();
    m_editMode = EditMode::Edit;
    m_buffer = m_rows[size_t(m_pos)];
    m_dirty.assign(m_fields.size(), false);
}

void Recordset::setField(const QString &name, const Value &value)
{
    if (m_editMode == EditMode::None)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const int c = columnIndex(name);
    m_buffer[size_t(c)] = value;
    // Marked even if the value equals the old one. Update writes marked columns only, so changes
    // others made to the remaining columns survive.
    m_dirty[size_t(c)] = true;
}

// Fetches the row as the database now holds it, with defaults, new keys and converted values that
// the buffer lacks. If the row is gone, the result has the right width but empty values, so access
// by column stays valid.
Recordset::Row Recordset::readBack(qint64 rowid) const
{
    auto fresh = m_db->OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?1").arg(quoteIdent(m_table)), {rowid});
    Row row(m_fields.size());
    if (fresh->atEOF())
        return row;
    for (size_t c = 0; c < m_fields.size(); ++c)
        if (fresh->hasField(m_fields[c].name))
            row[c] = fresh->field(m_fields[c].name);
    return row;
}

// Writes the buffer as one INSERT or UPDATE and then refreshes the copied row. When anything
// raises before the end, edit mode and buffer stay, so the caller can correct a field and call it
// again or use CancelUpdate.
void Recordset::Update()
{
    if (m_editMode == EditMode::None)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    checkUpdatable();
    // Text sizes are checked before anything is written, so the message can name the field.
    for (size_t c = 0; c < m_fields.size(); ++c) {
        if (!m_dirty[c] || m_fields[c].type != FieldType::Text || m_fields[c].size <= 0)
            continue;
        const int len = int(m_buffer[c].toText().size());
        if (len > m_fields[c].size)
            raiseOwn(ErrorNumber::FieldTooLong,
                     QStringLiteral("The field '%1' holds at most %2 characters (%3 given).")
                         .arg(m_fields[c].name)
                         .arg(m_fields[c].size)
                         .arg(len));
    }
    // The three lists run in parallel: entry i names a column, its value and its type, and is
    // bound as parameter i + 1.
    QStringList cols;
    Params values;
    std::vector<FieldType> types;
    for (size_t c = 0; c < m_fields.size(); ++c) {
        if (!m_dirty[c])
            continue;
        cols << quoteIdent(m_fields[c].name);
        values << m_buffer[c];
        types.push_back(m_fields[c].type);
    }
    sqlite3 *h = m_db->handle();
    qint64 rowid = 0;
    if (m_editMode == EditMode::AddNew) {
        QString sql;
        // An INSERT with an empty column list is not valid SQL, so a row with nothing set is
        // created entirely from the defaults.
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(m_table));
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?%1").arg(i + 1);
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoteIdent(m_table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        Statement st(h, sql);
        for (int i = 0; i < values.size(); ++i)
            bindValue(h, st.get(), i + 1, values.at(i), types[size_t(i)]);
        while (st.step()) {
        }
        // Must be read before another INSERT runs on this connection, which would replace it.
        rowid = sqlite3_last_insert_rowid(h);
        // The new row goes to the end, whatever order the query had. The position stays, and
        // LastModified gives the bookmark to move there. Should readBack raise, neither list has
        // grown, so rows and rowids still match.
        m_rows.push_back(readBack(rowid));
        m_rowids.push_back(rowid);
        m_lastModified = int(m_rows.size()) - 1;
    } else {
        rowid = m_rowids.at(size_t(m_pos));
        if (!cols.isEmpty()) {
            QStringList sets;
            for (int i = 0; i < cols.size(); ++i)
                sets << QStringLiteral("%1 = ?%2").arg(cols.at(i)).arg(i + 1);
            // With two changed columns this reads SET "A" = ?1, "B" = ?2 WHERE rowid = ?3, the
            // rowid taking the number after the last value.
            Statement st(h, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                                .arg(quoteIdent(m_table), sets.join(QStringLiteral(", ")))
                                .arg(cols.size() + 1));
            for (int i = 0; i < values.size(); ++i)
                bindValue(h, st.get(), i + 1, values.at(i), types[size_t(i)]);
            bindValue(h, st.get(), int(cols.size()) + 1, Value(rowid));
            while (st.step()) {
            }
            // No changed row means that the row was deleted after this recordset had copied it.
            if (sqlite3_changes(h) == 0)
                raiseOwn(ErrorNumber::RecordDeleted, QStringLiteral("Record is deleted."));
        }
        // Also runs when no field was set, in which case it simply refreshes the row.
        m_rows[size_t(m_pos)] = readBack(rowid);
        m_lastModified = m_pos;
    }
    m_editMode = EditMode::None;
    m_buffer.clear();
    m_dirty.clear();
    dropFilterTable();
}

void Recordset::CancelUpdate()
{
    m_editMode = EditMode::None;
    m_buffer.clear();
    m_dirty.clear();
}

// The bookmark is an index into the rows. Delete resets it, so asking after a deletion raises
// until the next Update.
Bookmark Recordset::LastModified() const
{
    if (m_lastModified < 0)
        raiseOwn(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
    return m_lastModified;
}

// Bookmarks are row indexes, so Delete shifts those behind the deleted row: after deleting row 2,
// bookmark 5 means the row that was 6. Bookmarks taken before a deletion should not be used after
// it.
void Recordset::setBookmark(Bookmark b)
{
    if (b < 0 || b >= int(m_rows.size()))
        raiseOwn(ErrorNumber::NoCurrentRecord, QStringLiteral("Not a valid bookmark."));
    m_pos = b;
}

// The database goes first, so a refused deletion raises while the copy is still complete. The
// position stays, which makes the following row current: deleting row 1 of 0, 1, 2 leaves the old
// row 2 at position 1. A loop that deletes must therefore not call MoveNext after it.
void Recordset::Delete()
{
    checkUpdatable();
    checkCurrent();
    Statement st(m_db->handle(), QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoteIdent(m_table)));
    st.bindAll({m_rowids.at(size_t(m_pos))});
    while (st.step()) {
    }
    m_rows.erase(m_rows.begin() + m_pos);
    m_rowids.erase(m_rowids.begin() + m_pos);
    m_lastModified = -1;
    dropFilterTable();
}

// Stores the condition and nothing more. This recordset's rows and moves are unaffected; the
// filter acts in the next Recordset::OpenRecordset, where a faulty condition raises.
void Recordset::setFilter(const QString &condition, const Params &params)
{
    m_filter = condition;
    m_filterParams = params;
}

// Returns the indexes of the matching rows in ascending order. The temporary table is built at the
// first call and reused until the rows change, so repeated searches cost one SELECT each. Currency
// columns hold ten-thousandths there too, so a price of 12.5 must come in as a currency parameter,
// not as a number in the text.
std::vector<int> Recordset::matchingRows(const QString &condition, const Params &params) const
{
    std::vector<int> result;
    if (condition.trimmed().isEmpty()) {
        for (int i = 0; i < int(m_rows.size()); ++i)
            result.push_back(i);
        return result;
    }
    // The copied rows go into a temporary table of the in-memory engine, typed like the
    // original columns, so that the condition behaves exactly as it would in a query.
    sqlite3 *h = filterEngine();
    if (m_filterTable.isEmpty()) {
        // The serial keeps the tables of different recordsets apart on the shared connection.
        static int serial = 0;
        const QString name = QStringLiteral("rs%1").arg(++serial);
        QStringList cols{QStringLiteral("\"__i\" INTEGER")};
        QStringList marks{QStringLiteral("?1")};
        for (size_t c = 0; c < m_fields.size(); ++c) {
            FieldType type = m_fields[c].type == FieldType::Unknown ? FieldType::Text : m_fields[c].type;
            // AutoNumber becomes Long, as the table needs the number but no key of its own.
            type = type == FieldType::AutoNumber ? FieldType::Long : type;
            QString col = quoteIdent(m_fields[c].name) + QLatin1Char(' ') + fieldTypeSql(type);
            if (type == FieldType::Text)
                col += QStringLiteral(" COLLATE NOCASE");
            cols << col;
            // Parameter 1 is the row index, so field 0 is bound to ?2.
            marks << QStringLiteral("?%1").arg(c + 2);
        }
        execPlain(h, QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(name, cols.join(QStringLiteral(", "))).toUtf8().constData());
        m_filterTable = name;
        // One transaction for the inserts makes filling a large table quick and lets a failure
        // undo them together.
        execPlain(h, "BEGIN");
        try {
            Statement ins(h, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(name, marks.join(QStringLiteral(", "))));
            for (size_t r = 0; r < m_rows.size(); ++r) {
                // A statement that has run must be reset before new values can be bound. Every
                // parameter is bound anew, so nothing carries over from the row before.
                sqlite3_reset(ins.get());
                bindValue(h, ins.get(), 1, Value(qint64(r)));
                for (size_t c = 0; c < m_fields.size(); ++c)
                    bindValue(h, ins.get(), int(c) + 2, m_rows[r][c], m_fields[c].type);
                while (ins.step()) {
                }
            }
            execPlain(h, "COMMIT");
        } catch (...) {
            // The table was created before BEGIN, so the rollback only empties it. dropFilterTable
            // then removes it and clears the name, and a later call starts afresh instead of
            // searching an empty table.
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            dropFilterTable();
            throw;
        }
    }
    const QString table = m_filterTable;
    // The order by row index is what lets FindFirst take the front of the result as the first
    // match.
    Statement sel(h, QStringLiteral("SELECT \"__i\" FROM %1 WHERE (%2) ORDER BY \"__i\"").arg(table, condition));
    sel.bindAll(params);
    while (sel.step())
        result.push_back(sqlite3_column_int(sel.get(), 0));
    return result;
}

// Makes a second recordset from the copied rows that pass the filter, without asking the database
// again, so changes made there since are not included. The new one has no filter itself, and edits
// through it do not reach the rows held here.
std::unique_ptr<Recordset> Recordset::OpenRecordset(RecordsetKind kind) const
{
    if (m_closed)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("Operation is not allowed on a closed recordset"));
    std::unique_ptr<Recordset> rs(new Recordset);
    rs->m_db = m_db;
    rs->m_fields = m_fields;
    rs->m_index = m_index;
    // Stays updatable only if this one is and the caller asks for Dynaset or Table. The result is
    // then a Dynaset, since it may hold just part of the table.
    const bool keepUpdatable = updatable() && (kind == RecordsetKind::Dynaset || kind == RecordsetKind::Table);
    rs->m_kind = keepUpdatable ? RecordsetKind::Dynaset
                               : (kind == RecordsetKind::ForwardOnly ? RecordsetKind::ForwardOnly : RecordsetKind::Snapshot);
    rs->m_table = m_table;
    for (int i : matchingRows(m_filter, m_filterParams)) {
        rs->m_rows.push_back(m_rows[size_t(i)]);
        // A snapshot from an ordinary query has no rowids; where there are some they are copied in
        // step with the rows.
        if (!m_rowids.empty())
            rs->m_rowids.push_back(m_rowids[size_t(i)]);
    }
    return rs;
}

// Searches all rows from the first, whatever the position or the filter set. Without a match the
// position stays where it was, so callers must check for no match before reading.
void Recordset::FindFirst(const QString &condition, const Params &params)
{
    const auto rows = matchingRows(condition, params);
    m_noMatch = rows.empty();
    if (!m_noMatch)
        m_pos = rows.front();
}

// Releases this recordset's share of the database, which closes the connection if nobody else
// holds it.
void Recordset::Close()
{
    dropFilterTable();
    m_closed = true;
    m_rows.clear();
    m_rowids.clear();
    m_db.reset();
}

// ---------------------------------------------------------------- Engine

namespace Engine {

bool isSqliteFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The length is given because the signature ends in a zero byte that belongs to it. A file
    // shorter than 16 bytes gives false, and so does an empty one, although OpenDatabase accepts
    // it.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

void CompactDatabase(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target))
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("Database '%1' already exists.").arg(target));
    // A workspace of its own gives a fresh connection without an open transaction, inside which
    // VACUUM would fail.
    Workspace ws;
    auto db = ws.OpenDatabase(source);
    // The copy is private from its first byte.
    const mode_t old = ::umask(077);
    // The mask applies to the whole process, so it is put back on success and on failure. With
    // 077, the 0644 SQLite uses for new files becomes 0600.
    try {
        db->Execute(QStringLiteral("VACUUM INTO ?1"), {QFileInfo(target).absoluteFilePath()});
    } catch (...) {
        ::umask(old);
        throw;
    }
    ::umask(old);
    db->Close();
}

// A file that passes the integrity check is only compacted in place. Otherwise its readable
// content is dumped as SQL, loaded into a new file beside it, and that file takes the old one's
// place at the end, so a failure before then leaves the original as it was.
void RepairDatabase(const QString &path)
{
    {
        Workspace ws;
        std::shared_ptr<Database> db;
        bool healthy = false;
        try {
            db = ws.OpenDatabase(path);
            // Any error while opening or checking counts as damage and leads to the rebuild. The
            // block around this closes the connection before the tool reads the file.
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
    // Waits up to 120000 ms, two minutes. A tool that does not start or finish in time is treated
    // like one that reports failure.
    if (!dump.waitForFinished(120000) || dump.exitCode() != 0)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("The database '%1' could not be read for repair.").arg(path));
    const QByteArray sql = dump.readAllStandardOutput();
    const QString rebuilt = path + QStringLiteral(".repair");
    // Removes what an earlier attempt may have left, since CreateDatabase refuses a file that
    // exists.
    QFile::remove(rebuilt);
    {
        Workspace ws;
        auto out = ws.CreateDatabase(rebuilt);
        char *err = nullptr;
        // The dump is a script of many statements, which sqlite3_exec runs in turn, whereas a
        // Statement holds one.
        const int rc = sqlite3_exec(out->handle(), sql.constData(), nullptr, nullptr, &err);
        sqlite3_free(err);
        // Closed before the result is examined, so the file is complete and unused when it is
        // removed or renamed.
        out->Close();
        if (rc != SQLITE_OK) {
            QFile::remove(rebuilt);
            raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("The database '%1' could not be rebuilt.").arg(path));
        }
    }
    // The new file has the old path plus ".repair", so both lie in the same directory and rename
    // replaces the old one in a single step. If that fails, the rebuilt file stays beside the
    // original.
    if (::rename(QFile::encodeName(rebuilt).constData(), QFile::encodeName(path).constData()) != 0)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("The repaired database could not replace '%1'.").arg(path));
}

} // namespace Engine

} // namespace db
