#pragma once

// The bound data control of the editing windows: a database path and a record source
// (one table and the condition that picks its rows); Refresh opens its recordset, whose
// current row the bound controls show and edit.

#include "core/db/Engine.h"

namespace db {

class DataControl
{
public:
    explicit DataControl(Workspace &workspace) : m_workspace(workspace) {}

    void setDatabaseName(const QString &path) { m_path = path; }
    void setRecordSource(const QString &table, const QString &where = {}, const Params &params = {},
                         const QString &orderBy = {});

    // Opens (again) the database and the recordset; the first row is current.
    void Refresh();
    Recordset &recordset();

    // The current row's value of a column; empty without a current row.
    Value value(const QString &column) const;
    // Writes the given columns into the current row (or a new row when there is none).
    void write(const QList<QPair<QString, Value>> &values);

private:
    Workspace &m_workspace;
    QString m_path;
    QString m_table;
    QString m_where;
    Params m_params;
    QString m_orderBy;
    std::shared_ptr<Database> m_db;
    std::unique_ptr<Recordset> m_rs;
};

} // namespace db
