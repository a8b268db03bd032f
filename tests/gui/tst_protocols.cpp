// Protocols: composed in the selection window from the editor's "New" and "Edit",
// stored under their name, listed by name, deleted after the question, and applied to a
// patient's program through the selection dialog; the patient's own program is never
// touched by the protocol work.

#include "core/modHelpers.h"
#include "core/model/ProtocolStore.h"
#include "core/model/ProtocolWork.h"
#include "core/model/modGlobals.h"
#include "core/model/modProgram.h"
#include "gui/Application.h"
#include "gui/WindowRegistry.h"
#include "programs/ExerciseTileFrame.h"
#include "programs/frmExerciseSelection.h"
#include "protocols/frmProtocolEditor.h"
#include "protocols/frmSelectProtocol.h"
#include "support/GuiActions.h"
#include "support/GuiHarness.h"
#include "support/StoreFixtures.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include <memory>

// Drives the protocol editor, the selection window and the protocol dialog by clicks and list
// choices, then compares the globals, the database rows and the states the fake main window
// recorded. Composing borrows the program in memory: New empties it, Edit fills it from the store,
// and storing or cancelling brings the patient's program back. Tests that check this store a
// patient's program first and compare with the copy kept then. init builds a harness for each test
// and cleanup takes it down. Prompts are scripted, so an answer is queued before the click that
// asks for it.
class tst_Protocols : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Application::applyDesignedFonts(); } // the windows' own font
    void init();
    void cleanup();

    void newProtocolIsStoredAndThePatientsProgramComesBack();
    void listedByNameAndChosenProtocolShowsItsExercises();
    void editReplacesTheProtocolThatEditLoaded();
    void deleteAsksWithNoTheDefault();
    void endingTheCompositionStoresNothing_data();
    void endingTheCompositionStoresNothing();
    void failedStoreKeepsTheComposition();
    void selectionDialogReplacesTheProgramsExercises();
    void loadingReadsAtMostTwentyAndReportsFailures();

