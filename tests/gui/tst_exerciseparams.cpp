// The parameters dialog driven from the selection window: a tile's double-click appends,
// a slot's double-click edits in place, the target of OK is the one the dialog opened
// for, and the clip is opened, driven and closed through the clip layer (a fake here).

#include "core/modHelpers.h"
#include "core/model/modGlobals.h"
#include "gui/Application.h"
#include "gui/WindowRegistry.h"
#include "programs/ExerciseTileFrame.h"
#include "programs/frmExerciseParams.h"
#include "programs/frmExerciseSelection.h"
#include "support/ExternalTools.h"
#include "support/GuiActions.h"
#include "support/GuiHarness.h"
#include "support/SelectionDrags.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <memory>

// Drives the exercise parameters dialog with mouse and key events and checks the program records,
// the slot captions, the message boxes and the calls to the fake video layer. init() gives each
// test a new harness and a selection window. Tests fill slots with addTile(), open the dialog by a
// double-click on a tile to append or on a slot to edit, and press button 0 for OK or 1 for
// Cancel. Windows and tests share the globals gProgram, gNumExercises and gLibrary. The dialog is
// looked up again after steps that may close or replace it.
class tst_ExerciseParams : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Application::applyDesignedFonts(); } // the windows' own font
    void init();
    void cleanup();

    void tileDoubleClickAppendsWithChosenValues_data();
    void tileDoubleClickAppendsWithChosenValues();
    void slotDoubleClickEditsInPlace();
    void staysInFrontOfTheSelectionWindow();
    void okWritesOnlyIntoItsOwnTarget();
    void okFollowsItsOwnCopyOfTheSameExercise_data();
    void okFollowsItsOwnCopyOfTheSameExercise();
    void overflowNamesTheBoxAndKeepsTheDialog();
    void appendFinishesBeforeEventsRun();
    void clipCallsAndOneCloseWhicheverWay_data();
    void clipCallsAndOneCloseWhicheverWay();
    void clipFitsAboveTheButtonsAndBadNamesPlayNothing();
    void picturesComeFromTheStoredNames();

private:
    void open();
    void addTile(int tile);
    void doubleClickTile(int tile);
    void doubleClickSlot(int slot);
    // Asks the registry at each call and gives null once the dialog is closed, so tests use it
    // both to reach the dialog and to check that it has gone.
    frmExerciseParams *dialog() const { return WindowRegistry::find<frmExerciseParams>(); }
    int tileWithClip() const;

    std::unique_ptr<GuiHarness> m_harness;
    // Belongs to the window registry's side, not to this class: it is set in open() and dropped in
    // cleanup() without a delete.
    frmExerciseSelection *w = nullptr;
};

// Runs before each test function and each data row. The harness comes first because the windows
// that open() shows live in its MDI area.
void tst_ExerciseParams::init()
{
    m_harness = std::make_unique<GuiHarness>(QSize(1100, 900));
    gIconPath = QStringLiteral(CORVANE_TEST_PROGRAM_DIR "/ICON/");
    gPicturePath = QStringLiteral(CORVANE_TEST_MEDIUM_DIR "/PICTURE/");
    gMoviePath = QStringLiteral(CORVANE_TEST_MEDIUM_DIR "/MOVIE/");
    open();
}

// Qt Test calls this after a failed test too, so one test's windows do not reach the next. The
// pointer is cleared before the harness goes, so it is not left dangling.
void tst_ExerciseParams::cleanup()
{
    w = nullptr;
    m_harness.reset();
}

// The mode is set before the window is shown and initialised, so that both steps already find the
// patient program selected.
void tst_ExerciseParams::open()
{
    gSelectionMode = SelectionMode::PatientProgram;
    w = WindowRegistry::show<frmExerciseSelection>();
    w->InitExerciseSelection(false);
}

// Drops the tile on the last slot, whatever is filled so far. The program keeps no gaps, so the
// exercise lands in the first free slot: with one exercise present it gets index 1.
void tst_ExerciseParams::addTile(int tile)
{
    w->DropSelectedEx(qint16(kMaxExercises - 1), {ProgramSlots::SourceKind::Tile, tile});
}

