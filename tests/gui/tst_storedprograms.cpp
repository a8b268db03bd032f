// The stored-programs list, driven through its buttons: which programs it lists,
// recalling one, deleting one, and staying out of the way while something depends on
// the program in memory.

#include "core/model/modGlobals.h"
#include "core/model/modProgram.h"
#include "core/services/Dialogs.h"
#include "gui/Application.h"
#include "gui/RecordList.h"
#include "gui/WindowRegistry.h"
#include "orders/frmItems.h"
#include "programs/frmEditPatient.h"
#include "programs/frmExerciseSelection.h"
#include "programs/frmListPrograms.h"
#include "programs/frmSelectPatient.h"
#include "protocols/frmProtocolEditor.h"
#include "protocols/frmSelectProtocol.h"
#include "support/FakeMainWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include "support/GuiActions.h"
#include "support/StoreFixtures.h"
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

#include "support/GuiHarness.h"

#include <QtTest>

namespace {

// Checks the stored-programs window against three fixed patients, of whom Able has two programs,
// the one with the awkward name has one and Cole has none. Tests show the window through the
// registry, choose a row by its program key and use button 0 to close, 1 to edit and 2 to delete.
// They then compare the database rows, the program in memory and what the fake main window and the
// scripted dialogs recorded. Answers are queued before the click that asks, and the recordings are
// cleared where setting up a test may have added to them.
const QString kTrickyName = QStringLiteral("O'Brien <b>x</b>; DROP TABLE Patient");

QTreeWidgetItem *rowOf(RecordList *list, qint32 invoiceId)
{
    QTreeWidgetItem *row = list->rowById(invoiceId);
    // Stops the whole run on a missing row, since the callers go on to use the pointer at once.
    if (!row)
        qFatal("no row for program %d", invoiceId);
    return row;
}

void clickRow(RecordList *list, qint32 invoiceId)
{
    // Sent to the viewport because visualItemRect gives viewport coordinates; the list widget
    // itself would be offset by its header.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rowOf(list, invoiceId)).center());
}

// The three columns are the patient's name, the patient's number and the program's date.
QStringList rowTexts(const QTreeWidgetItem *row)
{
    return {row->text(0), row->text(1), row->text(2)};
}

} // namespace

