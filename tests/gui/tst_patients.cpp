// The patient list and the patient editor, driven through their buttons as a user
// would: what the list shows, the current patient and the program in memory, the main
// window's states, and what the database holds afterwards.

#include "core/model/modGlobals.h"
#include "core/model/modProgram.h"
#include "core/services/Dialogs.h"
#include "gui/Application.h"
#include "gui/RecordList.h"
#include "gui/WindowRegistry.h"
#include "programs/frmEditPatient.h"
#include "programs/frmSelectPatient.h"
#include "support/FakeMainWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include "support/GuiActions.h"
#include "support/StoreFixtures.h"
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

#include "support/GuiHarness.h"

#include <QtTest>

namespace {

// One name holds an apostrophe, markup and a statement separator, so a value pasted into SQL text
// or shown as rich text would come back altered. The tests compare it character for character.
const QString kTrickyName = QStringLiteral("O'Brien <b>x</b>; DROP TABLE Patient");

// Stores a program with the given number of exercises and always exactly one order line, and
// returns its key. Each call passes the same date and time, so the date does not tell two programs
// of one patient apart.
qint32 addProgram(qint32 patientId, int exercises)
{
    const qint32 key = addInvoice(patientId, QDateTime(QDate(2024, 2, 1), QTime(10, 0)));
    // With exercises = 2 this adds rows for (0, 1) and (1, 2); with 0 it adds none.
    for (int i = 0; i < exercises; ++i)
        addExerciseRow(key, i, i + 1, QStringLiteral("Stored"));
    addItemRow(key);
    return key;
}
// Reads the cells of one column from top to bottom. Sorting a QTreeWidget moves its items, so the
// result is in displayed order and comparing it checks the sort as well as the content.
QStringList column(const QTreeWidget *list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

// Matches the whole text of column 0 and returns the first hit, so names should be unique within a
// test. A missing row ends the whole process through qFatal: QVERIFY expands to a bare return,
// which a function returning a pointer cannot use.
QTreeWidgetItem *rowNamed(QTreeWidget *list, const QString &name)
{
    const auto found = list->findItems(name, Qt::MatchExactly, 0);
    if (found.isEmpty())
        qFatal("no row %s", qPrintable(name));
    return found.first();
}

// visualItemRect() is in viewport coordinates, so the click has to go to the viewport and not to
// the list itself. Nothing is scrolled first; the row must already be in view.
void clickRow(QTreeWidget *list, const QString &name)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rowNamed(list, name)).center());
}

void clickHeader(QTreeWidget *list, int section)
{
    QHeaderView *h = list->header();
    // Aims at the middle of the section, because a press near its edge would grab the resize
    // handle instead of sorting. A section at x = 100 with a width of 80 is clicked at x = 140.
    const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

// How a window is closed other than by its buttons.
void closeOtherwise(Form *form, const QString &how)
{
    // The key goes to the focused widget, as a real key press would, and reaches the form only if
    // that widget lets it through. Every other value of how closes the sub-window, so a misspelt
    // "Esc key" would quietly test the close box instead.
    if (how == QLatin1String("Esc key"))
        QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, Qt::Key_Escape);
    else
        form->subWindow()->close();
}

} // namespace