// Scrolls to the tile's row first, which is its number divided by the columns without remainder.
// The rectangle is asked for after that, so the click meets the tile where it now is.
void tst_ExerciseParams::doubleClickTile(int tile)
{
    w->VScroll1->setValue(tile / ExerciseTileFrame::kColumns);
    QTest::mouseDClick(w->SrcFrame, Qt::LeftButton, {}, w->SrcFrame->imageRect(tile).center());
}

void tst_ExerciseParams::doubleClickSlot(int slot)
{
    QTest::mouseDClick(w->TargetIm[size_t(slot)], Qt::LeftButton);
}

// Finds a library entry with both a clip and a first picture, which the clip and picture tests
// rely on. Without one the whole program ends, because none of those tests would mean anything.
int tst_ExerciseParams::tileWithClip() const
{
    for (int i = 0; i < gNumLibrary; ++i)
        if (!gLibrary[size_t(i)].Movie.isEmpty() && !gLibrary[size_t(i)].Picture[0].isEmpty())
            return i;
    qFatal("the sample library has no exercise with a clip");
}

// ---------------------------------------------------------------- values

void tst_ExerciseParams::tileDoubleClickAppendsWithChosenValues_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::newRow("an entry") << "15" << 15;
    QTest::newRow("not an entry") << "12" << 12;
    // Halves go to the even neighbour: 7.5 lies between 7 and 8 and gives 8, while 8.5 lies
    // between 8 and 9 and also gives 8. Rounding halves up would pass this row and fail the next.
    QTest::newRow("half up to even") << "7.5" << 8;
    QTest::newRow("half down to even") << "8.5" << 8;
    QTest::newRow("number then text") << "12 reps" << 12;
    // Text without a leading number counts as 0 and is accepted without a message, whereas a
    // number followed by text keeps its number.
    QTest::newRow("no number") << "abc" << 0;
    QTest::newRow("negative") << "-3" << -3;
}

void tst_ExerciseParams::tileDoubleClickAppendsWithChosenValues()
{
    QFETCH(QString, typed);
    QFETCH(int, value);
    // One exercise is in place already, so the append has to find index 1. The flag is cleared
    // afterwards so that only the OK below can set it.
    addTile(0);
    gProgram.Modified = false;
    doubleClickTile(2);
    frmExerciseParams *d = dialog();
    QVERIFY(d && d->isShown());
    QCOMPARE(d->caption(), QStringLiteral("Exercise: ") + gLibrary[2].Desc);
    QCOMPARE(d->RepsList->count(), 6);
    QCOMPARE(d->HoldList->count(), 13);
    QCOMPARE(d->SetsList->count(), 11);
    QCOMPARE(d->HoldList->itemText(12), QStringLiteral("60"));
    // Before anything is typed, the box shows the library's own value, not that of the exercise
    // already in the program.
    QCOMPARE(d->RepsList->currentText(), QString::number(gLibrary[2].Reps));

    d->RepsList->setEditText(typed);
    d->HoldList->setEditText(typed);
    d->SetsList->setEditText(QStringLiteral("2"));
    // Only the second box is changed. The first has to arrive in the program with the library's
    // text, which is checked below.
    d->txtInstr[1]->setPlainText(QStringLiteral("Slowly."));
    click(button(d, 0));
    QVERIFY(!dialog());
    QCOMPARE(gNumExercises, qint16(2));
    const ExerciseRecord &e = gProgram.Exercises[1];
    QCOMPARE(e.ExerciseID, gLibrary[2].ExerciseID);
    QCOMPARE(int(e.Reps), value);
    QCOMPARE(int(e.Hold), value);
    QCOMPARE(e.Sets, qint16(2));
    QCOMPARE(e.Instruct[1], QStringLiteral("Slowly."));
    QCOMPARE(e.Instruct[0], gLibrary[2].Instruct[0]);
    QVERIFY(gProgram.Modified);
    QCOMPARE(w->DescLabel[1]->text(), ExerciseTileCaption(1));

    // Cancel appends nothing; neither does the close box.
    doubleClickTile(3);
    // Both ways out are tried with a different tile, and the count of 2 at the end covers them
    // together.
    click(button(dialog(), 1));
    doubleClickTile(3);
    dialog()->subWindow()->close();
    QVERIFY(!dialog());
    QCOMPARE(gNumExercises, qint16(2));
}

