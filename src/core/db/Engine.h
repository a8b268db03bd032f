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

#include "core/AppError.h"
#include "core/db/Value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace db {

// A failure of the engine: SQLite's extended code and message, or the layer's own.
class Error : public AppError
{
public:
    using AppError::AppError;
};

using Params = QList<Value>;

enum class RecordsetKind { Table, Dynaset, Snapshot, ForwardOnly };

class Database;

// One column of a recordset.
struct FieldInfo
{
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0; // Text(n): n; 0 when not set
};

// A row's identity: its rowid for rows of a table, its position in a read-only copy.
using Bookmark = qint64;
// What bookmark() gives without a current row; setBookmark refuses it.
inline constexpr Bookmark kNoBookmark = -1;

class Recordset
{
public:
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    RecordsetKind kind() const { return m_kind; }
    bool updatable() const { return m_kind == RecordsetKind::Table || m_kind == RecordsetKind::Dynaset; }

    // Navigation. A recordset starts on its first row; it is at EOF when it has none.
    bool atEOF() const { return m_pos >= int(m_rows.size()); }
    bool atBOF() const { return m_pos < 0 || m_rows.empty(); }
    void MoveFirst();
    void MoveNext();
    void MoveLast();
    int RecordCount() const { return int(m_rows.size()); }

    // Field access by name, without regard to case. A missing value reads as an empty
    // Value; an unknown name or no current row raises an error.
    Value field(const QString &name) const;
    Value operator[](const QString &name) const { return field(name); }
    bool hasField(const QString &name) const;
    // Field access by position, for readers that look the columns up once.
    int fieldIndex(const QString &name) const { return columnIndex(name); }
    Value fieldAt(int column) const;
    const std::vector<FieldInfo> &fields() const { return m_fields; }

    // Editing (table and dynaset recordsets only).
    void AddNew();
    void Edit();
    void setField(const QString &name, const Value &value);
    void setFieldAt(int column, const Value &value);
    void Update();
    void CancelUpdate();
    bool editing() const { return m_editMode != EditMode::None; }

    Bookmark LastModified() const;
    // The current row's bookmark; it keeps naming that row when other rows are deleted.
    Bookmark bookmark() const;
    void setBookmark(Bookmark b);

    // Delete the current row (table and dynaset recordsets only). The deleted row stays
    // current, without values, until the next move: MoveNext goes to the row that
    // followed it, so "Delete, MoveNext" walks every row. Raises when the row was
    // already gone from the table.
    void Delete();

    // A condition without the word WHERE, in SQLite form, with its bound values. It
    // limits what OpenRecordset yields, not this recordset. Constant SQL only: values go
    // in params (see the top of this file).
    void setFilter(const QString &condition, const Params &params = {});
    QString Filter() const { return m_filter; }
    std::unique_ptr<Recordset> OpenRecordset(RecordsetKind kind = RecordsetKind::Snapshot) const;

    // Moves to the first row that meets the condition (constant SQL, values in params);
    // NoMatch tells whether none did.
    void FindFirst(const QString &condition, const Params &params = {});
    bool NoMatch() const { return m_noMatch; }

    void Close();

private:
    friend class Database;
    enum class EditMode { None, AddNew, Edit };
    using Row = std::vector<Value>;

    Recordset() = default;
    void dropFilterTable() const;
    QString filterColumnSql(size_t column) const;
    void createFilterTable() const;
    void fillFilterTable(const std::vector<bool> &wanted) const;
    int columnIndex(const QString &name) const;
    std::vector<int> matchingRows(const QString &condition, const Params &params) const;
    void checkCurrent() const;
    void checkUpdatable() const;
    void leaveDeleted() { m_currentDeleted = false; }
    Row readBack(qint64 rowid) const;
    static void checkStorable(const FieldInfo &field, const Value &value);

    std::shared_ptr<Database> m_db;
    RecordsetKind m_kind = RecordsetKind::Snapshot;
    QString m_table; // base table of an updatable recordset
    std::vector<FieldInfo> m_fields;
    QHash<QString, int> m_index; // lower-cased name -> column
    std::vector<Row> m_rows;
    std::vector<qint64> m_rowids; // rowid of each row (updatable recordsets)
    int m_pos = 0;
    QString m_filter;
    Params m_filterParams;
    bool m_noMatch = true;
    EditMode m_editMode = EditMode::None;
    Row m_buffer;
    std::vector<bool> m_dirty;
    std::optional<Bookmark> m_lastModified;
    bool m_currentDeleted = false; // the current row was deleted; the next move leaves it
    bool m_closed = false;
    // The copied rows loaded into the in-memory engine for filters and searches; kept
    // until the rows change, so repeated filters only run their condition. It holds
    // the columns conditions have read so far (m_filterFilled, empty while the table
    // holds no rows yet).
    mutable QString m_filterTable;
    mutable std::vector<bool> m_filterFilled;
};

// A column of a table definition.
struct Field
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                 // Text(n)
    bool required = false;        // NOT NULL
    bool allowZeroLength = true;  // text columns: empty text allowed
    QString defaultValue;         // SQL literal, empty for none
    QString referencesTable;      // a foreign key whose rows go with the referred row
    QString referencesColumn;
    bool unique = false;
};

struct Index
{
    QString name;
    QStringList fields; // in key order
    bool unique = false;
};

class TableDef
{
public:
    TableDef() = default;
    explicit TableDef(QString name) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }
    Field &CreateField(const QString &name, FieldType type, int size = 0);
    Index &CreateIndex(const QString &name, const QString &field, bool unique = false);
    Index &CreateIndex(const QString &name, const QStringList &fields, bool unique = false);
    const QList<Field> &fields() const { return m_fields; }
    const QList<Index> &indexes() const { return m_indexes; }
    void appendIndexField(const QString &field) { m_indexes.last().fields << field; }
    const Field *findField(const QString &name) const;

    QString createSql() const;
    static QString columnSql(const Field &f);
    static QString indexSql(const QString &table, const Index &ix, bool ifNotExists = false);

private:
    QString m_name;
    QList<Field> m_fields;
    QList<Index> m_indexes;
};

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
    void Append(const TableDef &def);                         // creates the table with its indexes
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

// A scope that commits when told to and rolls back otherwise.
class Transaction
{
public:
    explicit Transaction(Database &db) : m_db(db) { m_db.BeginTrans(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.Rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_db.CommitTrans();
        m_done = true;
    }

private:
    Database &m_db;
    bool m_done = false;
};

enum class Access { ReadWrite, ReadOnly };

// The engine's default workspace: opens databases (never creating a file).
class Workspace
{
public:
    // A read-write open refuses a file that can only be read (permissions, a read-only
    // medium) with a message naming it, before anything is read or stored.
    std::shared_ptr<Database> OpenDatabase(const QString &path, Access access = Access::ReadWrite);
    // Creates a new, empty database file (mode 0600); fails when the file exists.
    std::shared_ptr<Database> CreateDatabase(const QString &path);
    void Close();

private:
    std::vector<std::weak_ptr<Database>> m_open;
};

namespace Engine {
// Copies a database into a new, compacted file; fails when the target exists.
void CompactDatabase(const QString &source, const QString &target);
// True when the file is an SQLite database (not the same as one of ours).
bool isSqliteFile(const QString &path);
} // namespace Engine

QString fieldTypeSql(FieldType t);
FieldType fieldTypeFromDecl(const QString &decl, int *size = nullptr);

} // namespace db
