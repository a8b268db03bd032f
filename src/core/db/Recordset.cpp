// Recordsets: navigation, field access and editing of the copied rows.

#include "core/db/Statement.h"

#include <algorithm>

namespace db {

using namespace detail;

// Keeps a query's rows as copies in memory with one current position, and writes changes to the
// base table by rowid. m_pos indexes m_rows, and m_rowids, when filled, runs parallel to it, so
// both must grow and shrink together. An edit starts with AddNew or Edit, gathers values in
// m_buffer while m_dirty marks the columns set, and ends in Update or CancelUpdate; while it is
// open, field reads come from the buffer. Update and Delete also drop the filter table, because
// its copy of the rows is then stale.
Recordset::~Recordset()
{
    // The filter engine's connection is shared and outlives this object, so its temporary tables
    // would pile up there if they were not dropped here.
    dropFilterTable();
}

Value Recordset::fieldAt(int column) const
{
    if (column < 0 || column >= int(m_fields.size()))
        raiseOwn(ErrorNumber::ItemNotFound, QStringLiteral("Item not found in this collection."));
    // During an edit the pending values are read, so after AddNew a column not yet set reads as
    // null, and no current row is needed.
    if (m_editMode != EditMode::None)
        return m_buffer[size_t(column)];
    checkCurrent();
    return m_rows[size_t(m_pos)][size_t(column)];
}

// The order of the tests decides which error the caller sees. Close empties m_rows, so a closed
// recordset tested later would report a missing row instead.
void Recordset::checkCurrent() const
{
    if (m_closed)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("Operation is not allowed on a closed recordset"));
    // Must come before the position test: after Delete, m_pos may already index the following row,
    // whose values would otherwise be returned as those of the deleted one.
    if (m_currentDeleted)
        raiseOwn(ErrorNumber::RecordDeleted, QStringLiteral("Record is deleted."));
    if (m_pos < 0 || m_pos >= int(m_rows.size()))
        raiseOwn(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
}

void Recordset::checkUpdatable() const
{
    if (!updatable())
        raiseOwn(ErrorNumber::NotUpdatable, QStringLiteral("Database or object is read-only."));
    // Close releases m_db but leaves m_kind alone, so a closed table or dynaset passes the first
    // test and is stopped here.
    if (!m_db || !m_db->isOpen())
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("The database is closed"));
}

void Recordset::MoveFirst()
{
    leaveDeleted();
    m_pos = 0;
}

