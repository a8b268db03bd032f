#pragma once

// Shared pieces of the engine layer's units: the prepared statement, value binding and
// reading, error raising and the in-memory engine filters run on. Not for use outside
// src/core/db.

#include "core/db/Engine.h"

#include <sqlite3.h>

namespace db::detail {

// The alias under which an updatable recordset's query yields each row's rowid.
inline constexpr const char *kRowidAlias = "__corvane_rowid";

QString quoteIdent(const QString &name);

[[noreturn]] void raiseOn(sqlite3 *h, int rc);
[[noreturn]] void raiseOwn(int number, const QString &description);

// Binds one value; the column's type, when known, decides how text and numbers are stored.
void bindValue(sqlite3 *h, sqlite3_stmt *st, int index, const Value &v, FieldType column = FieldType::Unknown);
// Reads one column of the current row as the column's type.
Value readColumn(sqlite3_stmt *st, int col, FieldType type);

// Raises unless a raw condition or order text is one balanced piece of SQL: every
// parenthesis it closes it opened, and no statement end or comment outside quotes.
// what names the text in the message ("condition", "filter", "order").
void checkCondition(const QString &text, const char *what);

// Runs SQL text without parameters (schema and transaction commands).
void execPlain(sqlite3 *h, const char *sql);

// The functions conditions may call (HasPiece), on every connection.
void registerFunctions(sqlite3 *h);
// The in-memory connection on which filters and searches over copied rows run.
sqlite3 *filterEngine();

// A prepared statement that is always finalised.
class Statement
{
public:
    Statement(sqlite3 *h, const QString &sql);
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bindAll(const Params &params);
    // True while a row is ready; false when done; raises on failure.
    bool step();
    sqlite3_stmt *get() const { return m_st; }

private:
    sqlite3 *m_h;
    sqlite3_stmt *m_st = nullptr;
};

} // namespace db::detail
