// The filter engine: conditions over a recordset's copied rows run on an in-memory
// SQLite connection, so they behave exactly as they would in a query.

#include "core/db/Statement.h"

namespace db {

namespace detail {

namespace {

// The comma-piece match: true when one of the comma-separated, trimmed pieces of the
// first argument equals the second without regard to case.
void hasPieceFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *list = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const auto *piece = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    if (!list || !piece) {
        sqlite3_result_int(ctx, 0);
        return;
    }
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

} // namespace

void registerFunctions(sqlite3 *h)
{
    sqlite3_create_function_v2(h, "HasPiece", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, hasPieceFunction, nullptr,
                               nullptr, nullptr);
}

// The in-memory connection on which filters and searches over copied rows run.
sqlite3 *filterEngine()
{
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

} // namespace detail

using namespace detail;

namespace {

// Collects, while a statement is prepared, the columns of one table that it reads.
class ColumnsRead
{
public:
    ColumnsRead(sqlite3 *h, const QString &table) : m_h(h), m_table(table.toUtf8())
    {
        sqlite3_set_authorizer(m_h, &ColumnsRead::authorize, this);
    }
    ~ColumnsRead() { sqlite3_set_authorizer(m_h, nullptr, nullptr); }
    ColumnsRead(const ColumnsRead &) = delete;
    ColumnsRead &operator=(const ColumnsRead &) = delete;

    const QStringList &columns() const { return m_columns; }

private:
    static int authorize(void *self, int action, const char *table, const char *column, const char *, const char *)
    {
        auto *me = static_cast<ColumnsRead *>(self);
        if (action == SQLITE_READ && table && column && sqlite3_stricmp(table, me->m_table.constData()) == 0)
            me->m_columns << QString::fromUtf8(column).toLower();
        return SQLITE_OK;
    }

