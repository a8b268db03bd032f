/*
 * Keeps a record source and, after Refresh, the recordset opened from it. A changed source takes
 * effect at the next Refresh. Before the first one, value gives an empty result, while recordset
 * and write raise an error.
 */
#include "core/db/DataControl.h"

namespace db {

void DataControl::setRecordSource(const QString &table, const QString &where, const Params &params,
                                  const QString &orderBy)
{
    m_table = table;
    m_where = where;
    m_params = params;
    m_orderBy = orderBy;
}

void DataControl::Refresh()
{
    // The old rows go first, so that a failed open leaves no recordset rather than one from the
    // former source.
    m_rs.reset();
    m_db = m_workspace.OpenDatabase(m_path);
    m_rs = m_db->OpenDynaset(m_table, m_where, m_params, m_orderBy);
}

Recordset &DataControl::recordset()
{
    if (!m_rs)
        throw Error(ErrorNumber::InvalidUse, QStringLiteral("The data control has not been refreshed"));
    return *m_rs;
}

Value DataControl::value(const QString &column) const
{
    if (!m_rs || m_rs->atEOF() || m_rs->atBOF())
        return {};
    return m_rs->field(column);
}

void DataControl::write(const QList<QPair<QString, Value>> &values)
{
    Recordset &rs = recordset();
    if (rs.atEOF())
        rs.AddNew();
    else
        rs.Edit();
    try {
        for (const auto &v : values)
            rs.setField(v.first, v.second);
        rs.Update();
    } catch (...) {
        // Ends the pending edit, so the next write does not start on top of a half-filled row.
        rs.CancelUpdate();
        throw;
    }
}

} // namespace db
