// Protocols in the main database without a window: a store holds at most twenty
// exercises or nothing, and a protocol loaded into the program replaces its exercises in
// one step.

#include "core/AppError.h"
#include "core/model/Changes.h"
#include "core/model/ProtocolStore.h"
#include "core/model/modGlobals.h"
#include "support/StoreFixtures.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Everything in the record follows from n, so a test can tell by ID or text which exercise came
// back: n = 5 gives ExerciseID 105, code C5 and "Protocol text 5".
ExerciseRecord exercise(int n)
{
    ExerciseRecord e;
    e.ExerciseID = 100 + n;
    e.code = QStringLiteral("C%1").arg(n);
    e.Desc = QStringLiteral("Exercise number %1").arg(n);
    e.Reps = 17; // not the library's values
    e.Instruct[0] = QStringLiteral("Protocol text %1").arg(n);
    e.Joint = QStringLiteral("not stored");
    return e;
}

// Saves one exercise per entry of tiles, in list order, and returns the new protocol's key. An
// AppError from the save passes through to the caller, which the limit test relies on.
qint32 storeProtocol(const QString &name, const QList<int> &tiles)
{
    std::vector<ExerciseRecord> rows;
    for (int t : tiles)
        rows.push_back(exercise(t));
    return ProtocolStore::saveProtocol(name, rows);
}

} // namespace

class tst_ProtocolStore : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after each test function, so each runs in its own
    // environment.
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void storingMoreThanTwentyRaisesAndStoresNothing()
    {
        const qint32 kept = storeProtocol(QStringLiteral("Kept"), {1, 2});
        QList<int> tiles;
        for (int t = 0; t < 21; ++t)
            tiles << t;
        try {
            storeProtocol(QStringLiteral("Too many"), tiles);
            QFAIL("stored");
        } catch (const AppError &e) {
            QCOMPARE(e.number(), ErrorNumber::SubscriptOutOfRange);
            QVERIFY2(e.description().contains(QStringLiteral("at most 20")), qPrintable(e.description()));
        }
        // One row over the limit again, this time against a protocol that already has exercises to
        // lose.
        const std::vector<ExerciseRecord> tooMany(21, exercise(0));
        QVERIFY_THROWS_EXCEPTION(AppError, ProtocolStore::replaceProtocol(kept, QStringLiteral("Kept"), tooMany));
        // A count of 1 shows that "Too many" left no row behind, and the two exercises show that
        // the refused replacement had not removed the old ones.
        QCOMPARE(count(QStringLiteral("Protocol")), 1);
        QCOMPARE(storedProtocolExercises(kept).size(), 2);
        // Twenty is a whole protocol.
        tiles.removeLast();
        QCOMPARE(storedProtocolExercises(storeProtocol(QStringLiteral("Full"), tiles)).size(), 20);
    }

    void loadingIntoTheProgramReplacesItsExercisesInOneStep()
    {
        // The order 5, 2, 7 is deliberately unsorted: a load that sorted by ID would fail the
        // comparisons below.
        const qint32 hip = storeProtocol(QStringLiteral("Hip"), {5, 2, 7});
        // Four exercises before the load and three after, so the count has to shrink as well.
        for (int i = 0; i < 4; ++i) {
            gProgram.Exercises[size_t(i)] = exercise(40 + i);
            gProgram.Exercises[size_t(i)].Joint = QStringLiteral("Joint %1").arg(i);
        }
        gNumExercises = 4;
        gProgram.Modified = false;
        QSignalSpy told(&changes(), &Changes::exercisesReplaced);

        ProtocolStore::loadIntoProgram(hip);
        QCOMPARE(told.count(), 1);
        QCOMPARE(gNumExercises, qint16(3));
        for (int i = 0; i < 3; ++i) {
            const int tile = QList<int>{5, 2, 7}[i];
            QCOMPARE(gProgram.Exercises[size_t(i)].ExerciseID, 100 + tile);
            QCOMPARE(gProgram.Exercises[size_t(i)].Reps, qint16(17));
            QCOMPARE(gProgram.Exercises[size_t(i)].Instruct[0], QStringLiteral("Protocol text %1").arg(tile));
            QCOMPARE(gProgram.Exercises[size_t(i)].Joint, QStringLiteral("Joint %1").arg(i)); // kept by the slot
        }
        QVERIFY(!gProgram.Modified);

        // A protocol that cannot be read leaves the program as it was and tells nobody.
        const auto exercises = gProgram.Exercises;
        // The same key loaded a moment ago, so the failure comes from reading the exercises.
        gMainDb->Execute(QStringLiteral("DROP TABLE ProtocolExercise"));
        QVERIFY_THROWS_EXCEPTION(std::exception, ProtocolStore::loadIntoProgram(hip));
        QCOMPARE(gProgram.Exercises, exercises);
        QCOMPARE(gNumExercises, qint16(3));
        QCOMPARE(told.count(), 1);

        // Key 0 empties the list.
        ProtocolStore::loadIntoProgram(0);
        // The exercise table is gone by now, so emptying must work without it. It still counts as
        // a replacement and is announced.
        QCOMPARE(gNumExercises, qint16(0));
        QCOMPARE(told.count(), 2);
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

int main(int argc, char **argv)
{
    // Whatever this prepares is in place before QCoreApplication is constructed.
    TestEnvironment::prepareProcess();
    QCoreApplication app(argc, argv);
    tst_ProtocolStore t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_protocolstore.moc"
