// Statements, value binding and reading, and the engine's errors.

#include "core/db/Statement.h"

namespace db::detail {

// Wraps SQLite's C interface for the rest of the layer: text becomes a prepared statement, values
// are bound and read by column type, and failures become Error exceptions. A Statement is prepared
// in its constructor, bound, then stepped until step returns false. bindValue and readColumn are
// counterparts and must agree on the stored forms, such as money as a whole number of
// ten-thousandths. Text that cannot be bound is handled separately: names are quoted by
// quoteIdent, and raw conditions are examined by checkCondition.
QString quoteIdent(const QString &name)
{
    QString n = name;
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Takes code and message from the connection's last failure, so it must be called before anything
// else runs on h. Without a connection, rc alone supplies both.
[[noreturn]] void raiseOn(sqlite3 *h, int rc)
{
    const int code = h ? sqlite3_extended_errcode(h) : rc;
    const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw Error(code, msg);
}

[[noreturn]] void raiseOwn(int number, const QString &description)
{
    throw Error(number, description);
}

// The order of the branches matters: the column's type is asked before the value's own kind, so
// the text "12.5" for a Currency column goes through toCurrency and is stored as 125000. Parameter
// numbers start at 1.
void bindValue(sqlite3 *h, sqlite3_stmt *st, int index, const Value &v, FieldType column)
{
    int rc = SQLITE_OK;
    if (v.isNull()) {
        rc = sqlite3_bind_null(st, index);
    } else if (column == FieldType::Currency || v.isCurrency()) {
        rc = sqlite3_bind_int64(st, index, v.toCurrency().tenThousandths());
    } else if (column == FieldType::YesNo || v.isBool()) {
        rc = sqlite3_bind_int(st, index, v.toBool() ? 1 : 0);
    } else if (v.isDate() && !v.toDate().isValid()) {
        // A date that is no date is no value, never an empty text.
        rc = sqlite3_bind_null(st, index);
    } else if (v.isDate()) {
        const QByteArray t = dateToStorage(v.toDate()).toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because t is destroyed at the
        // end of this block, before the statement runs.
        rc = sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    } else if (v.isInteger()) {
        rc = sqlite3_bind_int64(st, index, v.toInt64());
    } else if (v.isReal()) {
        rc = sqlite3_bind_double(st, index, v.toDouble());
    } else if ((column == FieldType::Long || column == FieldType::Integer) && v.isText()) {
        rc = sqlite3_bind_int64(st, index, v.toInt64());
    } else {
        const QByteArray t = v.toText().toUtf8();
        rc = sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        raiseOn(h, rc);
}

Value readColumn(sqlite3_stmt *st, int col, FieldType type)
{
    // Asked first, because reading a value as text may convert it in place, after which the
    // reported storage type is undefined.
    const int storage = sqlite3_column_type(st, col);
    if (storage == SQLITE_NULL)
        return {};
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
        // SQLite columns may hold another storage type than declared, so a real or a text is
        // handed on as it is rather than forced to a whole number.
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
        // Text that does not parse as a date is returned unchanged, so the stored content is not
        // lost.
        return dt.isValid() ? Value(dt) : Value(t);
    }
    case FieldType::Currency:
        if (storage == SQLITE_INTEGER)
            return Value(Currency::fromTenThousandths(sqlite3_column_int64(st, col)));
        // A real is also taken as a count of ten-thousandths: 125000.0 reads as 12.5.
        if (storage == SQLITE_FLOAT)
            return Value(Currency::fromTenThousandths(qint64(sqlite3_column_double(st, col))));
        return Value(text());
    case FieldType::Unknown:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER:
        return Value(qint64(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(st, col));
    default:
        return Value(text());
    }
}

Statement::Statement(sqlite3 *h, const QString &sql) : m_h(h)
{
    const QByteArray s = sql.toUtf8();
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(h, s.constData(), int(s.size()), &m_st, &tail);
    if (rc != SQLITE_OK)
        raiseOn(h, rc);
    // Only blanks and comments may follow: a second statement would otherwise be dropped
    // without a word. Preparing the rest yields no statement exactly when that holds.
    const int rest = tail ? int(s.constData() + s.size() - tail) : 0;
    if (rest > 0) {
        sqlite3_stmt *next = nullptr;
        rc = sqlite3_prepare_v2(h, tail, rest, &next, nullptr);
        const bool more = next != nullptr;
        sqlite3_finalize(next);
        // For "SELECT 1; SELECT 2" the rest prepares to a statement and is refused; for "SELECT 1;
        // -- done" it yields none and passes. A rest that fails to prepare is refused too.
        if (rc != SQLITE_OK || more) {
            // An exception leaving the constructor means the destructor never runs, so the first
            // statement has to be finalised here.
            sqlite3_finalize(m_st);
            m_st = nullptr;
            raiseOwn(ErrorNumber::InvalidUse,
                     QStringLiteral("Only one SQL statement can be run at a time: %1").arg(sql.trimmed()));
        }
    }
}

// No column types are known here, so each value's own kind decides how it is stored. More values
// than parameters raises; parameters without a value stay NULL.
void Statement::bindAll(const Params &params)
{
    for (int i = 0; i < params.size(); ++i)
        bindValue(m_h, m_st, i + 1, params.at(i));
}

// Scans once, with quote holding the character that ends the current quoted stretch, or null
// outside one. A doubled quote, as in 'it''s', closes and reopens at once, which gives the right
// result.
void checkCondition(const QString &text, const char *what)
{
    int depth = 0;
    QChar quote;
    bool bad = false;
    for (int i = 0; i < text.size() && !bad; ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            quote = c;
        else if (c == QLatin1Char('['))
            quote = QLatin1Char(']');
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            bad = --depth < 0;
        else if (c == QLatin1Char(';') || (c == QLatin1Char('-') && next == QLatin1Char('-'))
                 || (c == QLatin1Char('/') && next == QLatin1Char('*')))
            bad = true;
    }
    if (bad || depth != 0 || !quote.isNull())
        raiseOwn(ErrorNumber::InvalidUse,
                 QStringLiteral("The %1 is not a single condition: %2").arg(QLatin1String(what), text));
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // raiseOn does not return, so no value is needed after it.
    raiseOn(m_h, rc);
}

// Unlike Statement, this runs all the statements in the text, one after another, and stops at the
// first that fails.
void execPlain(sqlite3 *h, const char *sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The message is copied before it is freed, and freed before the throw, because SQLite
        // allocated it and would not release it itself.
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        throw Error(sqlite3_extended_errcode(h), msg);
    }
}

} // namespace db::detail
