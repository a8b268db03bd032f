// The library filter: the condition texts shown for the lists' selections, the rows the
// executed condition keeps on a snapshot, and the entries a list is filled with.

#include "core/db/Engine.h"
#include "core/modHelpers.h"
#include "core/model/LibraryFilter.h"
#include "core/model/modGlobals.h"

#include <QTemporaryDir>
#include <QTest>

using LibraryFilter::Column;
using LibraryFilter::Selection;

Q_DECLARE_METATYPE(Selection)

namespace {
// Splits at '|' and drops empty parts, so "" gives no values. The (All) entry sets the flag
// without discarding its neighbours: "(All)|Knee" gives the flag and one value.
Selection pick(const QString &values)
{
    Selection s;
    for (const QString &v : values.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (v == LibraryFilter::kAll)
            s.all = true;
        else
            s.values << v;
    }
    return s;
}
} // namespace

// Each data row is checked twice: the text shown for a choice, and the rows that the matching
// executed condition keeps. pick turns a compact string into a Selection, the criteria text is
// compared, then the condition is set on the shared snapshot and the surviving ids are read back.
// initTestCase has to fill the table first, since the condition rows all read that one snapshot.
// The list tests need no database.
class tst_LibraryFilter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void conditions_data();
    void conditions();
    void listEntries_data();
    void listEntries();
    void distinctTextsKeepCaseVariantsAndSortWithoutCase();

private:
    // Members are destroyed in reverse order, so the snapshot goes first, then the database and
    // workspace, and the folder holding the file last. Keep this order when adding members.
    QTemporaryDir m_dir;
    db::Workspace m_ws;
    std::shared_ptr<db::Database> m_db;
    std::unique_ptr<db::Recordset> m_snapshot;
};

void tst_LibraryFilter::initTestCase()
{
    m_db = m_ws.CreateDatabase(m_dir.filePath(QStringLiteral("lib.db")));
    m_db->Execute(QStringLiteral("CREATE TABLE ExerciseLibrary (ExerciseID INTEGER, Joint TEXT COLLATE NOCASE, "
                                 "Motion TEXT COLLATE NOCASE, \"Type\" TEXT COLLATE NOCASE)"));
    // Row 2 holds comma lists and row 4 repeats row 1 in lower case. Rows 5 and 6 have empty
    // values. Rows 7, 8 and 9 are near misses: wildcard characters with a leading blank, a text
    // that 50% would match as a pattern, and a longer word starting with Flexion.
    const QList<db::Params> rows{
        {1, QStringLiteral("Knee"), QStringLiteral("Flexion"), QStringLiteral("Strengthening")},
        {2, QStringLiteral("Knee, Hip"), QStringLiteral("Flexion, Extension"), QStringLiteral("Range of Motion")},
        {3, QStringLiteral("Hip"), QStringLiteral("Extension"), QStringLiteral("Stretching")},
        {4, QStringLiteral("knee"), QStringLiteral("flexion"), QStringLiteral("Isometric")},
        {5, db::Value(), QStringLiteral("Rotation"), db::Value()},
        {6, QStringLiteral("Pt's"), db::Value(), QStringLiteral("Balance")},
        {7, QStringLiteral("50%_a"), QStringLiteral(" Flexion"), QStringLiteral("Strengthening, Balance")},
        {8, QStringLiteral("500"), QStringLiteral("Abduction"), QStringLiteral("Balance")},
        {9, QStringLiteral("Forearm"), QStringLiteral("Flexionx"), QStringLiteral("Range of Motion")},
    };
    for (const db::Params &r : rows)
        m_db->Execute(QStringLiteral("INSERT INTO ExerciseLibrary VALUES (?, ?, ?, ?)"), r);
    // Sorting by id lets the tests compare the kept rows as one ascending string.
    m_snapshot = m_db->OpenRecordset(QStringLiteral("SELECT * FROM ExerciseLibrary ORDER BY ExerciseID"));
}

