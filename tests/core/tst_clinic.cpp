// The clinic record and the library cache.

#include "core/model/modClinic.h"
#include "core/model/modGlobals.h"
#include "core/services/Dialogs.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QtTest>

// Tests share the globals gClinic, gLibrary and gDragMode, so each sets the values it depends on
// and builds its own TestEnvironment.
class ClinicTest : public QObject
{
    Q_OBJECT

private slots:
    void emptyTableLeavesTheRecordAndFirstSaveAddsTheRow()
    {
        TestEnvironment env;
        // A recognisable value shows that loading from an empty table leaves the record untouched
        // rather than clearing it.
        gClinic.Name = QStringLiteral("kept");
        LoadClinicInfo();
        QCOMPARE(gClinic.Name, QStringLiteral("kept"));
        gClinic = ClinicRecord();
        gClinic.Name = QStringLiteral("Riverside Physio");
        gClinic.Phone = QStringLiteral("555-0142");
        gClinic.PayMethod = QStringLiteral("Purchase Order");
        gClinic.ShipMethod = QStringLiteral("UPS Ground");
        gClinic.BillAddr = QStringLiteral("1 Main St\r\nSpringfield");
        gClinic.CardNum = QStringLiteral("4111111111111111");
        gClinic.CardDate = QDateTime(QDate(2028, 9, 1), QTime(0, 0));
        gClinic.NameOnCard = QStringLiteral("R. Physio");
        SaveClinicInfo();
        gClinic.Phone = QString(); // empty texts are written too
        SaveClinicInfo();
        // Two saves must leave one row: the first adds it and the second updates it.
        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT count(*) FROM Clinic")).toInt64(), 1);
        const QString stored = gMainDb->scalar(QStringLiteral("SELECT CardNum FROM Clinic")).toText();
        QVERIFY2(stored.startsWith(FakeCardSealer::kMarker) && !stored.contains(QLatin1String("4111")),
                 "card stored in the clear");
        // The record is copied, cleared and loaded after a reopen, so the comparison sees what
        // reached the file and not what was left in memory.
        const ClinicRecord saved = gClinic;
        gClinic = ClinicRecord();
        env.reopen();
        LoadClinicInfo();
        QCOMPARE(gClinic, saved);
    }

    void unreadableCardIsReportedOnceAndKeptAsStored()
    {
        TestEnvironment env;
        gClinic.Name = QStringLiteral("C");
        gClinic.CardNum = QStringLiteral("5500000000000004");
        SaveClinicInfo();
        const QString stored = gMainDb->scalar(QStringLiteral("SELECT CardNum FROM Clinic")).toText();
        // From here the stored card text can no longer be opened: loading must give an empty
        // number and one message.
        env.sealer().loseKey();
        ScriptedDialogs dialogs;
        gClinic = ClinicRecord();
        LoadClinicInfo();
        QCOMPARE(gClinic.CardNum, QString());
        QCOMPARE(dialogs.count(QStringLiteral("message")), 1);
        // CardNum is empty in memory at this point. Saving another field must keep the stored card
        // text, although other empty texts are written, as the Phone case above shows.
        gClinic.Name = QStringLiteral("C2");
        SaveClinicInfo();
        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT CardNum FROM Clinic")).toText(), stored);
    }

    void libraryCacheWholeAndFiltered()
    {
        TestEnvironment env;
        gDragMode = 1;
        // The filter is set before the whole load to show that LoadLibraryArray ignores it; only
        // the filtered reload further down obeys it.
        gLibraryRs->setFilter(QStringLiteral("ExerciseID = ?1"), {385});
        LoadLibraryArray();
        QCOMPARE(int(gNumLibrary), gLibraryRs->RecordCount());
        QCOMPARE(gDragMode, 0);
        for (int i = 1; i < gNumLibrary; ++i)
            QVERIFY(gLibrary[size_t(i - 1)].AbbrevDesc.compare(gLibrary[size_t(i)].AbbrevDesc, Qt::CaseInsensitive)
                    <= 0);
        const auto it = std::find_if(gLibrary.begin(), gLibrary.end(),
                                     [](const ExerciseRecord &e) { return e.ExerciseID == 385; });
        QVERIFY(it != gLibrary.end());
        QVERIFY(!it->Picture[0].isEmpty() && !it->Instruct[0].isEmpty() && !it->Joint.isEmpty());

        // The whole load resets gDragMode to 0, while the filtered reload must leave it at 1.
        gDragMode = 1;
        ReloadLibraryArrayFiltered();
        QCOMPARE(int(gNumLibrary), 1);
        QCOMPARE(gLibrary[0].ExerciseID, 385);
        QCOMPARE(gDragMode, 1);

        // No exercise has this id, so the filtered cache must end up empty instead of keeping the
        // previous match.
        gLibraryRs->setFilter(QStringLiteral("ExerciseID = ?1"), {-5});
        ReloadLibraryArrayFiltered();
        QCOMPARE(int(gNumLibrary), 0);
    }

    void missingLibraryValuesReadEmptyOrZero()
    {
        TestEnvironment env;
        // Columns left out of the insert stay null. The name AAA bare sorts first, which is why
        // the checks can look at index 0.
        gLibraryDb->Execute(
            QStringLiteral("INSERT INTO ExerciseLibrary (ExerciseID, code, AbbrevDesc, Reps, Hold, Sets) "
                           "VALUES (9000, '9000', 'AAA bare', 1, 0, 1)"));
        env.reopen();
        LoadLibraryArray();
        QCOMPARE(gLibrary[0].ExerciseID, 9000);
        QCOMPARE(gLibrary[0].Desc, QString());
        QCOMPARE(gLibrary[0].Movie, QString());
        QCOMPARE(int(gLibrary[0].VideoReps), 0);
        QVERIFY(!gLibrary[0].HasVideo);
    }
};

QTEST_GUILESS_MAIN(ClinicTest)
#include "tst_clinic.moc"
