#pragma once

// A recordset: the rows of a query copied into memory when it opens, or one base
// table's rows chosen by a condition, updatable. Field names match without regard to case.

#include "core/db/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace db {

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

} // namespace db