// The tests count on the totals that init creates: three programs, two of them Able's. Another
// program in the fixture changes the expected counts in several tests.
class tst_StoredPrograms : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Comes first because the pointers below refer to the harness's members and the records
        // need its database.
        m_harness = std::make_unique<GuiHarness>(QSize(1100, 800));
        m_env = &m_harness->env;
        m_fake = &m_harness->main;
        m_dialogs = &m_harness->dialogs;
        m_window = &m_harness->window;

        m_able = addPatient(QStringLiteral("Able, Amy"), QStringLiteral("A-1"));
        // The quote, the markup and the SQL in this name show that it is passed as data and
        // displayed as plain text.
        m_tricky = addPatient(kTrickyName, QStringLiteral("B-2"));
        m_none = addPatient(QStringLiteral("Cole, Cy"), QStringLiteral("C-3"));
        // The last argument is the number of exercises. It is 2, 3 and 1, so the count in memory
        // tells which program was loaded.
        m_ableOld = addProgram(m_able, QDateTime(QDate(2024, 1, 5), QTime(11, 15)), 2);
        m_ableNew = addProgram(m_able, QDateTime(QDate(2024, 3, 9), QTime(11, 15)), 3);
        m_trickyProgram = addProgram(m_tricky, QDateTime(QDate(2023, 12, 24), QTime(11, 15)), 1);
    }
    void cleanup() { m_harness.reset(); }

    void listsProgramsOfCurrentPatient_data()
    {
        QTest::addColumn<int>("patient"); // 0 none, 1 Able, 2 the patient without programs
        QTest::addColumn<int>("rows");
        QTest::newRow("no current patient") << 0 << 3;
        QTest::newRow("patient with two programs") << 1 << 2;
        QTest::newRow("patient without programs") << 2 << 0;
    }
    // Without a current patient the list shows the programs of all patients; with one it shows
    // that patient's alone, which may be none.
    void listsProgramsOfCurrentPatient()
    {
        QFETCH(int, patient);
        QFETCH(int, rows);
        if (patient)
            gProgram.PatientID = patient == 1 ? m_able : m_none;

        auto *list = WindowRegistry::show<frmListPrograms>();

        QCOMPARE(list->caption(), QStringLiteral("Recall an Exericse Program"));
        QCOMPARE(list->lstPatients->topLevelItemCount(), rows);
        // Able's newer program appears in both cases that list anything. Its date, 9 March 2024,
        // is shown as 3/9/2024, without leading zeros or the time.
        if (rows)
            QCOMPARE(rowTexts(rowOf(list->lstPatients, m_ableNew)),
                     (QStringList{QStringLiteral("Able, Amy"), QStringLiteral("A-1"), QStringLiteral("3/9/2024")}));
        // Three rows mean the list without a current patient, the one case that includes the
        // awkward name.
        if (rows == 3)
            QCOMPARE(rowTexts(rowOf(list->lstPatients, m_trickyProgram)),
                     (QStringList{kTrickyName, QStringLiteral("B-2"), QStringLiteral("12/24/2023")}));
        // Closing is possible at once, while Edit and Delete wait until a row is chosen.
        QVERIFY(button(list, 0)->isEnabled());
        QVERIFY(!button(list, 1)->isEnabled());
        QVERIFY(!button(list, 2)->isEnabled());

        click(button(list, 0));
        QVERIFY(!WindowRegistry::find<frmListPrograms>());
        // Closing without a choice must leave the toolbar and the menus as they were.
        QVERIFY(m_fake->toolbarStates.isEmpty());
        QVERIFY(m_fake->menuStates.isEmpty());
    }

    // "Edit" recalls the program with its patient; storing then replaces it.
    void editRecallsProgram()
    {
        // Has to be overwritten by the name from the database; otherwise the recalled program
        // would carry another patient's name.
        gProgram.PatientName = QStringLiteral("stale name");
        gNumItems = 1;
        auto *list = WindowRegistry::show<frmListPrograms>();
        clickRow(list->lstPatients, m_ableOld);
        QVERIFY(button(list, 1)->isEnabled());
        click(button(list, 1));

        QVERIFY(!WindowRegistry::find<frmListPrograms>());
        QCOMPARE(gProgram.PatientID, OptionalKey(m_able));
        QCOMPARE(gProgram.PatientName, QStringLiteral("Able, Amy"));
        QCOMPARE(gProgram.InvoiceID, OptionalKey(m_ableOld));
        // A recalled program is not new, which is why saving it replaces the stored one and does
        // not add another.
        QVERIFY(!gProgram.NewProgram);
        QCOMPARE(gNumExercises, qint16(2));
        QCOMPARE(m_fake->toolbarStates, QList<ToolbarState>{ToolbarState::PatientCurrent});
        QCOMPARE(m_fake->statusTexts.last(), QStringLiteral("Status: Ready"));

        // Marked as changed so that the save has something to store. It deletes the old row and
        // inserts one under a new key: Able still has two programs, but the recalled key is gone.
        gProgram.Modified = true;
        SaveCurrentProgram(false);
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("PatientID = ?1"), {m_able}), 2);
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("InvoiceID = ?1"), {m_ableOld}), 0);
    }

    void doubleClickOnlyCloses()
    {
        const ProgramRecord before = gProgram;
        auto *list = WindowRegistry::show<frmListPrograms>();
        clickRow(list->lstPatients, m_ableOld);
        // The row was already chosen by the single click, so Edit was available. The unchanged
        // program and toolbar show that the double click did not trigger it.
        QTest::mouseDClick(list->lstPatients->viewport(), Qt::LeftButton, {},
                           list->lstPatients->visualItemRect(rowOf(list->lstPatients, m_ableOld)).center());
        QVERIFY(!WindowRegistry::find<frmListPrograms>());
        QVERIFY(gProgram == before);
        QVERIFY(m_fake->toolbarStates.isEmpty());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        m_dialogs->answer(yes ? MsgResult::Yes : MsgResult::No);
        auto *list = WindowRegistry::show<frmListPrograms>();
        clickRow(list->lstPatients, m_ableNew);
        click(button(list, 2));

        QCOMPARE(m_dialogs->asked().size(), 1);
        const MessageRequest &q = m_dialogs->asked().first().request;
        QCOMPARE(q.text, QStringLiteral("Are you sure you want to delete this exercise program."));
        QCOMPARE(q.title, QStringLiteral("Delete Exercise Program"));
        QCOMPARE(q.buttons, MsgButtons::YesNo);
        QCOMPARE(q.icon, MsgIcon::Information);
        // Counted from 0, so 1 is the No of Yes and No; the Esc test relies on that default.
        QCOMPARE(q.defaultButton, 1);

        // The number of deleted programs that remain. With Yes it is 0: no exercises, no items and
        // two invoices in total. With No it is 1: three exercises, one items row and three
        // invoices.
        const int left = yes ? 0 : 1;
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("InvoiceID = ?1"), {m_ableNew}), left);
        QCOMPARE(count(QStringLiteral("Exercise"), QStringLiteral("InvoiceID = ?1"), {m_ableNew}), 3 * left);
        QCOMPARE(count(QStringLiteral("Items"), QStringLiteral("InvoiceID = ?1"), {m_ableNew}), left);
        QCOMPARE(count(QStringLiteral("Invoice")), 2 + left);
        QVERIFY(WindowRegistry::isShown<frmListPrograms>());
        QCOMPARE(list->lstPatients->topLevelItemCount(), 2 + left);
        // After a refill the buttons wait for a row to be chosen again.
        QCOMPARE(button(list, 1)->isEnabled(), !yes);
        QCOMPARE(button(list, 2)->isEnabled(), !yes);
        // A typed blank on a row chooses it as a click does.
        list->lstPatients->setCurrentItem(list->lstPatients->topLevelItem(0));
        QTest::keyClick(list->lstPatients, Qt::Key_Space);
        QVERIFY(button(list, 1)->isEnabled() && button(list, 2)->isEnabled());
    }

    // Deleting the loaded program keeps it in memory as a new one; the next load finds
    // the patient's latest remaining program.
    void deletingLoadedProgramMakesItNew()
    {
        LoadProgram(m_ableNew);
        // Cleared so that the flag found after the deletion can only have been set by the
        // deletion.
        gProgram.NewProgram = false;
        m_dialogs->answer(MsgResult::Yes);
        auto *list = WindowRegistry::show<frmListPrograms>();
        clickRow(list->lstPatients, m_ableNew);
        click(button(list, 2));

        // The key must go, or a later save would refer to a row that no longer exists. The
        // exercises and the patient stay in memory.
        QCOMPARE(gProgram.InvoiceID, std::nullopt);
        QVERIFY(gProgram.NewProgram);
        QCOMPARE(gNumExercises, qint16(3));
        QCOMPARE(gProgram.PatientID, OptionalKey(m_able));

        // The key passed is empty, so the load goes by the current patient and finds the older
        // program with its two exercises.
        LoadProgram(gProgram.InvoiceID);
        QCOMPARE(gProgram.InvoiceID, OptionalKey(m_ableOld));
        QCOMPARE(gNumExercises, qint16(2));
    }

    void escPressesDeleteOnceARowIsChosen()
    {
        auto *list = WindowRegistry::show<frmListPrograms>();
        // No row is chosen yet, so Delete is disabled and Esc must not ask anything.
        QTest::keyClick(list->lstPatients, Qt::Key_Escape);
        QVERIFY(m_dialogs->asked().isEmpty());

        clickRow(list->lstPatients, m_ableOld);
        QTest::keyClick(list->lstPatients, Qt::Key_Escape); // unanswered: the default, No
        QCOMPARE(m_dialogs->asked().size(), 1);
        QCOMPARE(m_dialogs->asked().first().request.title, QStringLiteral("Delete Exercise Program"));
        QCOMPARE(count(QStringLiteral("Invoice")), 3);

        // Closing by the frame is not the same as Esc: the row is still chosen, yet no second
        // question may come.
        list->subWindow()->close();
        QVERIFY(!WindowRegistry::find<frmListPrograms>());
        QCOMPARE(m_dialogs->asked().size(), 1);
        QCOMPARE(count(QStringLiteral("Invoice")), 3);
    }

    // Each row names a window that works on the program in memory; while it is in use, recalling
    // or deleting a program would change that program underneath it.
    void editAndDeleteWaitWhileProgramInUse_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("exercise selection shown") << QStringLiteral("selection");
        QTest::newRow("patient list open") << QStringLiteral("patients");
        QTest::newRow("patient editor open") << QStringLiteral("editor");
        QTest::newRow("protocol selection open") << QStringLiteral("protocol");
        QTest::newRow("protocol editor open") << QStringLiteral("protocols");
        QTest::newRow("order items window open") << QStringLiteral("order");
    }
    void editAndDeleteWaitWhileProgramInUse()
    {
        QFETCH(QString, window);
        auto *list = WindowRegistry::show<frmListPrograms>();
        Form *other = nullptr;
        if (window == QLatin1String("selection"))
            other = WindowRegistry::show<frmExerciseSelection>();
        else if (window == QLatin1String("patients"))
            other = WindowRegistry::show<frmSelectPatient>();
        else if (window == QLatin1String("editor"))
            other = WindowRegistry::show<frmEditPatient>();
        else if (window == QLatin1String("order"))
            other = WindowRegistry::show<frmItems>();
        else if (window == QLatin1String("protocol"))
            other = WindowRegistry::show<frmSelectProtocol>();
        else
            other = WindowRegistry::show<frmProtocolEditor>();
        // Copied after the other window has opened, because opening it may itself change the
        // program. The toolbar recordings are cleared below for the same reason.
        const ProgramRecord before = gProgram;
        const qint16 exercisesBefore = gNumExercises;
        // A Yes is ready on purpose: if Delete did ask, the program would really go and the count
        // of three would fail.
        m_dialogs->answer(MsgResult::Yes);
        m_fake->toolbarStates.clear();

        list->showForm();
        clickRow(list->lstPatients, m_ableOld);
        QVERIFY(!button(list, 1)->isEnabled());
        QVERIFY(!button(list, 2)->isEnabled());
        // Clicks the disabled buttons as well, and Esc follows, so the test covers the actions and
        // not just how the buttons look.
        click(button(list, 1));
        click(button(list, 2));
        QTest::keyClick(list->lstPatients, Qt::Key_Escape);

        QVERIFY(WindowRegistry::isShown<frmListPrograms>());
        QVERIFY(gProgram == before);
        QCOMPARE(gNumExercises, exercisesBefore);
        QVERIFY(m_fake->toolbarStates.isEmpty());
        QCOMPARE(count(QStringLiteral("Invoice")), 3);
        QVERIFY(m_dialogs->asked().isEmpty());

        // Once the other window is gone, a chosen row can be recalled again.
        if (window == QLatin1String("selection"))
            other->hideForm();
        else
            other->unloadForm();
        // Shown again so that the list comes to the front and takes up the new state. For the
        // selection window being hidden is enough; the others were unloaded.
        list->showForm();
        clickRow(list->lstPatients, m_ableOld);
        QVERIFY(button(list, 1)->isEnabled());
    }

    // A program that vanished meanwhile: a notice, a refilled list, and no state changed.
    void editOnVanishedProgram()
    {
        // A recognisable value, so that a partly loaded program would show up in the comparison.
        gProgram.Usage = QStringLiteral("kept as it is");
        const ProgramRecord before = gProgram;
        auto *list = WindowRegistry::show<frmListPrograms>();
        clickRow(list->lstPatients, m_ableOld);
        // Removes the patient behind the open list, which still shows the row. After the refill
        // both of Able's programs are missing and one row of three is left.
        gMainDb->Execute(QStringLiteral("DELETE FROM Patient WHERE PatientID = ?1"), {m_able});
        // Emptied just before the click so that a status text found afterwards would come from the
        // failed recall.
        m_fake->statusTexts.clear();

        click(button(list, 1));

        QCOMPARE(m_dialogs->asked().size(), 1);
        // A plain notice with nothing to decide, unlike the question before deleting.
        QCOMPARE(m_dialogs->asked().first().request.buttons, MsgButtons::OK);
        QVERIFY(WindowRegistry::isShown<frmListPrograms>());
        QCOMPARE(list->lstPatients->topLevelItemCount(), 1);
        QVERIFY(!button(list, 1)->isEnabled());
        QVERIFY(gProgram == before);
        QVERIFY(m_fake->toolbarStates.isEmpty());
        QVERIFY(m_fake->statusTexts.isEmpty());
    }

private:
    // Owns what the four pointers below refer to; they are valid from init until cleanup, and init
    // sets them again for the next test.
    std::unique_ptr<GuiHarness> m_harness;
    TestEnvironment *m_env = nullptr;
    FakeMainWindow *m_fake = nullptr;
    ScriptedDialogs *m_dialogs = nullptr;
    QMainWindow *m_window = nullptr;
    qint32 m_able = 0;
    qint32 m_tricky = 0;
    qint32 m_none = 0;
    // Keys of the programs from init. Able's older and newer ones are told apart by date and by
    // their number of exercises.
    qint32 m_ableOld = 0;
    qint32 m_ableNew = 0;
    qint32 m_trickyProgram = 0;
};

int main(int argc, char **argv)
{
    // Runs before the Application object exists, so that what it prepares is in place when the
    // application starts.
    TestEnvironment::prepareProcess();
    Application app(argc, argv);
    tst_StoredPrograms t;
    // The result is the number of failed tests, so the process ends with 0 only when none failed.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_storedprograms.moc"
