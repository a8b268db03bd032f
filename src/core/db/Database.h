#pragma once

// The database engine layer: workspaces, databases, recordsets and table definitions
// over SQLite. Every query result is copied into memory when its recordset opens, so a
// recordset is a static copy and no statement stays open. Field names match without
// regard to case. Every value is bound as a parameter.
//
// SQL texts and raw conditions (Execute, OpenRecordset, OpenDynaset's where and order,
// setFilter, FindFirst) are constant SQL written by the program: every value, and above
// all anything typed or read from a file, goes in as a bound parameter (?1, ?2, ...),
// never into the text. A condition is checked to be one balanced expression, without
// statement ends or comments, and is wrapped in parentheses, so that a text such as
// "0) OR (1" is refused instead of widening what is chosen.

#include "core/db/Error.h"
#include "core/db/Recordset.h"
#include "core/db/TableDef.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct sqlite3;

namespace db {

class Database : public std::enable_shared_from_this<Database>
{
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const { return m_path; }
    bool isOpen() const { return m_handle != nullptr; }
    bool readOnly() const { return m_readOnly; }
    // Raises, naming the file, when SQLite could open it for reading only.
    void requireWritable() const;

    // One DELETE, UPDATE, INSERT, ALTER TABLE, DROP TABLE or the like, values bound. A
    // second statement in the text raises an error (only blanks and comments may follow).
    void Execute(const QString &sql, const Params &params = {});
    // Number of rows the last Execute changed.
    int RecordsAffected() const { return m_recordsAffected; }

    // A read-only copy of a query's rows.
    std::unique_ptr<Recordset> OpenRecordset(const QString &sql, const Params &params = {},
                                             RecordsetKind kind = RecordsetKind::Snapshot);
    // An updatable recordset on one base table, its rows chosen by a condition. where and
    // orderBy are constant SQL; values go in params.
    std::unique_ptr<Recordset> OpenDynaset(const QString &table, const QString &where = {}, const Params &params = {},
                                           const QString &orderBy = {}, int limit = -1);
    // The whole of one table, updatable.
    std::unique_ptr<Recordset> OpenTable(const QString &table) { return OpenDynaset(table); }

    // A single value of a query (the first column of its first row), empty without rows.
    Value scalar(const QString &sql, const Params &params = {});

    // Table definitions.
    QStringList TableDefs();
    bool hasTable(const QString &name);
    TableDef tableDef(const QString &name);
    static TableDef CreateTableDef(const QString &name) { return TableDef(name); }
    void Append(const TableDef &def);                           // creates the table with its indexes
    void AppendField(const QString &table, const Field &field); // adds a column to a table

    // How rebuildTable runs.
    struct RebuildOptions
    {
        // Columns of the old table that the new definition lacks stay, with their declared
        // types, after the new definition's columns; otherwise they go.
        bool keepOtherColumns = false;
        // Runs inside the caller's transaction, on a connection whose foreign keys the
        // caller has turned off; the caller checks the references when its work is done.
        bool inCallersTransaction = false;
    };
    // Rebuilds a table to a new definition and keeps its rows (with their rowids, so the
    // stored order stays) and its key sequence, for schema upgrades that ALTER TABLE
    // cannot make. The table named like newDef is replaced by one created from newDef
    // (with its indexes); copy gives, for each column of the new table, the SQL
    // expression over the old table's columns that fills it (constant SQL written by the
    // program, never outside input); a new column missing from copy takes the old column
    // of its name when there is one, else its default; a required column with a default
    // takes the default where the old value is missing. Rows of other tables that refer
    // to this one stay as they are: foreign keys are off for the rebuild. On its own
    // (the default) it runs in a transaction of its own, turns foreign keys off around
    // it, and PRAGMA foreign_key_check must find nothing before it commits; it raises
    // inside a transaction, since foreign keys cannot be turned off there.
    void rebuildTable(const TableDef &newDef, const QHash<QString, QString> &copy = {});
    void rebuildTable(const TableDef &newDef, const QHash<QString, QString> &copy, const RebuildOptions &options);

    // Transactions: one store that writes several rows is one transaction.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool inTransaction() const;

    void Close();

    sqlite3 *handle() const { return m_handle; }
    [[noreturn]] void raise(int rc) const;

private:
    friend class Workspace;
    friend class Recordset;
    explicit Database(QString path) : m_path(std::move(path)) {}
    void prepareConnection();
    void followAutomaticRollback();
    std::vector<FieldInfo> tableColumns(const QString &table);

    QString m_path;
    sqlite3 *m_handle = nullptr;
    int m_recordsAffected = 0;
    int m_transactionDepth = 0;
    bool m_readOnly = false;
    QHash<QString, std::vector<FieldInfo>> m_columnsCache;
};

} // namespace db