void tst_ExerciseParams::slotDoubleClickEditsInPlace()
{
    addTile(0);
    addTile(1);
    gProgram.Exercises[1].Reps = 12; // not one of the entries
    gProgram.Modified = false;
    doubleClickSlot(1);
    frmExerciseParams *d = dialog();
    QVERIFY(d);
    QCOMPARE(d->targetSource(), ParamsSource::ProgramSlot);
    QCOMPARE(d->caption(), QStringLiteral("Exercise: ") + gProgram.Exercises[1].Desc);
    QCOMPARE(d->RepsList->currentText(), QStringLiteral("12"));
    // Esc does not press Cancel.
    QTest::keyClick(d, Qt::Key_Escape);
    QVERIFY(dialog());
    // OK without changes still marks the program modified; 12 stays 12.
    const ExerciseRecord before = gProgram.Exercises[1];
    click(button(d, 0));
    QVERIFY(gProgram.Modified);
    QCOMPARE(gProgram.Exercises[1], before);
    QCOMPARE(m_harness->main.statusTexts.last(), QStringLiteral("Status: Ready"));

    doubleClickSlot(1);
    d = dialog();
    d->RepsList->setEditText(QStringLiteral("20"));
    // Typed as the user types: a value that begins an entry ("3" of "30") stays as typed.
    d->activateWindow();
    d->HoldList->setFocus();
    // Focus arrives through the event loop, so the check is repeated until it is there. Keys sent
    // earlier could miss the box.
    QTRY_VERIFY(d->HoldList->lineEdit()->hasFocus());
    // With the old value selected, the typed "3" replaces it. Without this it would be added to
    // the digits already there.
    d->HoldList->lineEdit()->selectAll();
    QTest::keyClicks(d->HoldList->lineEdit(), QStringLiteral("3"));
    d->SetsList->setEditText(QStringLiteral("4"));
    // Text set from code is cut as well: of the 90 characters, 75 reach the record.
    d->txtInstr[0]->setPlainText(QString(90, QLatin1Char('x'))); // the box takes 75
    // Typing into a full box adds nothing and loses nothing.
    const QString full = QStringLiteral("Hold the stretch") + QString(56, QLatin1Char('.')) + QStringLiteral("END");
    d->txtInstr[2]->setPlainText(full);
    d->txtInstr[2]->moveCursor(QTextCursor::Start);
    QTest::keyClicks(d->txtInstr[2], QStringLiteral("Z"));
    QCOMPARE(d->txtInstr[2]->toPlainText(), full);
    d->txtInstr[2]->moveCursor(QTextCursor::End);
    // Backspace takes the final D and leaves 74 characters. The D typed next fits as the 75th, the
    // X finds the box full, and the text is as before.
    QTest::keyClick(d->txtInstr[2], Qt::Key_Backspace);
    QTest::keyClicks(d->txtInstr[2], QStringLiteral("DX"));
    QCOMPARE(d->txtInstr[2]->toPlainText(), full);
    click(button(d, 0));
    const ExerciseRecord &e = gProgram.Exercises[1];
    QCOMPARE(e.Reps, qint16(20));
    QCOMPARE(e.Hold, qint16(3));
    QCOMPARE(e.Sets, qint16(4));
    QCOMPARE(e.Instruct[0], QString(75, QLatin1Char('x')));
    QCOMPARE(e.Instruct[2], full);
    QCOMPARE(gNumExercises, qint16(2));
    QCOMPARE(w->DescLabel[1]->text(), ExerciseTileCaption(1));
    // The edit of slot 1 must leave its neighbour alone.
    QCOMPARE(gProgram.Exercises[0].ExerciseID, gLibrary[0].ExerciseID);
}

// ---------------------------------------------------------------- in front