    sqlite3 *m_h;
    QByteArray m_table;
    QStringList m_columns;
};

} // namespace

void Recordset::dropFilterTable() const
{
    m_filterFilled.clear();
    if (m_filterTable.isEmpty())
        return;
    sqlite3_exec(filterEngine(),
                 QStringLiteral("DROP TABLE IF EXISTS temp.%1; DROP TABLE IF EXISTS temp.%1_columns")
                     .arg(m_filterTable)
                     .toUtf8()
                     .constData(),
                 nullptr, nullptr, nullptr);
    m_filterTable.clear();
}

void Recordset::setFilter(const QString &condition, const Params &params)
{
    checkCondition(condition, "filter");
    m_filter = condition;
    m_filterParams = params;
}

QString Recordset::filterColumnSql(size_t column) const
{
    // Typed like the original column, so that a condition behaves exactly as it would
    // in a query.
    const FieldInfo &field = m_fields[column];
    FieldType type = field.type == FieldType::Unknown ? FieldType::Text : field.type;
    type = type == FieldType::AutoNumber ? FieldType::Long : type;
    QString col = quoteIdent(field.name) + QLatin1Char(' ') + fieldTypeSql(type);
    if (type == FieldType::Text)
        col += QStringLiteral(" COLLATE NOCASE");
    return col;
}

void Recordset::createFilterTable() const
{
    // An empty table with every column, on which conditions are prepared to learn which
    // columns they read; the rows go into a table of just those (fillFilterTable).
    static int serial = 0;
    const QString name = QStringLiteral("rs%1").arg(++serial);
    QStringList cols{QStringLiteral("\"__i\" INTEGER")};
    for (size_t c = 0; c < m_fields.size(); ++c)
        cols << filterColumnSql(c);
    execPlain(filterEngine(), QStringLiteral("CREATE TEMP TABLE %1_columns (%2)")
                                  .arg(name, cols.join(QStringLiteral(", ")))
                                  .toUtf8()
                                  .constData());
    m_filterTable = name;
    m_filterFilled.clear();
}

void Recordset::fillFilterTable(const std::vector<bool> &wanted) const
{
    // The table is made anew with every column filled so far and the wanted ones: one
    // prepared insert, one transaction.
    sqlite3 *h = filterEngine();
    const bool hadRows = !m_filterFilled.empty();
    std::vector<size_t> columns;
    QStringList cols{QStringLiteral("\"__i\" INTEGER")};
    QStringList marks{QStringLiteral("?1")};
    for (size_t c = 0; c < m_fields.size(); ++c) {
        if (!wanted[c] && !(hadRows && m_filterFilled[c]))
            continue;
        columns.push_back(c);
        cols << filterColumnSql(c);
        marks << QStringLiteral("?%1").arg(columns.size() + 1);
    }
    m_filterFilled.assign(m_fields.size(), false);
    execPlain(h, "BEGIN");
    try {
        execPlain(h, QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(m_filterTable).toUtf8().constData());
        execPlain(h, QStringLiteral("CREATE TEMP TABLE %1 (%2)")
                         .arg(m_filterTable, cols.join(QStringLiteral(", ")))
                         .toUtf8()
                         .constData());
        Statement ins(
            h, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(m_filterTable, marks.join(QStringLiteral(", "))));
        for (size_t r = 0; r < m_rows.size(); ++r) {
            sqlite3_reset(ins.get());
            bindValue(h, ins.get(), 1, Value(qint64(r)));
            for (size_t k = 0; k < columns.size(); ++k)
                bindValue(h, ins.get(), int(k) + 2, m_rows[r][columns[k]], m_fields[columns[k]].type);
            while (ins.step()) {
            }
        }
        execPlain(h, "COMMIT");
    } catch (...) {
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        dropFilterTable();
        throw;
    }
    for (size_t c : columns)
        m_filterFilled[c] = true;
}

std::vector<int> Recordset::matchingRows(const QString &condition, const Params &params) const
{
    std::vector<int> result;
    if (condition.trimmed().isEmpty()) {
        for (int i = 0; i < int(m_rows.size()); ++i)
            result.push_back(i);
        return result;
    }
    checkCondition(condition, "condition");
    // The copied rows go into a temporary table of the in-memory engine. The table is
    // kept until the rows change, and it holds only the columns that conditions have
    // read, so a filter on one column never copies the whole library's texts.
    sqlite3 *h = filterEngine();
    if (m_filterTable.isEmpty())
        createFilterTable();
    const QString select = QStringLiteral("SELECT \"__i\" FROM %1 WHERE (%2) ORDER BY \"__i\"");
    std::vector<bool> wanted(m_fields.size(), false);
    bool missing = false;
    {
        const QString columnsTable = m_filterTable + QStringLiteral("_columns");
        ColumnsRead read(h, columnsTable);
        Statement probe(h, select.arg(columnsTable, condition));
        for (const QString &name : read.columns()) {
            const int c = m_index.value(name, -1);
            if (c >= 0 && (m_filterFilled.empty() || !m_filterFilled[size_t(c)]))
                missing = wanted[size_t(c)] = true;
        }
    }
    if (missing || m_filterFilled.empty())
        fillFilterTable(wanted);
    Statement sel(h, select.arg(m_filterTable, condition));
    sel.bindAll(params);
    while (sel.step())
        result.push_back(sqlite3_column_int(sel.get(), 0));
    return result;
}

std::unique_ptr<Recordset> Recordset::OpenRecordset(RecordsetKind kind) const
{
    if (m_closed)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("Operation is not allowed on a closed recordset"));
    std::unique_ptr<Recordset> rs(new Recordset);
    rs->m_db = m_db;
    rs->m_fields = m_fields;
    rs->m_index = m_index;
    const bool keepUpdatable = updatable() && (kind == RecordsetKind::Dynaset || kind == RecordsetKind::Table);
    rs->m_kind = keepUpdatable
                     ? RecordsetKind::Dynaset
                     : (kind == RecordsetKind::ForwardOnly ? RecordsetKind::ForwardOnly : RecordsetKind::Snapshot);
    rs->m_table = m_table;
    for (int i : matchingRows(m_filter, m_filterParams)) {
        rs->m_rows.push_back(m_rows[size_t(i)]);
        if (!m_rowids.empty())
            rs->m_rowids.push_back(m_rowids[size_t(i)]);
    }
    return rs;
}

void Recordset::FindFirst(const QString &condition, const Params &params)
{
    const auto rows = matchingRows(condition, params);
    m_noMatch = rows.empty();
    if (!m_noMatch) {
        leaveDeleted();
        m_pos = rows.front();
    }
}

} // namespace db
