#pragma once

// The library filter of the exercise-selection window: what is chosen in the "Joint:",
// "Pattern:" and "Type:" lists, the condition texts shown for it, the condition that is
// executed on the library snapshot (values bound, LIKE wildcards escaped), and the
// entries of a list built from the values of its column.

#include "core/db/Engine.h"

#include <QString>
#include <QStringList>

namespace LibraryFilter {

inline constexpr QLatin1StringView kAll{"(All)"};

enum class Column { Joint = 0, Motion = 1, Type = 2 };
// The column a list filters (its tag): "Joint", "Motion" or "Type".
QString columnName(Column column);

// The values chosen in one list. "(All)" chosen (the list's first entry) means no
// condition, as does choosing nothing.
struct Selection
{
    QStringList values; // without "(All)"
    bool all = false;
    bool filters() const { return !all && !values.isEmpty(); }
    bool operator==(const Selection &) const = default;
};

// The condition texts as they are shown: Joint LIKE '*Knee*' OR Joint LIKE '*Hip*' for
// the joint list, Motion In ('Flexion','Extension') for the other two; empty when the
// list does not filter. Apostrophes inside a value are doubled.
QString likeCriteria(const Selection &selection);
QString inCriteria(Column column, const Selection &selection);
QString criteria(Column column, const Selection &selection);
// The non-empty texts, each in parentheses, joined with " AND ".
QString joinCriteria(const QStringList &texts);

// The escaped form of a value inside a LIKE pattern with ESCAPE '\'.
QString escapeLike(const QString &value);

// The condition executed on the snapshot: a joint matches when its text holds the value
// anywhere; a pattern or type matches when the value is one of the row's comma pieces.
struct Condition
{
    QString sql; // empty: every row
    db::Params params;
};
Condition condition(const Selection &joint, const Selection &motion, const Selection &type);

// The entries of a list from the distinct texts of its column (in the query's order):
// "(All)" first when there is more than one distinct text, then each comma piece once
// (exact comparison), in order of first appearance or, when sorted, in alphabetical
// order without regard to case with "(All)" kept first.
QStringList listEntries(const QStringList &distinctTexts, bool sorted);

// The distinct texts of a column over rows, in first-appearance order, or sorted
// without regard to case (ORDER BY on a NOCASE column). Missing values read as empty.
QStringList distinctTexts(const QStringList &rowTexts, bool ordered);

} // namespace LibraryFilter