void tst_ExerciseParams::staysInFrontOfTheSelectionWindow()
{
    QMdiArea *area = m_harness->area;
    // Stacking order runs from the bottom window to the top one, so the larger index is the one in
    // front. Both windows are looked up at each call, since the dialog may have been opened anew.
    const auto inFront = [area, this] {
        const QList<QMdiSubWindow *> order = area->subWindowList(QMdiArea::StackingOrder);
        return order.indexOf(dialog()->subWindow()) > order.indexOf(w->subWindow());
    };
    for (int tile : {0, 3, 5})
        addTile(tile);
    doubleClickTile(2);
    QVERIFY(dialog());
    QVERIFY(inFront());
    // A click into the tiles makes the selection window active; it stays usable there
    // and the dialog stays in front of it.
    QTest::mouseClick(w->SrcFrame, Qt::LeftButton, {}, w->SrcFrame->imageRect(0).center());
    area->setActiveSubWindow(w->subWindow());
    // Being active and being in front are separate here: the selection window has the first while
    // the dialog keeps the second.
    QCOMPARE(area->activeSubWindow(), w->subWindow());
    QVERIFY(inFront());
    // Under a real display, with CORVANE_SCREENSHOT_DIR set, the screen as the user sees it.
    const QString shots = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    if (!shots.isEmpty() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QTest::qWait(500);
        runTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                           shots + QStringLiteral("/exercise-params-in-front.png")});
    }
    // The remaining exercises move up after each delete, so index 0 three times empties the three
    // slots. The tile added next is then the only one, in slot 0.
    w->DeleteSelectedEx(0);
    w->DeleteSelectedEx(0);
    w->DeleteSelectedEx(0);
    addTile(0);
    QCOMPARE(gNumExercises, qint16(1));
    doubleClickSlot(0);
    // The dialog was first opened for a tile and must now serve the slot, still in front.
    QCOMPARE(dialog()->targetSource(), ParamsSource::ProgramSlot);
    QVERIFY(inFront());
}

// ---------------------------------------------------------------- target of OK

void tst_ExerciseParams::okWritesOnlyIntoItsOwnTarget()
{
    ScriptedDialogs &boxes = m_harness->dialogs;
    for (int t = 0; t < 3; ++t)
        addTile(t);
    // The ID is noted before the drag, so the check afterwards can tell that this exercise, not
    // another, stands in slot 0.
    const qint32 third = gProgram.Exercises[2].ExerciseID;

    // Slot 2 moves under the open dialog (a drag inside the panel keeps it open): OK
    // follows it to the front.
    doubleClickSlot(2);
    dialog()->RepsList->setEditText(QStringLiteral("25"));
    dragSlot(w, 2, w->TargetIm[0]);
    QVERIFY(dialog());
    QCOMPARE(gProgram.Exercises[0].ExerciseID, third);
    QCOMPARE(dialog()->targetIndex(), 0);
    // The snapshot is taken after the drag and gets the one expected change by hand. Comparing the
    // whole list then shows that OK wrote that value and nothing else.
    ProgramRecord before = gProgram;
    boxes.clear();
    click(button(dialog(), 0));
    QVERIFY(boxes.asked().isEmpty());
    QVERIFY(!dialog());
    QCOMPARE(gProgram.Exercises[0].Reps, qint16(25));
    before.Exercises[0].Reps = 25;
    QCOMPARE(gProgram.Exercises, before.Exercises);
    QCOMPARE(w->DescLabel[0]->text(), ExerciseTileCaption(0));

    // Another double-click re-opens the dialog for its own target.
    doubleClickSlot(1);
    dialog()->RepsList->setEditText(QStringLiteral("25"));
    // Counts the clips opened so far. Once the next dialog is up, as many must have been closed;
    // the sum also holds for exercises that have no clip.
    const int opened = m_harness->video.count(QStringLiteral("open"));
    doubleClickSlot(0);
    QCOMPARE(dialog()->targetIndex(), 0);
    QCOMPARE(dialog()->RepsList->currentText(), QString::number(gProgram.Exercises[0].Reps));
    QCOMPARE(m_harness->video.count(QStringLiteral("close")), opened); // the first dialog's clip went with it
    click(button(dialog(), 1));

    // An append that would make a 21st exercise is refused; the dialog stays.
    while (gNumExercises < kMaxExercises - 1)
        addTile(0);
    doubleClickTile(4);
    QVERIFY(dialog());
    addTile(1);
    QCOMPARE(gNumExercises, qint16(kMaxExercises));
    boxes.clear();
    click(button(dialog(), 0));
    QCOMPARE(boxes.count(QStringLiteral("message")), 1);
    QCOMPARE(boxes.asked().first().request.title, QStringLiteral("Exercise list full"));
    QCOMPARE(gNumExercises, qint16(kMaxExercises));
    QVERIFY(dialog());

    // Slots replaced as a whole close it, its edits dropped.
    w->cmdClear->click();
    QVERIFY(!dialog());
    QCOMPARE(gNumExercises, qint16(0));
}

