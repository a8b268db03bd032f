// Table definitions and the CREATE TABLE text they make.

#include "core/db/Statement.h"

namespace db {

using namespace detail;

// Returns the stored field itself, so the caller can go on to set required, unique or a foreign
// key on it. The reference holds until the next CreateField, since appending may move the list's
// storage.
Field &TableDef::CreateField(const QString &name, FieldType type, int size)
{
    Field f;
    f.name = name;
    f.type = type;
    f.size = size;
    // A yes/no column gets NOT NULL DEFAULT 0, so a row inserted without it reads as no instead of
    // NULL.
    if (type == FieldType::YesNo) {
        f.required = true;
        f.defaultValue = QStringLiteral("0");
    }
    m_fields.append(f);
    return m_fields.last();
}

Index &TableDef::CreateIndex(const QString &name, const QString &field, bool unique)
{
    return CreateIndex(name, QStringList{field}, unique);
}

Index &TableDef::CreateIndex(const QString &name, const QStringList &fields, bool unique)
{
    m_indexes.append({name, fields, unique});
    return m_indexes.last();
}

const Field *TableDef::findField(const QString &name) const
{
    for (const Field &f : m_fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// The named constraints are whole sentences because SQLite puts a failed CHECK's name in its error
// message.
QString TableDef::columnSql(const Field &f)
{
    const QString q = quoteIdent(f.name);
    QString s = q + QLatin1Char(' ');
    if (f.type == FieldType::Text && f.size > 0)
        s += QStringLiteral("TEXT(%1)").arg(f.size);
    else
        s += fieldTypeSql(f.type);
    // SQLite takes AUTOINCREMENT only on an INTEGER PRIMARY KEY. The early return leaves out any
    // other property set on the field.
    if (f.type == FieldType::AutoNumber)
        return s + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (f.required)
        s += QStringLiteral(" NOT NULL");
    if (f.unique)
        s += QStringLiteral(" UNIQUE");
    // The default goes in unquoted, so a text default must bring its own SQL quotes.
    if (!f.defaultValue.isEmpty())
        s += QStringLiteral(" DEFAULT ") + f.defaultValue;
    if (f.type == FieldType::Text) {
        s += QStringLiteral(" COLLATE NOCASE");
        // SQLite does not enforce the length in TEXT(n), so the CHECK does. NULL passes it, as it
        // passes the two checks below; only NOT NULL keeps it out.
        if (f.size > 0)
            s += QStringLiteral(" CONSTRAINT %1 CHECK(length(%2) <= %3)")
                     .arg(quoteIdent(QStringLiteral("%1 holds at most %2 characters").arg(f.name).arg(f.size)), q)
                     .arg(f.size);
        if (!f.allowZeroLength)
            s += QStringLiteral(" CONSTRAINT %1 CHECK(%2 <> '')")
                     .arg(quoteIdent(QStringLiteral("%1 must not be empty").arg(f.name)), q);
    }
    // SQLite would store a larger number in a SMALLINT column; this keeps values within what
    // Value::toShort can return.
    if (f.type == FieldType::Integer)
        s += QStringLiteral(" CONSTRAINT %1 CHECK(%2 BETWEEN -32768 AND 32767)")
                 .arg(quoteIdent(QStringLiteral("%1 holds whole numbers from -32768 to 32767").arg(f.name)), q);
    if (!f.referencesTable.isEmpty())
        s += QStringLiteral(" REFERENCES %1(%2) ON DELETE CASCADE")
                 .arg(quoteIdent(f.referencesTable), quoteIdent(f.referencesColumn));
    return s;
}

QString TableDef::indexSql(const QString &table, const Index &ix, bool ifNotExists)
{
    QStringList cols;
    for (const QString &f : ix.fields)
        cols << quoteIdent(f);
    return QStringLiteral("CREATE %1INDEX %2%3 ON %4(%5)")
        .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(),
             ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), quoteIdent(ix.name), quoteIdent(table),
             cols.join(QStringLiteral(", ")));
}

// Covers the columns alone; each index needs its own statement from indexSql.
QString TableDef::createSql() const
{
    QStringList cols;
    for (const Field &f : m_fields)
        cols << columnSql(f);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(m_name), cols.join(QStringLiteral(", ")));
}

} // namespace db