void tst_LibraryFilter::conditions_data()
{
    QTest::addColumn<QString>("joint");
    QTest::addColumn<QString>("motion");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ids");

    QTest::newRow("nothing chosen") << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "1 2 3 4 5 6 7 8 9";
    // The flag beats a value chosen beside it: no text, no condition, and all nine rows stay.
    QTest::newRow("(All) with a value") << "(All)|Knee"
                                        << "(All)"
                                        << ""
                                        << ""
                                        << "1 2 3 4 5 6 7 8 9";
    QTest::newRow("one joint, any case, inside a list") << "Knee"
                                                        << ""
                                                        << ""
                                                        << "(Joint LIKE '*Knee*')"
                                                        << "1 2 4";
    // Row 2 matches both joints but is kept once; row 3 comes in through Hip alone.
    QTest::newRow("two joints") << "Knee|Hip"
                                << ""
                                << ""
                                << "(Joint LIKE '*Knee*' OR Joint LIKE '*Hip*')"
                                << "1 2 3 4";
    // The joints alone keep rows 1 to 4. Row 3 then drops out because Extension is its only
    // motion.
    QTest::newRow("joint and pattern piece")
        << "Knee|Hip"
        << "Flexion"
        << ""
        << "(Joint LIKE '*Knee*' OR Joint LIKE '*Hip*') AND (Motion In ('Flexion'))"
        << "1 2 4";
    // Row 2 matches by a piece of its list and row 7 once its leading blank is ignored. Row 9,
    // Flexionx, stays out because whole pieces are compared, unlike the joint's substring match.
    QTest::newRow("pattern piece, blanks and case ignored, no prefix match") << ""
                                                                             << "Flexion"
                                                                             << ""
                                                                             << "(Motion In ('Flexion'))"
                                                                             << "1 2 4 7";
    QTest::newRow("two types, pieces") << ""
                                       << ""
                                       << "Balance|Isometric"
                                       << "(Type In ('Balance','Isometric'))"
                                       << "4 6 7 8";
    QTest::newRow("apostrophe") << "Pt's"
                                << ""
                                << ""
                                << "(Joint LIKE '*Pt''s*')"
                                << "6";
    // Row 6 has this text as its joint, not its motion, so nothing is kept; the case is about the
    // doubled quote being accepted.
    QTest::newRow("apostrophe in an In list") << ""
                                              << "Pt's"
                                              << ""
                                              << "(Motion In ('Pt''s'))"
                                              << "";
    // As a pattern, 50% would also match 500 in row 8.
    QTest::newRow("percent is no wildcard") << "50%"
                                            << ""
                                            << ""
                                            << "(Joint LIKE '*50%*')"
                                            << "7";
    // As a pattern, 0_ would match "0%" in row 7 and "00" in row 8. Taken literally it occurs in
    // neither.
    QTest::newRow("underscore is no wildcard") << "0_"
                                               << ""
                                               << ""
                                               << "(Joint LIKE '*0_*')"
                                               << "";
    QTest::newRow("all three") << "Knee"
                               << "Flexion"
                               << "Strengthening"
                               << "(Joint LIKE '*Knee*') AND (Motion In ('Flexion')) AND (Type In ('Strengthening'))"
                               << "1";
    // Were the value to become part of the SQL, OR 1=1 would let every row through; no id may come
    // back.
    QTest::newRow("text looking like SQL stays a value") << "x') OR 1=1 --"
                                                         << ""
                                                         << ""
                                                         << "(Joint LIKE '*x'') OR 1=1 --*')"
                                                         << "";
}