void tst_ExerciseParams::okFollowsItsOwnCopyOfTheSameExercise_data()
{
    QTest::addColumn<bool>("exchange");
    QTest::newRow("its copy dragged onto the library") << false;
    QTest::newRow("exchanged with the other copy") << true;
}

void tst_ExerciseParams::okFollowsItsOwnCopyOfTheSameExercise()
{
    QFETCH(bool, exchange);
    // The same exercise twice, the copies told apart by their repetitions, then another.
    addTile(0);
    addTile(0);
    addTile(1);
    // The copies share one ExerciseID, so their repetitions, 1 and 2, are the only way to tell
    // them apart. The records are changed directly, and the window is then loaded again to match.
    gProgram.Exercises[0].Reps = 1;
    gProgram.Exercises[1].Reps = 2;
    w->LoadSelectedExs();
    // Switches the drag mode before the dialog opens, so that dropping slot 0 on slot 1 exchanges
    // the two instead of moving one.
    if (exchange)
        click(w->DragModeOp[1]);
    doubleClickSlot(0);
    dialog()->RepsList->setEditText(QStringLiteral("25"));
    ScriptedDialogs &boxes = m_harness->dialogs;
    boxes.clear();
    if (!exchange) {
        // Deleted: the other copy moves up into its slot; OK refuses and writes nothing.
        dragSlot(w, 0, w->SrcFrame, {2, 2});
        QCOMPARE(gNumExercises, qint16(2));
        QCOMPARE(gProgram.Exercises[0].ExerciseID, gLibrary[0].ExerciseID);
        const ProgramRecord before = gProgram;
        click(button(dialog(), 0));
        QCOMPARE(boxes.messages().size(), 1);
        QVERIFY(boxes.messages().first().startsWith(QStringLiteral("The program has changed")));
        QCOMPARE(gProgram.Exercises, before.Exercises);
        // The value 2 belongs to the copy that moved up. A match by ExerciseID alone would have
        // taken it for the target and written 25 here.
        QCOMPARE(gProgram.Exercises[0].Reps, qint16(2));
    } else {
        // Exchanged in Replace mode: OK writes where its copy went.
        dragSlot(w, 0, w->TargetIm[1]);
        // After the exchange the repetitions read 2, 1. OK must put its 25 into slot 1, where its
        // own copy went, which gives 2, 25.
        QCOMPARE(gProgram.Exercises[0].Reps, qint16(2));
        click(button(dialog(), 0));
        QVERIFY(boxes.asked().isEmpty());
        QCOMPARE(gProgram.Exercises[0].Reps, qint16(2));
        QCOMPARE(gProgram.Exercises[1].Reps, qint16(25));
        QCOMPARE(w->DescLabel[0]->text(), ExerciseTileCaption(0));
        QCOMPARE(w->DescLabel[1]->text(), ExerciseTileCaption(1));
    }
    // The dialog closes in both cases, after a refusal just as after a successful write.
    QVERIFY(!dialog());
}

