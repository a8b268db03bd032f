// The slot operations of the program panel, as tables: program before, operation,
// program after.

#include "core/model/ProgramSlots.h"
#include "core/model/modGlobals.h"

#include <QTest>

namespace {

// The id is what the tables compare; the short description follows from it, so records with
// different ids differ in two fields.
ExerciseRecord exercise(int id)
{
    ExerciseRecord e;
    e.ExerciseID = id;
    e.AbbrevDesc = QStringLiteral("Ex %1").arg(id);
    return e;
}

// "10 11 12" -> slots 0..2 hold exercises 10, 11, 12.
void setProgram(const QString &ids)
{
    // Starting from a fresh record also resets Modified, so a true value afterwards can only come
    // from the operation under test.
    gProgram = ProgramRecord();
    // Skipping empty parts makes the empty text an empty program; otherwise it would give one slot
    // with exercise 0.
    const QStringList list = ids.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < list.size(); ++i)
        gProgram.Exercises[size_t(i)] = exercise(list[i].toInt());
    gNumExercises = qint16(list.size());
}

// The counterpart of setProgram: it stops at gNumExercises, so records left beyond the count do
// not show.
QString program()
{
    QStringList out;
    for (int i = 0; i < gNumExercises; ++i)
        out << QString::number(gProgram.Exercises[size_t(i)].ExerciseID);
    return out.join(QLatin1Char(' '));
}

// Both ends are included: range(0, 18) names nineteen exercises.
QString range(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out.join(QLatin1Char(' '));
}

// "tile T" drops library exercise 99 on slot T; "ins F T" / "rep F T" drop slot F on
// slot T in Insert / Replace mode; "del I"; "clear"; "tmp D" sets slot D from the
// scratch record (exercise 77).
ProgramSlots::Change run(const QString &op)
{
    const QStringList w = op.split(QLatin1Char(' '));
    if (w[0] == QLatin1String("tile"))
        return ProgramSlots::dropFromLibrary(w[1].toInt(), exercise(99));
    // The text names the source slot first, but dropFromSlot takes the target first, so the words
    // are swapped. "ins 4 1" becomes dropFromSlot(1, 4, 0).
    if (w[0] == QLatin1String("ins") || w[0] == QLatin1String("rep"))
        return ProgramSlots::dropFromSlot(w[2].toInt(), w[1].toInt(), w[0] == QLatin1String("rep") ? 1 : 0);
    if (w[0] == QLatin1String("del"))
        return ProgramSlots::deleteSlot(w[1].toInt());
    if (w[0] == QLatin1String("clear"))
        return ProgramSlots::clearAll();
    gTmpExercise = exercise(77);
    return ProgramSlots::setFromTmp(w[1].toInt());
}

} // namespace

// Each row builds the global program from text, runs one operation through run() and reads the
// program back as text. The operations work on gProgram and gNumExercises and report through the
// returned Change whether the program was full and which slots to redraw.
class tst_ProgramSlots : public QObject
{
    Q_OBJECT
private slots:
    void operations_data();
    void operations();
    void deleteKeepsRecordBeyondCount();
    void redrawRangeCoversEveryChangedSlot();
};