// With rows A, B, C and B deleted at position 1, C now sits at position 1, so clearing the flag is
// the whole move. Otherwise a step from the last row is allowed and lands on m_rows.size(), which
// is EOF; one more call raises.
void Recordset::MoveNext()
{
    // The row that followed a deleted row has taken its place already.
    if (m_currentDeleted) {
        leaveDeleted();
        return;
    }
    if (m_pos >= int(m_rows.size()))
        raiseOwn(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
    ++m_pos;
}

void Recordset::MoveLast()
{
    leaveDeleted();
    // Without rows the position becomes 0, which equals the row count and so reads as EOF.
    m_pos = m_rows.empty() ? 0 : int(m_rows.size()) - 1;
}

int Recordset::columnIndex(const QString &name) const
{
    // The keys of m_index are lower-cased, so the name has to be lowered before the lookup.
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

// Needs no current row, so it also works on an empty recordset. Nothing reaches the table or
// m_rows until Update.
void Recordset::AddNew()
{
    checkUpdatable();
    m_editMode = EditMode::AddNew;
    m_buffer.assign(m_fields.size(), Value());
    m_dirty.assign(m_fields.size(), false);
}

void Recordset::Edit()
{
    checkUpdatable();
    checkCurrent();
    m_editMode = EditMode::Edit;
    // Works on a copy of the row, so CancelUpdate only has to discard the buffer and m_rows stays
    // as it was.
    m_buffer = m_rows[size_t(m_pos)];
    m_dirty.assign(m_fields.size(), false);
}

void Recordset::setField(const QString &name, const Value &value)
{
    setFieldAt(columnIndex(name), value);
}

void Recordset::setFieldAt(int column, const Value &value)
{
    if (m_editMode == EditMode::None)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (column < 0 || column >= int(m_fields.size()))
        raiseOwn(ErrorNumber::ItemNotFound, QStringLiteral("Item not found in this collection."));
    m_buffer[size_t(column)] = value;
    // Marks the column even when the value equals the old one; Update writes marked columns only.
    m_dirty[size_t(column)] = true;
}

// Checks a value against the declared limits of Text, Integer and Long fields; other types and
// nulls pass. For an Integer field the bounds are -32768 and 32767, so 40000 raises Overflow,
// whether given as a number or as the text "40000".
void Recordset::checkStorable(const FieldInfo &field, const Value &value)
{
    if (value.isNull())
        return;
    if (field.type == FieldType::Text && field.size > 0) {
        // Characters, as the column's CHECK counts them: code points, not UTF-16 units.
        const int len = int(value.toText().toUcs4().size());
        if (len > field.size)
            raiseOwn(ErrorNumber::FieldTooLong, QStringLiteral("The field '%1' holds at most %2 characters (%3 given).")
                                                    .arg(field.name)
                                                    .arg(field.size)
                                                    .arg(len));
        return;
    }
    qint64 low = 0;
    qint64 high = 0;
    if (field.type == FieldType::Integer) {
        low = -32768;
        high = 32767;
    } else if (field.type == FieldType::Long) {
        low = -2147483647LL - 1;
        high = 2147483647;
    } else {
        return;
    }
    bool inRange = false;
    if (value.isInteger() || value.isBool()) {
        const qint64 n = value.toInt64();
        inRange = n >= low && n <= high;
    } else if (value.isReal()) {
        const double d = value.toDouble();
        // A NaN fails both comparisons and is therefore refused as out of range.
        inRange = d >= double(low) && d <= double(high);
    } else if (value.isText()) {
        bool ok = false;
        const qint64 n = value.toText().trimmed().toLongLong(&ok);
        inRange = !ok || (n >= low && n <= high); // not a number: the conversion reports it
    } else {
        inRange = true;
    }
    if (!inRange)
        raiseOwn(ErrorNumber::Overflow, QStringLiteral("The field '%1' holds whole numbers from %2 to %3 (%4 given).")
                                            .arg(field.name)
                                            .arg(low)
                                            .arg(high)
                                            .arg(value.toText()));
}

// Reads the stored row again, so that the copy shows what the engine made of it, such as column
// defaults and assigned keys. Columns are matched by name, not position; one that the base table
// lacks stays null, and so does the whole row if the rowid is no longer found.
Recordset::Row Recordset::readBack(qint64 rowid) const
{
    auto fresh = m_db->OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?1").arg(quoteIdent(m_table)),
                                     {rowid});
    Row row(m_fields.size());
    if (fresh->atEOF())
        return row;
    for (size_t c = 0; c < m_fields.size(); ++c)
        if (fresh->hasField(m_fields[c].name))
            row[c] = fresh->field(m_fields[c].name);
    return row;
}

// Writes the marked columns, reads the row back and only then ends the edit. If a check or the
// statement raises, the edit mode and buffer are still there, so the caller can correct a value
// and call Update again, or cancel.
void Recordset::Update()
{
    if (m_editMode == EditMode::None)
        raiseOwn(ErrorNumber::InvalidUse, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    checkUpdatable();
    // Sizes and ranges are checked before anything is written, so the message can name
    // the field: what goes in can always be read back.
    for (size_t c = 0; c < m_fields.size(); ++c) {
        if (m_dirty[c])
            checkStorable(m_fields[c], m_buffer[c]);
    }
    QStringList cols;
    Params values;
    std::vector<FieldType> types;
    for (size_t c = 0; c < m_fields.size(); ++c) {
        // Columns left alone stay out of the statement, so an insert gives them the table's
        // defaults rather than an explicit null.
        if (!m_dirty[c])
            continue;
        cols << quoteIdent(m_fields[c].name);
        values << m_buffer[c];
        // The three lists stay parallel: entry i of cols, values and types belongs to parameter i
        // + 1.
        types.push_back(m_fields[c].type);
    }
    sqlite3 *h = m_db->handle();
    qint64 rowid = 0;
    if (m_editMode == EditMode::AddNew) {
        QString sql;
        if (cols.isEmpty()) {
            // SQLite accepts no empty column list, so a new row without any value set needs this
            // form.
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
        // Must be read before another insert runs on this connection, which would replace it.
        rowid = sqlite3_last_insert_rowid(h);
        m_rows.push_back(readBack(rowid));
        m_rowids.push_back(rowid);
        // The position is not moved to the new row; LastModified gives the bookmark with which
        // setBookmark can reach it.
        m_lastModified = rowid;
    } else {
        rowid = m_rowids.at(size_t(m_pos));
        if (!cols.isEmpty()) {
            QStringList sets;
            for (int i = 0; i < cols.size(); ++i)
                sets << QStringLiteral("%1 = ?%2").arg(cols.at(i)).arg(i + 1);
            Statement st(h, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                                .arg(quoteIdent(m_table), sets.join(QStringLiteral(", ")))
                                .arg(cols.size() + 1));
            for (int i = 0; i < values.size(); ++i)
                bindValue(h, st.get(), i + 1, values.at(i), types[size_t(i)]);
            // The rowid takes the number after the column values: with two columns set, they are
            // ?1 and ?2 and the rowid is ?3.
            bindValue(h, st.get(), int(cols.size()) + 1, Value(rowid));
            while (st.step()) {
            }
            // SQLite counts a matched row even if its values stay the same, so zero means that the
            // row has gone from the table.
            if (sqlite3_changes(h) == 0)
                raiseOwn(ErrorNumber::RecordDeleted, QStringLiteral("Record is deleted."));
        }
        m_rows[size_t(m_pos)] = readBack(rowid);
        m_lastModified = rowid;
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

Bookmark Recordset::LastModified() const
{
    if (!m_lastModified)
        raiseOwn(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
    return *m_lastModified;
}

Bookmark Recordset::bookmark() const
{
    if (m_closed || m_currentDeleted || m_pos < 0 || m_pos >= int(m_rows.size()))
        return kNoBookmark;
    // A read-only copy has no rowids, and since its rows are never removed singly, the position
    // identifies a row well enough.
    return m_rowids.empty() ? Bookmark(m_pos) : m_rowids[size_t(m_pos)];
}

// Looks the target up before touching any state, so a refused bookmark leaves the position and the
// deleted mark as they were. The rowid search is linear.
void Recordset::setBookmark(Bookmark b)
{
    int pos = -1;
    if (m_rowids.empty()) {
        if (b >= 0 && b < Bookmark(m_rows.size()))
            pos = int(b);
    } else {
        const auto it = std::find(m_rowids.begin(), m_rowids.end(), b);
        if (it != m_rowids.end())
            pos = int(it - m_rowids.begin());
    }
    if (pos < 0)
        raiseOwn(ErrorNumber::NoCurrentRecord, QStringLiteral("Not a valid bookmark."));
    leaveDeleted();
    m_pos = pos;
}

void Recordset::Delete()
{
    checkUpdatable();
    checkCurrent();
    Statement st(m_db->handle(), QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoteIdent(m_table)));
    const qint64 rowid = m_rowids.at(size_t(m_pos));
    st.bindAll({rowid});
    while (st.step()) {
    }
    // Tested before the copies are erased, so a row already gone from the table raises while
    // m_rows and m_rowids are unchanged.
    if (sqlite3_changes(m_db->handle()) == 0)
        raiseOwn(ErrorNumber::RecordDeleted, QStringLiteral("Record is deleted."));
    m_rows.erase(m_rows.begin() + m_pos);
    m_rowids.erase(m_rowids.begin() + m_pos);
    // The bookmark of a deleted row would no longer be found, so LastModified raises from here on.
    if (m_lastModified == rowid)
        m_lastModified.reset();
    // m_pos stays put and now indexes the following row, or EOF after the last one; the flag keeps
    // that row from being read before a move.
    m_currentDeleted = true;
    dropFilterTable();
}

void Recordset::Close()
{
    dropFilterTable();
    m_closed = true;
    m_rows.clear();
    m_rowids.clear();
    m_db.reset();
}

} // namespace db