void tst_ExerciseParams::overflowNamesTheBoxAndKeepsTheDialog()
{
    addTile(0);
    const ExerciseRecord before = gProgram.Exercises[0];
    doubleClickSlot(0);
    // The value does not fit into the 16-bit field, which ends at 32767. It has to be refused, not
    // wrapped round to a negative number.
    dialog()->SetsList->setEditText(QStringLiteral("40000"));
    click(button(dialog(), 0));
    QVERIFY(dialog());
    const QStringList messages = m_harness->dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().contains(QStringLiteral("Sets")));
    QVERIFY(messages.first().contains(QStringLiteral("-32768 to 32767")));
    QCOMPARE(gProgram.Exercises[0], before);
    // The lowest value of the range is itself allowed. The same dialog takes it, so the refusal
    // before has left it usable.
    dialog()->SetsList->setEditText(QStringLiteral("-32768"));
    click(button(dialog(), 0));
    QVERIFY(!dialog());
    QCOMPARE(gProgram.Exercises[0].Sets, qint16(-32768));
}

void tst_ExerciseParams::appendFinishesBeforeEventsRun()
{
    // The status bar lets events run; a drop waiting there must find the append done.
    addTile(0);
    doubleClickTile(1);
    // The drop waits for the first moment at which events run. Nothing after the click lets them
    // run before the count, so a count of 3 shows that the drop took place during the click.
    QTimer::singleShot(0, w, [this] { addTile(2); });
    button(dialog(), 0)->click();
    QCOMPARE(gNumExercises, qint16(3));
    // Had the drop come before the append was complete, tile 2 would stand in slot 1 and tile 1
    // after it, or one of them would be missing.
    QCOMPARE(gProgram.Exercises[1].ExerciseID, gLibrary[1].ExerciseID);
    QCOMPARE(gProgram.Exercises[2].ExerciseID, gLibrary[2].ExerciseID);
}

// ---------------------------------------------------------------- clip

void tst_ExerciseParams::clipCallsAndOneCloseWhicheverWay_data()
{
    QTest::addColumn<QString>("way");
    // Each row ends the dialog in another way, and all of them must meet the same two checks at
    // the end: the close call comes last and comes once.
    QTest::newRow("OK") << "ok";
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("close box") << "frame";
    QTest::newRow("selection window hidden") << "hidden";
    QTest::newRow("main window ends") << "shutdown";
}

void tst_ExerciseParams::clipCallsAndOneCloseWhicheverWay()
{
    QFETCH(QString, way);
    FakeVideoPlayback &video = m_harness->video;
    const int tile = tileWithClip();
    const QString clip = gLibrary[size_t(tile)].Movie;
    doubleClickTile(tile);
    frmExerciseParams *d = dialog();
    // The four buttons pressed give play, pause, stop and rewind in this order, as the list below
    // expects.
    for (int i : {1, 2, 3, 5})
        click(d->cmdControl[size_t(i)]);
    // The whole list is compared, so both the order and the absence of further calls count: the
    // name is checked before the clip is opened, and it is sized and placed before it is shown.
    // The 1 is the handle the fake returned.
    QCOMPARE(video.calls, QStringList({QStringLiteral("exists ") + clip, QStringLiteral("open %1 0 0").arg(clip),
                                       QStringLiteral("size 1"), QStringLiteral("setPos 1 0 0"),
                                       QStringLiteral("show 1"), QStringLiteral("play 1"), QStringLiteral("pause 1"),
                                       QStringLiteral("stop 1"), QStringLiteral("rewind 1")}));
    QCOMPARE(video.parent.data(), static_cast<QWidget *>(d->MovFrame));
    QCOMPARE(d->MovFrame->size(), QSize(162, 139));

    if (way == QLatin1String("ok"))
        click(button(d, 0));
    else if (way == QLatin1String("cancel"))
        click(button(d, 1));
    else if (way == QLatin1String("frame"))
        d->subWindow()->close();
    else if (way == QLatin1String("hidden"))
        click(w->cmdOKCancel[1]);
    else
        WindowRegistry::unloadAll();
    // Windows may be set to be deleted later, and the test does not return to an event loop by
    // itself. Sending these events completes the deletion before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog());
    QCOMPARE(video.calls.last(), QStringLiteral("close 1"));
    QCOMPARE(video.count(QStringLiteral("close")), 1);
}