// Each test stores its patients, opens a window through WindowRegistry, presses buttons by index,
// then checks three places: the gProgram globals, the calls recorded by the fake main window, and
// the database. In the list, buttons 0 to 4 are OK, Cancel, New, Edit and Delete; in the editor, 0
// is OK and 1 is Cancel. Functions ending in _data supply the rows for the test of the same name.
class tst_Patients : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for every data row, so no row sees
    // the harness of the one before.
    void init()
    {
        m_harness = std::make_unique<GuiHarness>(QSize(900, 700));
        m_env = &m_harness->env;
        m_fake = &m_harness->main;
        m_dialogs = &m_harness->dialogs;
        m_window = &m_harness->window;
        // A freshly cleared program takes its billing address from here;
        // okChoosesPatientWithTheirProgram checks for this text.
        gClinic.BillAddr = QStringLiteral("1 River Rd");
        gClinic.Phone = QStringLiteral("555-0142");
    }
    // Runs even after a failed test. The reset matters because the assignment in init() builds the
    // new harness before it releases the old one, so without it two would exist at once. The
    // borrowed pointers are invalid from here until the next init().
    void cleanup() { m_harness.reset(); }

    void listShowsEveryPatientSortedByClickedColumn()
    {
        // The names mix upper and lower case and the IDs mix digits with letters, so that the
        // expected orders below differ from a case-sensitive or a numeric sort.
        const qint32 smith = addPatient(QStringLiteral("smith, al"), QStringLiteral("10"));
        addPatient(QStringLiteral("Adams, Zoe"), QStringLiteral("9"));
        addPatient(QStringLiteral("brown, Bo"), QStringLiteral("2"));
        addPatient(kTrickyName, QStringLiteral("x7"));
        // A patient with no name or ID given must still get a row, shown with empty cells.
        gMainDb->Execute(QStringLiteral("INSERT INTO Patient DEFAULT VALUES"));
        // A patient is made current beforehand so that the check for std::nullopt below proves
        // that opening the list clears it.
        gProgram.PatientID = smith;
        gProgram.PatientName = QStringLiteral("smith, al");

        auto *list = WindowRegistry::show<frmSelectPatient>();

        QCOMPARE(list->caption(), QStringLiteral("Select a Patient"));
        QCOMPARE(gProgram.PatientID, std::nullopt);
        // Comparing the whole recorded list, not just its last entry, also proves that opening the
        // window sets the state exactly once.
        QCOMPARE(m_fake->toolbarStates, QList<ToolbarState>{ToolbarState::HelpOnly});
        QCOMPARE(m_fake->menuStates, QList<MenuState>{MenuState::CommandsLocked});
        // Case is ignored: a case-sensitive sort would put "O'Brien" before "brown", since
        // capitals have lower codes. The nameless patient comes first.
        QCOMPARE(column(list->lstPatients, 0),
                 (QStringList{QString(), QStringLiteral("Adams, Zoe"), QStringLiteral("brown, Bo"), kTrickyName,
                              QStringLiteral("smith, al")}));
        // Row keys are the letter k followed by the patient's key, so patient 12 would have "k12".
        QCOMPARE(RecordList::rowKey(rowNamed(list->lstPatients, QStringLiteral("smith, al"))),
                 QStringLiteral("k%1").arg(smith));
        // The first row is selected on opening, even when it is the nameless one, which is why the
        // buttons that need a patient are enabled without a click.
        QCOMPARE(list->lstPatients->selectedRow(), list->lstPatients->topLevelItem(0));
        for (int i : {0, 3, 4})
            QVERIFY(button(list, i)->isEnabled());

        clickHeader(list->lstPatients, 1);
        // IDs sort as text: "10" comes before "2" because the character 1 is lower than 2. A
        // numeric sort would give 2, 9, 10.
        QCOMPARE(column(list->lstPatients, 1), (QStringList{QString(), QStringLiteral("10"), QStringLiteral("2"),
                                                            QStringLiteral("9"), QStringLiteral("x7")}));
        clickHeader(list->lstPatients, 1); // a second click keeps the order ascending
        // In descending order the empty ID would be last, so checking the last cell is enough.
        QCOMPARE(column(list->lstPatients, 1).last(), QStringLiteral("x7"));
    }

    void emptyListOffersOnlyNewAndCancel()
    {
        auto *list = WindowRegistry::show<frmSelectPatient>();
        QCOMPARE(list->lstPatients->topLevelItemCount(), 0);
        // OK, Edit and Delete need a selected row. They are clicked although disabled, to show
        // that this neither closes the list nor raises a question.
        for (int i : {0, 3, 4}) {
            QVERIFY(!button(list, i)->isEnabled());
            click(button(list, i));
        }
        QVERIFY(WindowRegistry::find<frmSelectPatient>());
        QVERIFY(m_dialogs->asked().isEmpty());
        click(button(list, 2));
        QVERIFY(WindowRegistry::isShown<frmEditPatient>());
    }

    // Choosing a patient makes the program in memory that patient's own.
    void okChoosesPatientWithTheirProgram()
    {
        const qint32 able = addPatient(QStringLiteral("Able, Amy"));
        const qint32 baker = addPatient(QStringLiteral("Baker, Bob"));
        const qint32 ableProgram = addProgram(able, 2);
        // The program in memory is deliberately unlike Able's stored one: 5 exercises against 2,
        // other text, and marked as modified. Anything carried over to Baker, or kept when Able is
        // chosen again, shows up in the checks.
        gProgram.PatientID = able;
        gProgram.PatientName = QStringLiteral("Able, Amy");
        gProgram.InvoiceID = ableProgram;
        gNumExercises = 5;
        gProgram.Exercises[0].AbbrevDesc = QStringLiteral("Able's exercise");
        gProgram.Modified = true;
        gNumItems = 1;

        auto *list = WindowRegistry::show<frmSelectPatient>();
        clickRow(list->lstPatients, QStringLiteral("Baker, Bob"));
        click(button(list, 0));

        QVERIFY(!WindowRegistry::find<frmSelectPatient>());
        QCOMPARE(gProgram.PatientID, OptionalKey(baker));
        QCOMPARE(gProgram.PatientName, QStringLiteral("Baker, Bob"));
        // Baker has no stored program, so there is no key to take over and the program starts
        // empty.
        QCOMPARE(gProgram.InvoiceID, std::nullopt);
        QVERIFY(gProgram.NewProgram);
        QVERIFY(!gProgram.Modified);
        QCOMPARE(gNumExercises, qint16(0));
        QCOMPARE(gProgram.BillAddr, QStringLiteral("1 River Rd"));
        QCOMPARE(gNumItems, qint16(0)); // none of Able's order lines

        QCOMPARE(m_fake->toolbarStates.last(), ToolbarState::PatientCurrent);
        QCOMPARE(m_fake->menuStates.last(), MenuState::AllEnabled);
        QVERIFY(m_fake->captionUpdates > 0);
        QCOMPARE(m_fake->statusTexts.last(), QStringLiteral("Status: Ready"));

        // A double-click chooses as "OK" does; the patient's latest program comes with it.
        list = WindowRegistry::show<frmSelectPatient>();
        clickRow(list->lstPatients, QStringLiteral("Able, Amy"));
        QTest::mouseDClick(
            list->lstPatients->viewport(), Qt::LeftButton, {},
            list->lstPatients->visualItemRect(rowNamed(list->lstPatients, QStringLiteral("Able, Amy"))).center());
        QVERIFY(!WindowRegistry::find<frmSelectPatient>());
        QCOMPARE(gProgram.PatientID, OptionalKey(able));
        // The stored program's key and rows are loaded, yet NewProgram is still set, just as it is
        // for a patient without any program.
        QCOMPARE(gProgram.InvoiceID, OptionalKey(ableProgram));
        QVERIFY(gProgram.NewProgram);
        QCOMPARE(gNumExercises, qint16(2));
        // The text comes from the database row; the unsaved "Able's exercise" from the start of
        // the test is gone.
        QCOMPARE(gProgram.Exercises[0].AbbrevDesc, QStringLiteral("Stored"));
        QCOMPARE(gNumItems, qint16(1)); // Able's stored order line
        QCOMPARE(gProgram.Items[0].PartNumber, QStringLiteral("VT-1"));
    }

    // All three ways of leaving must end the same. The strings are not mere labels: the test and
    // closeOtherwise() branch on them.
    void cancelLeavesNoPatient_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << QStringLiteral("Cancel button");
        QTest::newRow("Esc key") << QStringLiteral("Esc key");
        QTest::newRow("close box") << QStringLiteral("close box");
    }
    void cancelLeavesNoPatient()
    {
        QFETCH(QString, how);
        const qint32 able = addPatient(QStringLiteral("Able, Amy"));
        gProgram.PatientID = able;
        gProgram.PatientName = QStringLiteral("Able, Amy");
        gNumExercises = 3;
        gProgram.Modified = true;

        auto *list = WindowRegistry::show<frmSelectPatient>();
        // Counting starts only once the list is open, so the later check for exactly 1 covers the
        // closing alone and would catch leaving code that runs twice.
        m_fake->captionUpdates = 0;
        if (how == QLatin1String("Cancel button"))
            click(button(list, 1));
        else
            closeOtherwise(list, how);

        QVERIFY(!WindowRegistry::find<frmSelectPatient>());
        QCOMPARE(gProgram.PatientID, std::nullopt);
        QCOMPARE(gProgram.PatientName, QString());
        QCOMPARE(gNumExercises, qint16(0));
        QVERIFY(!gProgram.Modified);
        QCOMPARE(m_fake->toolbarStates.last(), ToolbarState::NoPatient);
        QCOMPARE(m_fake->menuStates.last(), MenuState::AllEnabled);
        QCOMPARE(m_fake->captionUpdates, 1);
        QCOMPARE(m_fake->statusTexts.last(), QStringLiteral("Status: Ready"));
        // With the patient dropped and Modified cleared, a save attempt must find nothing to ask
        // about.
        SaveCurrentProgram(true);
        QVERIFY(m_dialogs->asked().isEmpty());
    }

    // The full name is the last name, a comma and a blank, then the first name, with blanks
    // trimmed from the ends of the result only. "  Smith " and "John  " join to "  Smith , John
    // ", which becomes "Smith , John": the blank before the comma stays. With no names, ", "
    // shrinks to ",".
    void newPatientStoresTypedNames_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("fullName");
        QTest::newRow("both names") << QStringLiteral("Smith") << QStringLiteral("John")
                                    << QStringLiteral("Smith, John");
        QTest::newRow("last name only") << QStringLiteral("Smith") << QString() << QStringLiteral("Smith,");
        QTest::newRow("first name only") << QString() << QStringLiteral("John") << QStringLiteral(", John");
        QTest::newRow("no names") << QString() << QString() << QStringLiteral(",");
        QTest::newRow("outer blanks") << QStringLiteral("  Smith ") << QStringLiteral("John  ")
                                      << QStringLiteral("Smith , John");
        QTest::newRow("markup and SQL") << kTrickyName << QStringLiteral("Pat")
                                        << kTrickyName + QStringLiteral(", Pat");
    }
    void newPatientStoresTypedNames()
    {
        QFETCH(QString, last);
        QFETCH(QString, first);
        QFETCH(QString, fullName);
        // An existing patient makes the count of 2 below mean one old row and one new row.
        addPatient(QStringLiteral("Able, Amy"));

        click(button(WindowRegistry::show<frmSelectPatient>(), 2));

        QVERIFY(!WindowRegistry::find<frmSelectPatient>());
        auto *editor = WindowRegistry::find<frmEditPatient>();
        QVERIFY(editor && editor->isShown());
        QCOMPARE(editor->caption(), QStringLiteral("Patient Information"));
        QCOMPARE(count(QStringLiteral("Patient")), 2); // the new row is stored at once
        // Taken while the editor is open, because the window is gone by the time the stored row is
        // read back.
        const qint32 key = editor->patientKey();
        QCOMPARE(gProgram.PatientID, OptionalKey(key));
        QCOMPARE(m_fake->toolbarStates.last(), ToolbarState::HelpOnly);
        QCOMPARE(m_fake->menuStates.last(), MenuState::CommandsLocked);
        QVERIFY(editor->txtLastName->text().isEmpty());

        QTest::keyClicks(editor->txtLastName, last);
        QTest::keyClicks(editor->txtFirstName, first);
        QTest::keyClicks(editor->txtID, QStringLiteral("P-17"));
        click(button(editor, 0));

        QVERIFY(!WindowRegistry::find<frmEditPatient>());
        auto rs = gMainDb->OpenRecordset(QStringLiteral("SELECT * FROM Patient WHERE PatientID = ?1"), {key});
        // The separate name fields keep outer blanks as typed; only FullName is trimmed.
        QCOMPARE(rs->field(QStringLiteral("LastName")).toText(), last);
        QCOMPARE(rs->field(QStringLiteral("FirstName")).toText(), first);
        QCOMPARE(rs->field(QStringLiteral("ID")).toText(), QStringLiteral("P-17"));
        QCOMPARE(rs->field(QStringLiteral("FullName")).toText(), fullName);
        QCOMPARE(gProgram.PatientID, OptionalKey(key));
        QCOMPARE(gProgram.PatientName, fullName);
        QCOMPARE(gProgram.InvoiceID, std::nullopt);
        QCOMPARE(gNumExercises, qint16(0));
        QCOMPARE(m_fake->toolbarStates.last(), ToolbarState::PatientCurrent);
        QCOMPARE(m_fake->menuStates.last(), MenuState::AllEnabled);
        // The "markup and SQL" row types a DROP TABLE statement, so the table must still be there
        // after the save.
        QVERIFY(gMainDb->hasTable(QStringLiteral("Patient")));

        // The next list shows the name exactly as typed.
        auto *list = WindowRegistry::show<frmSelectPatient>();
        QCOMPARE(list->lstPatients->findItems(fullName, Qt::MatchExactly, 0).size(), 1);
    }

    void editorCancelStoresNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << QStringLiteral("Cancel button");
        QTest::newRow("Esc key") << QStringLiteral("Esc key");
        QTest::newRow("close box") << QStringLiteral("close box");
    }
    void editorCancelStoresNothing()
    {
        QFETCH(QString, how);
        const qint32 able = addPatient(QStringLiteral("Able, Amy"));
        // The editor fills its boxes from LastName and FirstName, not from FullName, so both are
        // set here for the later check that "Amy" is shown.
        gMainDb->Execute(QStringLiteral("UPDATE Patient SET LastName = 'Able', FirstName = 'Amy' WHERE PatientID = ?1"),
                         {able});
        // The new patient comes first, so the second pass opens a list that also holds the empty
        // row left by the first.
        for (const bool isNew : {true, false}) {
            auto *list = WindowRegistry::show<frmSelectPatient>();
            // The nameless row sorts first and is selected on opening; without this click the
            // second pass would edit that row and not Able's.
            if (!isNew)
                clickRow(list->lstPatients, QStringLiteral("Able, Amy"));
            click(button(list, isNew ? 2 : 3));
            auto *editor = WindowRegistry::find<frmEditPatient>();
            QVERIFY(editor);
            if (!isNew)
                QCOMPARE(editor->txtFirstName->text(), QStringLiteral("Amy"));
            QTest::keyClicks(editor->txtFirstName, QStringLiteral("typed"));
            // closeOtherwise() sends Esc to the focused widget, so the focus is put in a text box,
            // where a user would be while typing.
            editor->txtFirstName->setFocus();
            if (how == QLatin1String("Cancel button"))
                click(button(editor, 1));
            else
                closeOtherwise(editor, how);

            QVERIFY(!WindowRegistry::find<frmEditPatient>());
            // Cancelling an edit also leaves no current patient, even though Able was an existing
            // one.
            QCOMPARE(gProgram.PatientID, std::nullopt);
            QCOMPARE(gProgram.InvoiceID, std::nullopt);
            QCOMPARE(m_fake->toolbarStates.last(), ToolbarState::NoPatient);
            QCOMPARE(m_fake->menuStates.last(), MenuState::AllEnabled);
        }
        // The new patient's empty row stays; nothing typed was stored anywhere.
        QCOMPARE(count(QStringLiteral("Patient")), 2);
        QCOMPARE(count(QStringLiteral("Patient"), QStringLiteral("FirstName LIKE '%typed%'")), 0);
        // FullName is written only when the editor is confirmed, so the abandoned row still has
        // NULL there, while Able's name is intact.
        QCOMPARE(count(QStringLiteral("Patient"), QStringLiteral("FullName IS NULL")), 1);
    }

    // The editor writes the row it opened, whatever happens to the current program meanwhile.
    void editorKeepsItsRow()
    {
        const qint32 able = addPatient(QStringLiteral("Able, Amy"));
        const qint32 baker = addPatient(QStringLiteral("Baker, Bob"));
        auto *list = WindowRegistry::show<frmSelectPatient>();
        clickRow(list->lstPatients, QStringLiteral("Baker, Bob"));
        click(button(list, 3));
        auto *editor = WindowRegistry::find<frmEditPatient>();
        QCOMPARE(gProgram.PatientID, OptionalKey(baker));
        QCOMPARE(m_fake->menuStates.last(), MenuState::CommandsLocked);

        // Able becomes current while the editor is open on Baker. An editor that looked up
        // gProgram.PatientID when saving would rename Able.
        ClearCurrentPatient();
        gProgram.PatientID = able;
        QTest::keyClicks(editor->txtLastName, QStringLiteral("Baker"));
        QTest::keyClicks(editor->txtFirstName, QStringLiteral("Robert"));
        click(button(editor, 0));

        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT FullName FROM Patient WHERE PatientID = ?1"), {baker}).toText(),
                 QStringLiteral("Baker, Robert"));
        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT FullName FROM Patient WHERE PatientID = ?1"), {able}).toText(),
                 QStringLiteral("Able, Amy"));
        // OK makes the edited patient current again, replacing the one set behind the editor's
        // back.
        QCOMPARE(gProgram.PatientID, OptionalKey(baker));
        QCOMPARE(gProgram.PatientName, QStringLiteral("Baker, Robert"));
        QCOMPARE(m_fake->toolbarStates.last(), ToolbarState::PatientCurrent);
    }

    void editorOkLoadsThePatientsLatestProgramAndLimitsItsBoxes()
    {
        const qint32 baker = addPatient(QStringLiteral("Baker, Bob"));
        // The older program has one exercise and the newer two, so the exercise count confirms
        // which one was loaded as well as the key does.
        addProgram(baker, 1);
        const qint32 latest = addProgram(baker, 2);
        auto *list = WindowRegistry::show<frmSelectPatient>();
        clickRow(list->lstPatients, QStringLiteral("Baker, Bob"));
        click(button(list, 3));
        auto *editor = WindowRegistry::find<frmEditPatient>();
        // 60 characters are typed into an empty box and the last 10 are refused.
        QTest::keyClicks(editor->txtFirstName, QString(60, QLatin1Char('r')));
        QCOMPARE(editor->txtFirstName->text().size(), 50);
        click(button(editor, 0));
        QCOMPARE(gProgram.InvoiceID, OptionalKey(latest));
        QCOMPARE(int(gNumExercises), 2);
        QVERIFY(gProgram.NewProgram);
    }

    void editingAPatientThatVanishedInventsNoNewOne()
    {
        const qint32 gone = addPatient(QStringLiteral("Gone, Gus"));
        auto *list = WindowRegistry::show<frmSelectPatient>();
        clickRow(list->lstPatients, QStringLiteral("Gone, Gus"));
        // The row is deleted after the list has read it, so the list still offers a patient that
        // the database no longer has.
        gMainDb->Execute(QStringLiteral("DELETE FROM Patient WHERE PatientID = ?1"), {gone});
        click(button(list, 3));
        QVERIFY(!WindowRegistry::find<frmEditPatient>());
        // A failed edit must not fall back to adding a row; the error is reported and the list
        // stays open for another choice.
        QCOMPARE(count(QStringLiteral("Patient")), 0);
        QVERIFY(m_dialogs->messages().last().startsWith(QLatin1String("Error: 3167")));
        QVERIFY(WindowRegistry::isShown<frmSelectPatient>());
    }

    void deletePatientAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void deletePatientAsksFirst()
    {
        QFETCH(bool, yes);
        const qint32 tricky = addPatient(kTrickyName);
        const qint32 other = addPatient(QStringLiteral("Other, Ann"));
        // Over both of this patient's programs that makes 3 + 1 = 4 exercises and 1 + 1 = 2 order
        // lines. The other patient's program is there to show that the deletion goes no further.
        const qint32 p1 = addProgram(tricky, 3);
        const qint32 p2 = addProgram(tricky, 1);
        const qint32 kept = addProgram(other, 2);
        // The answer has to be queued before the click, because the question is asked and answered
        // while the button press is still being handled.
        m_dialogs->answer(yes ? MsgResult::Yes : MsgResult::No);

        auto *list = WindowRegistry::show<frmSelectPatient>();
        clickRow(list->lstPatients, kTrickyName);
        click(button(list, 4));

        QCOMPARE(m_dialogs->asked().size(), 1);
        const MessageRequest &q = m_dialogs->asked().first().request;
        // The name must appear in the question unchanged, markup included.
        QCOMPARE(q.text, QStringLiteral("Are you sure you want to delete ") + kTrickyName);
        QCOMPARE(q.title, QStringLiteral("Delete Patient"));
        QCOMPARE(q.buttons, MsgButtons::YesNo);
        QCOMPARE(q.icon, MsgIcon::Exclamation);
        QCOMPARE(q.defaultButton, 1);

        // Serves as a factor for the expected counts: after Yes everything is 0, after No the full
        // 1, 2, 4 and 2 remain.
        const int left = yes ? 0 : 1;
        QCOMPARE(count(QStringLiteral("Patient"), QStringLiteral("PatientID = ?1"), {tricky}), left);
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("PatientID = ?1"), {tricky}), 2 * left);
        QCOMPARE(count(QStringLiteral("Exercise"), QStringLiteral("InvoiceID IN (?1, ?2)"), {p1, p2}), 4 * left);
        QCOMPARE(count(QStringLiteral("Items"), QStringLiteral("InvoiceID IN (?1, ?2)"), {p1, p2}), 2 * left);
        QCOMPARE(count(QStringLiteral("Exercise"), QStringLiteral("InvoiceID = ?1"), {kept}), 2);
        QCOMPARE(count(QStringLiteral("Patient"), QStringLiteral("PatientID = ?1"), {other}), 1);

        // The list closes after either answer, so answering No also ends with no current patient.
        QVERIFY(!WindowRegistry::find<frmSelectPatient>());
        QCOMPARE(gProgram.PatientID, std::nullopt);
        QCOMPARE(m_fake->toolbarStates.last(), ToolbarState::NoPatient);
        QCOMPARE(m_fake->menuStates.last(), MenuState::AllEnabled);
        QCOMPARE(m_fake->statusTexts.last(), QStringLiteral("Status: Ready"));
    }

private:
    // Owns everything the four pointers below refer to; init() sets them and they must not outlive
    // it.
    std::unique_ptr<GuiHarness> m_harness;
    TestEnvironment *m_env = nullptr;
    FakeMainWindow *m_fake = nullptr;
    ScriptedDialogs *m_dialogs = nullptr;
    QMainWindow *m_window = nullptr;
};

// Written out by hand because prepareProcess() has to run before the application object exists,
// and the program's own Application class is used. The exit code is the number of failed tests as
// returned by qExec, so 0 means success.
int main(int argc, char **argv)
{
    TestEnvironment::prepareProcess();
    Application app(argc, argv);
    tst_Patients t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_patients.moc"
