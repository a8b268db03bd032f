/*
 * Turns the choices made in three lists into conditions, and column values into list entries. The
 * choices take two separate paths: criteria and joinCriteria build the text to show, while
 * condition builds SQL with bound values. For the entries, distinctTexts first reduces the rows to
 * distinct texts, which listEntries then splits into pieces. No state is kept between calls.
 */
#include "core/model/LibraryFilter.h"

#include "core/modHelpers.h"
#include "core/model/modGlobals.h"

#include <QSet>

#include <algorithm>

namespace LibraryFilter {

namespace {
// Doubling keeps an apostrophe from ending the literal early: a'b becomes 'a''b'.
QString quoted(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

bool lessNoCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}
} // namespace

QString columnName(Column column)
{
    switch (column) {
    case Column::Joint:
        return QStringLiteral("Joint");
    case Column::Motion:
        return QStringLiteral("Motion");
    case Column::Type:
        return QStringLiteral("Type");
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

QString likeCriteria(const Selection &selection)
{
    if (!selection.filters())
        return {};
    QStringList parts;
    for (const QString &v : selection.values) {
        QString inner = v;
        inner.replace(QLatin1Char('\''), QStringLiteral("''"));
        parts << QStringLiteral("Joint LIKE '*") + inner + QStringLiteral("*'");
    }
    return parts.join(QStringLiteral(" OR "));
}

QString inCriteria(Column column, const Selection &selection)
{
    if (!selection.filters())
        return {};
    QStringList parts;
    for (const QString &v : selection.values)
        parts << quoted(v);
    return columnName(column) + QStringLiteral(" In (") + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString criteria(Column column, const Selection &selection)
{
    return column == Column::Joint ? likeCriteria(selection) : inCriteria(column, selection);
}

// The parentheses keep each text whole, since AND binds tighter than OR: "A OR B" and "C" give (A
// OR B) AND (C).
QString joinCriteria(const QStringList &texts)
{
    QStringList parts;
    for (const QString &t : texts)
        if (!t.isEmpty())
            parts << QLatin1Char('(') + t + QLatin1Char(')');
    return parts.join(QStringLiteral(" AND "));
}

// The backslash is escaped as well, being the escape character itself: 5%_a becomes 5\%\_a.
QString escapeLike(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar ch : value) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

// Values within a list are joined with OR, the lists with AND. Parameters are bound by position,
// so they must be added in the order of their question marks: joints, then motions, then types. If
// no list filters, both sql and params stay empty.
Condition condition(const Selection &joint, const Selection &motion, const Selection &type)
{
    Condition c;
    QStringList parts;
    if (joint.filters()) {
        QStringList ors;
        for (const QString &v : joint.values) {
            ors << QStringLiteral("Joint LIKE ? ESCAPE '\\'");
            c.params << db::Value(QLatin1Char('%') + escapeLike(v) + QLatin1Char('%'));
        }
        parts << QLatin1Char('(') + ors.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    const std::pair<Column, const Selection *> pieceLists[] = {{Column::Motion, &motion}, {Column::Type, &type}};
    for (const auto &[column, sel] : pieceLists) {
        if (!sel->filters())
            continue;
        QStringList ors;
        const QString col = QLatin1Char('"') + columnName(column) + QLatin1Char('"');
        for (const QString &v : sel->values) {
            // HasPiece is not a standard SQL function, so the engine running this condition has to
            // provide it.
            ors << QStringLiteral("HasPiece(%1, ?)").arg(col);
            c.params << db::Value(v);
        }
        parts << QLatin1Char('(') + ors.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    c.sql = parts.join(QStringLiteral(" AND "));
    return c;
}

// The set only answers whether a text was seen; the list keeps the order. Comparison is exact, so
// "Knee" and "knee" both stay, and the stable sort leaves such a pair in order of first
// appearance.
QStringList distinctTexts(const QStringList &rowTexts, bool ordered)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &t : rowTexts) {
        if (seen.contains(t))
            continue;
        seen.insert(t);
        out << t;
    }
    if (ordered)
        std::stable_sort(out.begin(), out.end(), lessNoCase);
    return out;
}

QStringList listEntries(const QStringList &distinct, bool sorted)
{
    QStringList pieces;
    QSet<QString> seen;
    for (const QString &text : distinct) {
        for (const QString &piece : SplitCommaList(text)) {
            if (seen.contains(piece))
                continue;
            seen.insert(piece);
            pieces << piece;
        }
    }
    if (sorted)
        std::stable_sort(pieces.begin(), pieces.end(), lessNoCase);
    // Counts whole texts, not pieces: the single text "Hip,Knee" gives two entries without
    // "(All)". Adding it after the sort keeps it first.
    if (distinct.size() > 1)
        pieces.prepend(QString(kAll));
    return pieces;
}

} // namespace LibraryFilter