void tst_ExerciseParams::clipFitsAboveTheButtonsAndBadNamesPlayNothing()
{
    FakeVideoPlayback &video = m_harness->video;
    const int tile = tileWithClip();
    video.clipSize = QSize(640, 480);
    doubleClickTile(tile);
    frmExerciseParams *d = dialog();
    const QSize fitted = d->MovFrame->size();
    QVERIFY(fitted.width() <= frmExerciseParams::movieRoom().width());
    QVERIFY(d->MovFrame->geometry().bottom() < d->BtnFrame->geometry().top());
    // A clip of 640 by 480 is held in a frame of 642 by 499, a ratio of about 1.287. The bare clip
    // would give 1.333, which is outside the tolerance, so the frame's margins have to be part of
    // the scaling.
    QVERIFY(qAbs(double(fitted.width()) / fitted.height() - 642.0 / 499.0) < 0.02);
    click(button(d, 1));

    // Without a media backend nothing opens: no video window, the buttons call with 0.
    video.opens = false;
    video.calls.clear();
    doubleClickTile(tile);
    QCOMPARE(dialog()->hMedia, qint16(0));
    click(dialog()->cmdControl[1]);
    QCOMPARE(video.calls.last(), QStringLiteral("play 0"));
    click(button(dialog(), 1));
    // Handle 0 means that nothing was opened, so there is nothing to close. The list was cleared
    // above, and the first dialog's close does not count here.
    QCOMPARE(video.count(QStringLiteral("close")), 0);

    // An empty name, a path out of the folder, an absolute path, a web address and a file that
    // does not exist: none may get as far as the open call.
    for (const QString &bad : {QStringLiteral(""), QStringLiteral("../MOVIE/1.AVI"), QStringLiteral("/etc/passwd"),
                               QStringLiteral("http://example.com/1.AVI"), QStringLiteral("missing.avi")}) {
        // Opening would succeed again from here on, so a missing open call is due to the name and
        // not to the backend.
        video.opens = true;
        video.calls.clear();
        gLibrary[size_t(tile)].Movie = bad;
        doubleClickTile(tile);
        QCOMPARE(video.count(QStringLiteral("open")), 0);
        QCOMPARE(dialog()->hMedia, qint16(0));
        click(button(dialog(), 1));
    }
}

void tst_ExerciseParams::picturesComeFromTheStoredNames()
{
    const int tile = tileWithClip();
    ExerciseRecord &e = gLibrary[size_t(tile)];
    // The path leads back into the picture folder, to a file that does exist. Its box must stay
    // empty all the same, because a stored name may not carry a path.
    e.Picture[1] = QStringLiteral("../PICTURE/") + e.Picture[0];
    e.Picture[2].clear();
    doubleClickTile(tile);
    frmExerciseParams *d = dialog();
    QVERIFY(!d->Image1[0]->pixmap().isNull());
    QVERIFY(d->Image1[1]->pixmap().isNull());
    QVERIFY(d->Image1[2]->pixmap().isNull());
    QCOMPARE(d->txtInstr[0]->toPlainText(), e.Instruct[0]);
    // Pictures that cannot be shown leave their boxes empty without a message to the user.
    QVERIFY(m_harness->dialogs.asked().isEmpty());

    // Each instruction box shows three whole lines: three lines need no scrolling.
    for (QPlainTextEdit *box : d->txtInstr) {
        box->setPlainText(QStringLiteral("One\nTwo\nThree"));
        // A scroll range that ends at 0 means all the text fits. The height is compared as well,
        // because the box counts its scroll steps in lines and not in pixels.
        QCOMPARE(box->verticalScrollBar()->maximum(), 0);
        QVERIFY(box->viewport()->height() >= 3 * box->fontMetrics().lineSpacing());
    }
}

// Widgets need a full application object, so this main creates one, unlike a main for tests
// without a GUI.
QTEST_MAIN(tst_ExerciseParams)
#include "tst_exerciseparams.moc"
