// The map between the engine's field types and SQLite's declared column types.

#include "core/db/Engine.h"

namespace db {

// Long and AutoNumber both give INTEGER, so fieldTypeFromDecl reads an AutoNumber column back as
// Long. For AutoNumber the word must be exactly INTEGER, or SQLite rejects the AUTOINCREMENT that
// columnSql adds.
QString fieldTypeSql(FieldType t)
{
    switch (t) {
    case FieldType::Text:
        return QStringLiteral("TEXT");
    case FieldType::Long:
        return QStringLiteral("INTEGER");
    case FieldType::Integer:
        return QStringLiteral("SMALLINT");
    case FieldType::YesNo:
        return QStringLiteral("BOOLEAN");
    case FieldType::DateTime:
        return QStringLiteral("DATETIME");
    case FieldType::Currency:
        return QStringLiteral("CURRENCY");
    case FieldType::AutoNumber:
        return QStringLiteral("INTEGER");
    case FieldType::Unknown:
        break;
    }
    return {};
}

// Compares without regard to case or outer spaces. The size is reset first, so it is 0 for types
// without one.
FieldType fieldTypeFromDecl(const QString &decl, int *size)
{
    const QString d = decl.trimmed().toUpper();
    if (size)
        *size = 0;
    if (d.startsWith(QLatin1String("TEXT")) || d.startsWith(QLatin1String("VARCHAR"))
        || d.startsWith(QLatin1String("CHAR"))) {
        const int open = d.indexOf(QLatin1Char('('));
        const int close = d.indexOf(QLatin1Char(')'));
        // For "TEXT(50)" open is 4 and close is 7, so two characters from position 5 give 50. A
        // length that is not a number gives 0.
        if (size && open > 0 && close > open)
            *size = d.mid(open + 1, close - open - 1).trimmed().toInt();
        return FieldType::Text;
    }
    if (d == QLatin1String("SMALLINT"))
        return FieldType::Integer;
    if (d == QLatin1String("BOOLEAN") || d == QLatin1String("YESNO") || d == QLatin1String("BIT"))
        return FieldType::YesNo;
    if (d == QLatin1String("DATETIME") || d == QLatin1String("DATE"))
        return FieldType::DateTime;
    if (d == QLatin1String("CURRENCY") || d == QLatin1String("MONEY"))
        return FieldType::Currency;
    // This broad match must come after SMALLINT, which also contains INT and would otherwise turn
    // into Long.
    if (d.contains(QLatin1String("INT")) || d == QLatin1String("LONG"))
        return FieldType::Long;
    return FieldType::Unknown;
}

} // namespace db