private:
    // Puts count library exercises into a new patient's program and saves it, leaving it current
    // in memory and copied into m_patientProgram.
    void storePatientProgram(int count);
    // Returns the key of the stored protocol, whose exercises follow the order of tiles and not
    // their numbers.
    qint32 storeProtocol(const QString &name, const QList<int> &tiles, qint16 reps = 17);
    frmProtocolEditor *openEditor();
    void choose(QComboBox *combo, const QString &text);
    QStringList comboTexts(QComboBox *combo) const;
    qint64 count(const QString &sql) const { return gMainDb->scalar(sql).toLong(); }
    // With CORVANE_SCREENSHOT_DIR set, the window as the user sees it goes there.
    static void shoot(Form *form, const QString &name)
    {
        // Without the variable nothing is grabbed or written, so a normal run leaves no files
        // behind. A failed save fails the test, because QVERIFY records it, but it returns from
        // this helper only.
        const QString dir = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(form->frame()->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
    frmExerciseSelection *selection() const { return WindowRegistry::find<frmExerciseSelection>(); }
    // Whether front lies above behind in the main window's stacking order.
    bool inFront(Form *front, Form *behind) const
    {
        // StackingOrder lists the subwindows from the bottom to the top, so the larger index is
        // the window in front.
        const QList<QMdiSubWindow *> order = m_harness->area->subWindowList(QMdiArea::StackingOrder);
        return order.indexOf(front->subWindow()) > order.indexOf(behind->subWindow());
    }

    std::unique_ptr<GuiHarness> m_harness;
    // Copy of gProgram taken right after saving, so it holds the invoice key as well. The exercise
    // count is kept beside it because gNumExercises is a global of its own, outside the record,
    // and has to be restored too.
    ProgramRecord m_patientProgram;
    qint16 m_patientCount = 0;
};

void tst_Protocols::init()
{
    // Has to come first: the windows shown below live in the harness's main window.
    m_harness = std::make_unique<GuiHarness>(QSize(1100, 900));
    gIconPath = QStringLiteral(CORVANE_TEST_PROGRAM_DIR "/ICON/");
    // The start-up loads the selection window hidden.
    gSelectionMode = SelectionMode::Nothing;
    // Showing and then hiding leaves a loaded but invisible window, so a later isShown() tells
    // whether a test's own action brought it up.
    WindowRegistry::show<frmExerciseSelection>()->hideForm();
}

void tst_Protocols::cleanup()
{
    // A test may stop in the middle of a composition, as the failed store does on purpose. The
    // composition is ended while the harness with its windows still exists, hence before the
    // reset.
    ProtocolWork::end();
    m_harness.reset();
}

void tst_Protocols::storePatientProgram(int n)
{
    gMainDb->Execute(
        QStringLiteral("INSERT INTO Patient (FullName, LastName, FirstName) VALUES ('Doe, Jane', 'Doe', 'Jane')"));
    // The patient was inserted just above, so the largest key is taken as this patient's.
    gProgram.PatientID = qint32(gMainDb->scalar(QStringLiteral("SELECT max(PatientID) FROM Patient")).toLong());
    gProgram.PatientName = QStringLiteral("Doe, Jane");
    gProgram.NewProgram = true;
    gProgram.Provider = QStringLiteral("Dr. Smith");
    // Takes library entries from 10 upwards, while the protocols here use tiles 1 to 8. A leftover
    // protocol exercise in the patient's program therefore always shows as a difference.
    for (int i = 0; i < n; ++i)
        gProgram.Exercises[size_t(i)] = gLibrary[size_t(10 + i)];
    gNumExercises = qint16(n);
    // Marks the program as changed before saving. The save gives it the invoice key that later
    // tests dereference.
    gProgram.Modified = true;
    SaveCurrentProgram(false);
    // Copied after the save and not before, since the comparison at the end of a composition
    // covers the whole record, the invoice key included.
    m_patientProgram = gProgram;
    m_patientCount = gNumExercises;
}

qint32 tst_Protocols::storeProtocol(const QString &name, const QList<int> &tiles, qint16 reps)
{
    std::vector<ExerciseRecord> rows;
    for (int t : tiles) {
        // Works on a copy of the library entry, so the changed fields below leave gLibrary as it
        // was and usable for the expected values.
        ExerciseRecord e = gLibrary[size_t(t)];
        e.Reps = reps; // not the library's values
        // The tile number in the text shows which exercise came back: tile 2 gives "Protocol text
        // 2".
        e.Instruct[0] = QStringLiteral("Protocol text %1").arg(t);
        // A marker that must be gone after loading; the edit test expects Joint to be empty.
        e.Joint = QStringLiteral("not stored");
        rows.push_back(e);
    }
    return ProtocolStore::saveProtocol(name, rows);
}

frmProtocolEditor *tst_Protocols::openEditor()
{
    return WindowRegistry::show<frmProtocolEditor>();
}

void tst_Protocols::choose(QComboBox *combo, const QString &text)
{
    // Case matters here because one test lists "Alpha" and "alpha" side by side.
    const int i = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // On a missing entry this records the failure and leaves the helper, but the calling test runs
    // on.
    QVERIFY2(i >= 0, qPrintable(text));
    // Works on a disabled combo as well, which a user could not operate. The change signal comes
    // only when the index differs, so choosing the current entry again has no effect.
    combo->setCurrentIndex(i);
}

QStringList tst_Protocols::comboTexts(QComboBox *combo) const
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// ---------------------------------------------------------------- editor

void tst_Protocols::newProtocolIsStoredAndThePatientsProgramComesBack()
{
    storePatientProgram(2);
    // Dereferencing needs a saved program; storePatientProgram has just given it its key.
    const qint32 invoice = *gProgram.InvoiceID;
    FakeMainWindow &main = m_harness->main;
    // The editor's buttons are addressed by index throughout: 0 is OK, 2 New, 3 Edit and 4 Delete.
    frmProtocolEditor *editor = openEditor();
    QCOMPARE(editor->caption(), QStringLiteral("Protocol Editor"));
    QCOMPARE(main.toolbarStates.last(), ToolbarState::HelpOnly);
    QCOMPARE(comboTexts(editor->cboProtocol), QStringList{QStringLiteral("(None Selected)")});
    QCOMPARE(editor->lstProtocol->count(), 0);
    QVERIFY(!button(editor, 3)->isEnabled() && !button(editor, 4)->isEnabled()); // nothing to edit or delete

    click(button(editor, 2)); // New
    frmExerciseSelection *w = selection();
    QVERIFY(w->isShown());
    QCOMPARE(gSelectionMode, SelectionMode::NewProtocol);
    // New starts from an empty program although the patient's two exercises were in memory a
    // moment ago.
    QCOMPARE(gNumExercises, qint16(0));
    QCOMPARE(main.menuStates.last(), MenuState::CommandsLocked); // no printing or preview of the protocol
    QCOMPARE(main.toolbarStates.last(), ToolbarState::HelpOnly);
    QVERIFY(!editor->cboProtocol->isEnabled() && !button(editor, 0)->isEnabled() && !button(editor, 2)->isEnabled());
    // The editor stays in front of the selection window, also when that one is clicked
    // into and made active; the selection window stays usable.
    QVERIFY(inFront(editor, w));
    QTest::mouseClick(w->SrcFrame, Qt::LeftButton, {}, w->SrcFrame->imageRect(0).center());
    // Activating a subwindow normally raises it, so this is the case in which the editor could
    // fall behind.
    m_harness->area->setActiveSubWindow(w->subWindow());
    QCOMPARE(m_harness->area->activeSubWindow(), w->subWindow());
    QVERIFY(inFront(editor, w));
    // Both drops aim at slot 19, the last of the twenty, while the program is still empty. The
    // checks below expect two exercises in the order 3, 4, so a drop beyond the end lands behind
    // the last exercise and leaves no gap.
    w->DropSelectedEx(19, {ProgramSlots::SourceKind::Tile, 3});
    w->DropSelectedEx(19, {ProgramSlots::SourceKind::Tile, 4});

    // No name, or the prompt cancelled: nothing is stored and the composition goes on.
    ScriptedDialogs &boxes = m_harness->dialogs;
    // An empty optional stands for a cancelled prompt, the blanks below for a name that was
    // confirmed without content. Both must leave the two dropped exercises in place.
    boxes.answerInput(std::nullopt);
    click(w->cmdOKCancel[0]);
    boxes.answerInput(QStringLiteral("  "));
    click(w->cmdOKCancel[0]);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Protocol")), 0);
    QVERIFY(w->isShown());
    QCOMPARE(gNumExercises, qint16(2));
    QCOMPARE(boxes.asked().first().request.text, QStringLiteral("Enter the new protocol name"));
    QCOMPARE(boxes.asked().first().request.title, QStringLiteral("Add Protocol"));

    // The markup in the name has to be stored and listed character for character, not interpreted
    // as formatting.
    boxes.answerInput(QStringLiteral("Knee <b>A</b>"));
    click(w->cmdOKCancel[0]);
    QVERIFY(!w->isShown());
    QCOMPARE(main.menuStates.last(), MenuState::AllEnabled);
    const qint32 key = qint32(
        gMainDb->scalar(QStringLiteral("SELECT ProtocolID FROM Protocol WHERE Name = 'Knee <b>A</b>'")).toLong());
    // The stored order is the order of the drops, so tile 3 comes before tile 4.
    QCOMPARE(storedProtocolExercises(key), QList<qint32>({gLibrary[3].ExerciseID, gLibrary[4].ExerciseID}));
    QCOMPARE(comboTexts(editor->cboProtocol),
             QStringList({QStringLiteral("(None Selected)"), QStringLiteral("Knee <b>A</b>")}));
    // After storing, the list is refilled and stands on its first entry; the new protocol is
    // listed but not chosen.
    QCOMPARE(editor->cboProtocol->currentIndex(), 0);
    QVERIFY(editor->cboProtocol->isEnabled() && button(editor, 2)->isEnabled());

    // The patient's program is back in memory, unmodified as panel 2 shows, and the
    // stored one never changed.
    QCOMPARE(gProgram, m_patientProgram);
    QCOMPARE(gNumExercises, m_patientCount);
    QCOMPARE(main.programStates.last(), QStringLiteral(" %1").arg(invoice));
    // Still one invoice with its two exercises: composing wrote to the protocol tables and added
    // no program for the patient.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Invoice")), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Exercise WHERE InvoiceID = %1").arg(invoice)), 2);

    click(button(editor, 0)); // OK: a patient is current
    QVERIFY(!WindowRegistry::find<frmProtocolEditor>());
    QCOMPARE(main.toolbarStates.last(), ToolbarState::PatientCurrent);
}

void tst_Protocols::listedByNameAndChosenProtocolShowsItsExercises()
{
    // The order shows how names are sorted: without regard to case, and equal names in the order
    // they were stored. "Alpha" was stored before "alpha" and "beta" before "Beta", which gives
    // Alpha, alpha, beta, Beta.
    for (const char *name : {"beta", "Alpha", "alpha", "Beta"})
        storeProtocol(QString::fromLatin1(name), {});
    // The tiles are deliberately not ascending, so a list sorted by exercise would differ from the
    // stored order 5, 2, 7.
    storeProtocol(QStringLiteral("Hip"), {5, 2, 7});
    frmProtocolEditor *editor = openEditor();
    QCOMPARE(comboTexts(editor->cboProtocol),
             QStringList({QStringLiteral("(None Selected)"), QStringLiteral("Alpha"), QStringLiteral("alpha"),
                          QStringLiteral("beta"), QStringLiteral("Beta"), QStringLiteral("Hip")}));
    choose(editor->cboProtocol, QStringLiteral("Hip"));
    QStringList shown;
    for (int i = 0; i < editor->lstProtocol->count(); ++i)
        shown << editor->lstProtocol->item(i)->text();
    QCOMPARE(shown, QStringList({gLibrary[5].Desc, gLibrary[2].Desc, gLibrary[7].Desc}));
    QVERIFY(button(editor, 3)->isEnabled() && button(editor, 4)->isEnabled());
    shoot(editor, QStringLiteral("protocol-editor"));
    choose(editor->cboProtocol, QStringLiteral("beta")); // stored from an empty list
    QCOMPARE(editor->lstProtocol->count(), 0);
    choose(editor->cboProtocol, QStringLiteral("(None Selected)"));
    QCOMPARE(editor->lstProtocol->count(), 0);
    QVERIFY(!button(editor, 3)->isEnabled());

    // The close box acts as OK: without a patient the toolbar goes to 1.
    editor->subWindow()->close();
    QCOMPARE(m_harness->main.toolbarStates.last(), ToolbarState::NoPatient);
}

void tst_Protocols::editReplacesTheProtocolThatEditLoaded()
{
    // Hip gets the smaller key and Knee the larger one; the check on newHip relies on that.
    const qint32 hip = storeProtocol(QStringLiteral("Hip"), {5, 2, 7});
    const qint32 knee = storeProtocol(QStringLiteral("Knee"), {1});
    // Cleared beforehand so that the check after Edit shows that loading a protocol does not mark
    // the program as modified.
    gProgram.Modified = false;
    frmProtocolEditor *editor = openEditor();
    choose(editor->cboProtocol, QStringLiteral("Hip"));
    click(button(editor, 3)); // Edit
    frmExerciseSelection *w = selection();
    QVERIFY(w->isShown());
    QCOMPARE(gSelectionMode, SelectionMode::ExistingProtocol);
    QCOMPARE(gNumExercises, qint16(3));
    QCOMPARE(gProgram.Exercises[1].ExerciseID, gLibrary[2].ExerciseID);
    QCOMPARE(gProgram.Exercises[1].Reps, qint16(17));
    QCOMPARE(gProgram.Exercises[1].Instruct[0], QStringLiteral("Protocol text 2"));
    QVERIFY(gProgram.Exercises[1].Joint.isEmpty()); // not stored with a protocol
    // Every other field comes back as stored.
    ExerciseRecord stored = gLibrary[2];
    stored.Reps = 17;
    stored.Instruct[0] = QStringLiteral("Protocol text 2");
    stored.Joint = stored.Motion = stored.Type = QString();
    QCOMPARE(gProgram.Exercises[1], stored);
    QVERIFY(!gProgram.Modified);

    // Whatever the list shows meanwhile, the protocol that "Edit" loaded is the one replaced.
    choose(editor->cboProtocol, QStringLiteral("Knee"));
    // Removes tile 5 from 5, 2, 7, so the replacement has to hold 2 and 7.
    w->DeleteSelectedEx(0);
    click(w->cmdOKCancel[0]);
    QVERIFY(!w->isShown());
    // Replacing deletes the old protocol with its exercises and inserts it anew under the same
    // name. The key changes, so a key read before the edit no longer finds the protocol.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Protocol WHERE ProtocolID = %1").arg(hip)), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ProtocolExercise WHERE ProtocolID = %1").arg(hip)), 0);
    const qint32 newHip = qint32(
        gMainDb->scalar(QStringLiteral("SELECT ProtocolID FROM Protocol WHERE Name = 'Hip'")).toLong());
    // The new row was inserted after Knee and so gets a larger key. Knee itself must keep its one
    // exercise although it was the entry chosen in the list.
    QVERIFY(newHip > knee);
    QCOMPARE(storedProtocolExercises(newHip), QList<qint32>({gLibrary[2].ExerciseID, gLibrary[7].ExerciseID}));
    QCOMPARE(storedProtocolExercises(knee), QList<qint32>({gLibrary[1].ExerciseID}));
    QCOMPARE(editor->cboProtocol->currentText(), QStringLiteral("(None Selected)"));
}

void tst_Protocols::deleteAsksWithNoTheDefault()
{
    const qint32 hip = storeProtocol(QStringLiteral("Hip"), {5, 2});
    frmProtocolEditor *editor = openEditor();
    choose(editor->cboProtocol, QStringLiteral("Hip"));
    ScriptedDialogs &boxes = m_harness->dialogs;
    // With No the row must survive, which the count of 1 below confirms before the same button is
    // pressed again with Yes.
    boxes.answer(MsgResult::No);
    click(button(editor, 4));
    const MessageRequest &q = boxes.asked().first().request;
    QCOMPARE(q.text, QStringLiteral("Are you sure you want to delete: Hip"));
    QCOMPARE(q.title, QStringLiteral("Delete Protocol"));
    QCOMPARE(q.buttons, MsgButtons::YesNo);
    QCOMPARE(q.icon, MsgIcon::Exclamation);
    QCOMPARE(defaultAnswer(q), MsgResult::No);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Protocol")), 1);

    boxes.answer(MsgResult::Yes);
    click(button(editor, 4));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Protocol")), 0);
    // The exercise rows have to go with their protocol, or they would stay behind under a key that
    // no longer exists.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ProtocolExercise WHERE ProtocolID = %1").arg(hip)), 0);
    QCOMPARE(comboTexts(editor->cboProtocol), QStringList{QStringLiteral("(None Selected)")});
}

// Both ways out must give the same result in the store and in memory; they differ in whether the
// editor remains open.
void tst_Protocols::endingTheCompositionStoresNothing_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancel in the selection window") << "cancel";
    QTest::newRow("editor closed") << "editor";
}

