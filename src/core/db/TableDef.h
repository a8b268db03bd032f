#pragma once

// A table definition: its columns and indexes, and the SQL that creates them.

#include "core/db/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

// A column of a table definition.
struct Field
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                // Text(n)
    bool required = false;       // NOT NULL
    bool allowZeroLength = true; // text columns: empty text allowed
    QString defaultValue;        // SQL literal, empty for none
    QString referencesTable;     // a foreign key whose rows go with the referred row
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

QString fieldTypeSql(FieldType t);
FieldType fieldTypeFromDecl(const QString &decl, int *size = nullptr);

} // namespace db