void tst_ProgramSlots::operations_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("full");

    const QString five = QStringLiteral("0 1 2 3 4");
    const QString nineteen = range(0, 18);
    const QString twenty = range(0, 19);
    QTest::newRow("tile on used slot inserts") << five << "tile 0"
                                               << "99 0 1 2 3 4" << true << false;
    QTest::newRow("tile in the middle") << five << "tile 2"
                                        << "0 1 99 2 3 4" << true << false;
    QTest::newRow("tile on empty slot appends") << "0 1 2"
                                                << "tile 12"
                                                << "0 1 2 99" << true << false;
    QTest::newRow("tile into empty program") << ""
                                             << "tile 7"
                                             << "99" << true << false;
    // The full flag means that an exercise was refused, not that the slots are now used up: the
    // twentieth goes in and full stays false. The twenty-first is turned away, yet Modified is
    // still set.
    QTest::newRow("tile makes the 20th") << nineteen << "tile 0"
                                         << "99 " + range(0, 18) << true << false;
    QTest::newRow("tile into full program") << twenty << "tile 3" << twenty << true << true;
    QTest::newRow("tile on empty slot of full program") << twenty << "tile 19" << twenty << true << true;
    QTest::newRow("insert move down") << five << "ins 4 1"
                                      << "0 4 1 2 3" << true << false;
    // The exercise is taken out before it is put in, so those behind it close up and it ends on
    // slot 4 itself: 0 2 3 4 1.
    QTest::newRow("insert move up") << five << "ins 1 4"
                                    << "0 2 3 4 1" << true << false;
    QTest::newRow("replace exchanges") << five << "rep 4 1"
                                       << "0 4 2 3 1" << true << false;
    // Dropping a slot on itself or on an empty slot, or dragging an empty one, leaves the order
    // alone but still marks the program as modified.
    QTest::newRow("slot on itself") << five << "ins 2 2" << five << true << false;
    QTest::newRow("slot on empty slot") << five << "ins 2 9" << five << true << false;
    QTest::newRow("replace on empty slot") << five << "rep 2 9" << five << true << false;
    QTest::newRow("empty slot dragged") << five << "ins 7 1" << five << true << false;
    QTest::newRow("delete first") << five << "del 0"
                                  << "1 2 3 4" << true << false;
    QTest::newRow("delete last") << five << "del 4"
                                 << "0 1 2 3" << true << false;
    // Slot 5 is the first one behind five exercises. Deleting it does nothing and, unlike the
    // drops above, leaves Modified alone.
    QTest::newRow("delete empty slot") << five << "del 5" << five << false << false;
    QTest::newRow("clear") << five << "clear"
                           << "" << true << false;
    QTest::newRow("clear empty program") << ""
                                         << "clear"
                                         << "" << true << false;
    QTest::newRow("tmp into slot 2") << five << "tmp 2"
                                     << "0 1 77 3 4" << true << false;
    // Slot 20 is one past the last. This refusal reports full without setting Modified, which
    // differs from a refused tile.
    QTest::newRow("tmp beyond last slot") << twenty << "tmp 20" << twenty << false << true;
}

void tst_ProgramSlots::operations()
{
    QFETCH(QString, before);
    QFETCH(QString, op);
    QFETCH(QString, after);
    QFETCH(bool, modified);
    QFETCH(bool, full);

    setProgram(before);
    const ProgramSlots::Change c = run(op);
    QCOMPARE(program(), after);
    QCOMPARE(gProgram.Modified, modified);
    QCOMPARE(c.full, full);
    QVERIFY(gNumExercises <= kMaxExercises);
}

void tst_ProgramSlots::deleteKeepsRecordBeyondCount()
{
    setProgram(QStringLiteral("0 1 2"));
    // The exercises behind slot 0 move down one place, and the count drops to 2.
    ProgramSlots::deleteSlot(0);
    QCOMPARE(gNumExercises, qint16(2));
    // Slot 2 is now beyond the count; its record is left as it was.
    QCOMPARE(gProgram.Exercises[2].ExerciseID, 2);
}

void tst_ProgramSlots::redrawRangeCoversEveryChangedSlot()
{
    // Every slot whose contents differ afterwards lies in the reported redraw range, and a
    // slot that became empty is in it too.
    const QStringList ops{QStringLiteral("tile 1"),  QStringLiteral("tile 9"),  QStringLiteral("ins 4 1"),
                          QStringLiteral("ins 0 3"), QStringLiteral("rep 3 0"), QStringLiteral("del 1"),
                          QStringLiteral("clear")};
    for (const QString &op : ops) {
        setProgram(QStringLiteral("0 1 2 3 4"));
        // A copy of the whole array, because the operation changes the records in place.
        const auto before = gProgram.Exercises;
        const int countBefore = gNumExercises;
        const ProgramSlots::Change c = run(op);
        for (int i = 0; i < kMaxExercises; ++i) {
            // A slot has changed if it became used or empty, or if it is in use and holds another
            // record. Old records beyond the count are not compared, since they are not part of
            // the program. A range that covers too much would pass.
            const bool changed = (i < gNumExercises) != (i < countBefore)
                                 || (i < gNumExercises && !(gProgram.Exercises[size_t(i)] == before[size_t(i)]));
            if (changed)
                QVERIFY2(c.redraws(i), qPrintable(op + QStringLiteral(": slot %1").arg(i)));
        }
    }
}

// The operations touch only data in memory, so no application object is created.
QTEST_APPLESS_MAIN(tst_ProgramSlots)
#include "tst_programslots.moc"