void tst_Protocols::endingTheCompositionStoresNothing()
{
    QFETCH(QString, way);
    storePatientProgram(3);
    storeProtocol(QStringLiteral("Hip"), {5, 2});
    frmProtocolEditor *editor = openEditor();
    choose(editor->cboProtocol, QStringLiteral("Hip"));
    click(button(editor, 3));
    frmExerciseSelection *w = selection();
    // Changes the loaded protocol, so there is something to lose; without it an accidental store
    // would write the same exercises back and go unnoticed.
    w->DropSelectedEx(19, {ProgramSlots::SourceKind::Tile, 8});
    QVERIFY(gProgram.Modified);
    if (way == QLatin1String("cancel")) {
        click(w->cmdOKCancel[1]);
        QVERIFY(editor->cboProtocol->isEnabled());
    } else {
        editor->subWindow()->close();
        QVERIFY(!WindowRegistry::find<frmProtocolEditor>());
        // Closing the editor also sets the toolbar, here for a current patient since
        // storePatientProgram left one in memory.
        QCOMPARE(m_harness->main.toolbarStates.last(), ToolbarState::PatientCurrent);
    }
    QVERIFY(!w->isShown());
    QCOMPARE(m_harness->main.menuStates.last(), MenuState::AllEnabled);
    // Compares the whole record, so the Modified flag raised by the drop must be back at its saved
    // value too.
    QCOMPARE(gProgram, m_patientProgram);
    QCOMPARE(gNumExercises, m_patientCount);
    QCOMPARE(m_harness->main.programStates.last(), QStringLiteral(" %1").arg(*gProgram.InvoiceID));
    // The query needs no name because there is one protocol in the store, which the count below
    // confirms. It must still hold 5 and 2, without the dropped tile 8.
    QCOMPARE(storedProtocolExercises(
                 qint32(gMainDb->scalar(QStringLiteral("SELECT ProtocolID FROM Protocol")).toLong())),
             QList<qint32>({gLibrary[5].ExerciseID, gLibrary[2].ExerciseID}));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Protocol")), 1);
}

