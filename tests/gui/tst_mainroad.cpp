// The main road through the real main window: a new patient, a program composed by
// dragging tiles, stored, recalled from the stored programs, and the program closed.

#include "core/model/modGlobals.h"
#include "core/schema/modDatabases.h"
#include "core/services/Dialogs.h"
#include "gui/Application.h"
#include "gui/RecordList.h"
#include "gui/WindowRegistry.h"
#include "mainwindow/frmSplash.h"
#include "mainwindow/mdiCRN.h"
#include "programs/ExerciseTileFrame.h"
#include "programs/frmEditPatient.h"
#include "programs/frmExerciseSelection.h"
#include "programs/frmListPrograms.h"
#include "programs/frmSelectPatient.h"
#include "support/GuiActions.h"
#include "support/ScriptedDialogs.h"
#include "support/StoreFixtures.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QtTest>

// Drives the real windows with simulated clicks, drags and key presses, then checks the outcome in
// three places: the widgets, the shared globals (gProgram, gNumExercises, the toolbar and menu
// states) and the rows in the main database. One slot holds the whole journey because each stage
// needs what the stage before left behind: the program is stored for the patient just entered, and
// the recall finds only what was just stored. A step moved or removed therefore breaks the later
// ones.
class MainRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void patientProgramStoredAndRecalled()
    {
        frmSplash::setTickInterval(1);
        TestEnvironment env;
        CloseDatabases();
        {
            // The inner scope destroys this object before startUp(), and QSettings writes out
            // pending changes when it is destroyed. The value is the text "False", compared as
            // text again at the end.
            QSettings s(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
            s.setValue(QStringLiteral("Options/ShowTips"), QStringLiteral("False"));
        }
        gIconPath.clear();
        // Declared before the main window, so it is destroyed after it and outlives any box raised
        // during teardown.
        ScriptedDialogs dialogs;
        mdiCRN main;
        QCOMPARE(main.startUp(), mdiCRN::StartResult::Running);
        gIconPath = QStringLiteral(CORVANE_TEST_PROGRAM_DIR "/ICON/");

        // A new patient from the patient list.
        main.toolbarButton(QStringLiteral("Patient"))->trigger();
        auto *list = WindowRegistry::find<frmSelectPatient>();
        QVERIFY(list && list->isShown());
        click(button(list, 2)); // New
        auto *editor = WindowRegistry::find<frmEditPatient>();
        QVERIFY(editor);
        QTest::keyClicks(editor->txtLastName, QStringLiteral("O'Brien"));
        QTest::keyClicks(editor->txtFirstName, QStringLiteral("Pat"));
        click(button(editor, 0)); // OK
        // Deferred deletions normally wait for an event loop, and none runs here, so they are
        // forced through. The editor pointer must not be used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(main.windowTitle(), QStringLiteral("CRN Trainora Patient: O'Brien, Pat"));
        QCOMPARE(gToolbarState, ToolbarState::PatientCurrent);
        QCOMPARE(gMenuState, MenuState::AllEnabled);

        // Compose: two tiles into the program, then OK stores it.
        main.toolbarButton(QStringLiteral("Exercises"))->trigger();
        auto *w = WindowRegistry::find<frmExerciseSelection>();
        QVERIFY(w->isShown());
        QCOMPARE(gToolbarState, ToolbarState::ExerciseSelection);
        for (int tile : {3, 5}) {
            QTest::mousePress(w->SrcFrame, Qt::LeftButton, {}, w->SrcFrame->imageRect(tile).center());
            // The running count doubles as the index of the next free slot: 0 for tile 3, then 1
            // for tile 5. It has to be read again on each pass, after the previous drop has raised
            // it.
            QWidget *slot = w->TargetIm[size_t(gNumExercises)];
            QTest::mouseMove(slot, slot->rect().center());
            QTest::mouseRelease(slot, Qt::LeftButton, {}, slot->rect().center());
        }
        QCOMPARE(int(gNumExercises), 2);
        // Taken before OK, to prove below that the first tile dropped is stored with rank 0.
        const qint32 first = gProgram.Exercises[0].ExerciseID;
        QCOMPARE(main.statusPanel(2)->text(), QStringLiteral("Add "));
        click(w->cmdOKCancel[0]);
        QVERIFY(!w->isShown());
        QCOMPARE(gToolbarState, ToolbarState::PatientCurrent);
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("PatientID = ?1"), {*gProgram.PatientID}), 1);
        QCOMPARE(count(QStringLiteral("Exercise"), QStringLiteral("InvoiceID = ?1"), {*gProgram.InvoiceID}), 2);
        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT ExerciseID FROM Exercise WHERE RankOnTape = 0")).toLong(),
                 first);

        // Recall it from the stored programs.
        main.toolbarButton(QStringLiteral("Programs"))->trigger();
        auto *programs = WindowRegistry::find<frmListPrograms>();
        QCOMPARE(programs->lstPatients->topLevelItemCount(), 1);
        QCOMPARE(programs->lstPatients->topLevelItem(0)->text(0), QStringLiteral("O'Brien, Pat"));
        // The Space key below acts on the current row, so the row is made current first.
        programs->lstPatients->setCurrentItem(programs->lstPatients->topLevelItem(0));
        QTest::keyClick(programs->lstPatients, Qt::Key_Space);
        click(button(programs, 1)); // Edit
        QVERIFY(!gProgram.NewProgram);
        QCOMPARE(int(gNumExercises), 2);

        // Nothing changed since: closing asks nothing and writes the settings.
        dialogs.clear();
        // The dialog log was emptied just before, so the zero count below covers closing alone.
        main.close();
        QVERIFY(main.isClosed());
        QCOMPARE(dialogs.count(QStringLiteral("message")), 0);
        QSettings s(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
        QCOMPARE(s.value(QStringLiteral("Options/ShowTips")).toString(), QStringLiteral("False"));
    }
};

int main(int argc, char **argv)
{
    TestEnvironment::prepareProcess();
    Application app(argc, argv);
    MainRoadTest test;
    // qExec returns the number of failed tests, so the process exits with 0 only when the test
    // passes.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainroad.moc"