void tst_LibraryFilter::conditions()
{
    QFETCH(QString, joint);
    QFETCH(QString, motion);
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(QString, ids);

    const Selection j = pick(joint), m = pick(motion), t = pick(type);
    QCOMPARE(LibraryFilter::joinCriteria({LibraryFilter::criteria(Column::Joint, j),
                                          LibraryFilter::criteria(Column::Motion, m),
                                          LibraryFilter::criteria(Column::Type, t)}),
             text);

    const LibraryFilter::Condition c = LibraryFilter::condition(j, m, t);
    // Text and executed condition must agree on whether there is a filter at all, so the user is
    // never shown an empty text over a filtered list.
    QCOMPARE(c.sql.isEmpty(), text.isEmpty());
    // The snapshot is shared, so each data row must replace the filter of the one before. It is
    // the recordset opened from the snapshot that is read, not the snapshot itself.
    m_snapshot->setFilter(c.sql, c.params);
    auto filtered = m_snapshot->OpenRecordset();
    QStringList got;
    for (; !filtered->atEOF(); filtered->MoveNext())
        got << QString::number(filtered->field(QStringLiteral("ExerciseID")).toLong());
    QCOMPARE(got.join(QLatin1Char(' ')), ids);
}

void tst_LibraryFilter::listEntries_data()
{
    QTest::addColumn<QStringList>("distinct");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QStringList>("entries");

    // Hip occurs in two texts but is listed once.
    QTest::newRow("sorted pieces, (All) first")
        << QStringList{"Knee, Hip", "Ankle", "Hip"} << true << QStringList{"(All)", "Ankle", "Hip", "Knee"};
    // '!' sorts before '(', so (All) has to be put in front after sorting, not sorted along with
    // the pieces.
    QTest::newRow("(All) pinned before punctuation")
        << QStringList{"!Neck", "ankle"} << true << QStringList{"(All)", "!Neck", "ankle"};
    QTest::newRow("query order kept") << QStringList{"Flexion, Extension", "Abduction"} << false
                                      << QStringList{"(All)", "Flexion", "Extension", "Abduction"};
    // The number of distinct texts decides about (All), not the number of pieces: one text with
    // two pieces gets none.
    QTest::newRow("one distinct text: no (All)")
        << QStringList{"Flexion, Extension"} << false << QStringList{"Flexion", "Extension"};
    QTest::newRow("case variants stay apart")
        << QStringList{"Knee", "knee, Hip"} << true << QStringList{"(All)", "Hip", "Knee", "knee"};
    QTest::newRow("empty column") << QStringList{""} << false << QStringList{};
    QTest::newRow("empty library") << QStringList{} << true << QStringList{};
    // The empty text counts towards the two distinct texts, which brings in (All), but adds no
    // entry of its own.
    QTest::newRow("empty beside a value") << QStringList{"", "Hip"} << false << QStringList{"(All)", "Hip"};
}

void tst_LibraryFilter::listEntries()
{
    QFETCH(QStringList, distinct);
    QFETCH(bool, sorted);
    QFETCH(QStringList, entries);
    // The lines another routine parsed last stay as they were.
    ParseCommaList(QStringLiteral("kept, lines"));
    QCOMPARE(LibraryFilter::listEntries(distinct, sorted), entries);
    // ParseCommaList leaves its result in these globals, so listEntries must not leave its own
    // pieces there.
    QCOMPARE(gLines, (QStringList{"kept", "lines"}));
    QCOMPARE(gNumLines, qint16(2));
}

void tst_LibraryFilter::distinctTextsKeepCaseVariantsAndSortWithoutCase()
{
    const QStringList rows{"b", "A", "b", "a", "C"};
    // Only the exact repeat of "b" is dropped; the rest stay in order of first appearance.
    QCOMPARE(LibraryFilter::distinctTexts(rows, false), (QStringList{"b", "A", "a", "C"}));
    // "A" and "a" tie when case is ignored and keep the order they came in.
    QCOMPARE(LibraryFilter::distinctTexts(rows, true), (QStringList{"A", "a", "b", "C"}));
}

QTEST_APPLESS_MAIN(tst_LibraryFilter)
#include "tst_libraryfilter.moc"