void tst_Protocols::failedStoreKeepsTheComposition()
{
    // The trigger fails the insert of an exercise, not of the protocol itself. The protocol's own
    // row can thus be written before the error, and it must be gone again afterwards.
    gMainDb->Execute(QStringLiteral(
        "CREATE TRIGGER no_protocols BEFORE INSERT ON ProtocolExercise BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    frmProtocolEditor *editor = openEditor();
    click(button(editor, 2));
    frmExerciseSelection *w = selection();
    w->DropSelectedEx(19, {ProgramSlots::SourceKind::Tile, 3});
    m_harness->dialogs.answerInput(QStringLiteral("Shoulder"));
    click(w->cmdOKCancel[0]);
    // Counts messages apart from the name prompt, so one failure has to give exactly one message
    // box.
    QCOMPARE(m_harness->dialogs.count(QStringLiteral("message")), 1);
    QVERIFY(m_harness->dialogs.messages().first().startsWith(QStringLiteral("Error: ")));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Protocol")), 0); // one transaction
    QVERIFY(w->isShown());
    QCOMPARE(gSelectionMode, SelectionMode::NewProtocol);
    QCOMPARE(gNumExercises, qint16(1));
    // The composition stays open so that the user can try again; cleanup ends it for this test.
    QVERIFY(ProtocolWork::composing());
}

// ---------------------------------------------------------------- selection dialog

void tst_Protocols::selectionDialogReplacesTheProgramsExercises()
{
    storePatientProgram(2);
    storeProtocol(QStringLiteral("Hip"), {5, 2, 7});
    gProgram.Modified = false;
    // The mode is set before the window is shown, since this test uses it for the patient's
    // program and not for composing as the tests above do.
    gSelectionMode = SelectionMode::PatientProgram;
    frmExerciseSelection *w = WindowRegistry::show<frmExerciseSelection>();
    w->InitExerciseSelection(false);
    const ProgramRecord before = gProgram;

    // Opens the dialog through the selection window's button. That window has to hide while the
    // dialog is open, so the result is null if it is still visible, and the callers check for
    // that.
    const auto openDialog = [w]() -> frmSelectProtocol * {
        click(w->cmdProtocol);
        if (w->isShown())
            return nullptr;
        return WindowRegistry::find<frmSelectProtocol>();
    };
    frmSelectProtocol *d = openDialog();
    QVERIFY(d && d->isShown());
    QCOMPARE(d->caption(), QStringLiteral("Protocol Selection"));
    choose(d->cboProtocol, QStringLiteral("Hip"));
    QCOMPARE(d->lstProtocol->count(), 3);
    shoot(d, QStringLiteral("protocol-selection"));
    click(button(d, 0));
    QVERIFY(w->isShown());
    QVERIFY(!WindowRegistry::find<frmSelectProtocol>());
    QCOMPARE(gNumExercises, qint16(3));
    // Position i must hold the protocol's exercise i with the stored values: 17 repetitions and
    // the tile's own text, not those of the library.
    for (int i = 0; i < 3; ++i) {
        const int tile = QList<int>{5, 2, 7}[i];
        QCOMPARE(gProgram.Exercises[size_t(i)].ExerciseID, gLibrary[size_t(tile)].ExerciseID);
        QCOMPARE(gProgram.Exercises[size_t(i)].Reps, qint16(17));
        QCOMPARE(gProgram.Exercises[size_t(i)].Instruct[0], QStringLiteral("Protocol text %1").arg(tile));
    }
    // The third tile shows its exercise although the program had two before, so the window was
    // redrawn from the new list.
    QCOMPARE(w->DescLabel[2]->text(), ExerciseTileCaption(2));
    QVERIFY(!gProgram.Modified);
    // Only the exercises are exchanged: patient, provider and invoice key stay those of the
    // program that was open.
    QCOMPARE(gProgram.PatientID, before.PatientID);
    QCOMPARE(gProgram.Provider, before.Provider);
    QCOMPARE(gProgram.InvoiceID, before.InvoiceID);

    // Cancel, Esc and the close box change nothing and show the selection window again.
    const auto exercises = gProgram.Exercises;
    for (const QString &way : {QStringLiteral("cancel"), QStringLiteral("esc"), QStringLiteral("frame")}) {
        d = openDialog();
        QVERIFY2(d, qPrintable(way));
        // Moves off the preselection on purpose. If one of these ways acted as OK, the program
        // would be emptied and the comparison below would fail.
        choose(d->cboProtocol, QStringLiteral("(None Selected)"));
        if (way == QLatin1String("cancel"))
            click(button(d, 1));
        else if (way == QLatin1String("esc"))
            QTest::keyClick(d->cboProtocol, Qt::Key_Escape); // where the focus is
        else
            d->subWindow()->close();
        QVERIFY2(w->isShown(), qPrintable(way));
        QVERIFY(!WindowRegistry::find<frmSelectProtocol>());
        QCOMPARE(gProgram.Exercises, exercises);
    }

    // OK with "(None Selected)" empties the program.
    d = openDialog();
    // Nothing was chosen in the newly opened dialog, so it still stands on "(None Selected)".
    click(button(d, 0));
    QCOMPARE(gNumExercises, qint16(0));
    QVERIFY(w->DescLabel[0]->text().isEmpty());
}

void tst_Protocols::loadingReadsAtMostTwentyAndReportsFailures()
{
    const qint32 big = storeProtocol(QStringLiteral("Big"), {});
    // Inserted directly to get more rows than the program's twenty slots. The ranks run from 0 to
    // 24, so "Row 0" to "Row 19" are read and the last five are left out. Desc is quoted because
    // it is an SQL keyword.
    for (int i = 0; i < 25; ++i)
        gMainDb->Execute(QStringLiteral("INSERT INTO ProtocolExercise (ProtocolID, RankOnTape, ExerciseID, \"Desc\") "
                                        "VALUES (?1, ?2, ?3, ?4)"),
                         {big, i, 100 + i, QStringLiteral("Row %1").arg(i)});
    frmProtocolEditor *editor = openEditor();
    choose(editor->cboProtocol, QStringLiteral("Big"));
    QCOMPARE(editor->lstProtocol->count(), 20);
    click(button(editor, 3));
    QCOMPARE(gNumExercises, qint16(20));
    QCOMPARE(gProgram.Exercises[19].Desc, QStringLiteral("Row 19"));
    // Cancels the composition, so the failure below is met by the list alone.
    click(selection()->cmdOKCancel[1]);

    // Makes the next read of the exercises fail while the protocol names can still be listed.
    gMainDb->Execute(QStringLiteral("DROP TABLE ProtocolExercise"));
    // Choosing "Big" again while it is current would send no signal and so read nothing; this
    // detour makes it a change.
    choose(editor->cboProtocol, QStringLiteral("(None Selected)"));
    // Drops the dialogs recorded so far, so that the count and the first entry below belong to the
    // failed load.
    m_harness->dialogs.clear();
    choose(editor->cboProtocol, QStringLiteral("Big"));
    QCOMPARE(m_harness->dialogs.count(QStringLiteral("message")), 1);
    const MessageRequest &box = m_harness->dialogs.asked().first().request;
    QVERIFY(box.text.startsWith(QStringLiteral("Error: ")));
    QCOMPARE(box.title, QStringLiteral("Error in LoadLstProtocol"));
    QCOMPARE(box.icon, MsgIcon::None);
    QCOMPARE(editor->lstProtocol->count(), 0);
}

// Creates a plain QApplication, which is why initTestCase applies the fonts itself.
QTEST_MAIN(tst_Protocols)
#include "tst_protocols.moc"
