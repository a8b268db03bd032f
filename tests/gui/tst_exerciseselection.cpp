// The exercise-selection window driven as a user drives it: tiles dragged into slots,
// slots moved, exchanged and deleted, the library filtered, the program stored,
// reloaded and cleared; checked against what the window shows and the database holds.

#include "core/modHelpers.h"
#include "core/modSettings.h"
#include "core/model/modGlobals.h"
#include "core/services/Dialogs.h"
#include "gui/Application.h"
#include "gui/WindowRegistry.h"
#include "programs/ExerciseTileFrame.h"
#include "programs/frmExerciseSelection.h"
#include "support/FakeMainWindow.h"
#include "support/GuiHarness.h"
#include "support/ScriptedDialogs.h"
#include "support/SelectionDrags.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <memory>

class tst_ExerciseSelection : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void okStoresProgramAndReopeningShowsIt();
    void tileDropsInsertAppendAndRefuseTheTwentyFirst();
    void slotDragsMoveExchangeAndDelete();
    void clicksAndDoubleClicksAreNoDrops();
    void filterNarrowsGridAndCascades();
    void cancelReloadsAndClearEmpties();
    void failedStoreKeepsWindowOpenWithEdits();
    void showAllEnlargesAndAutoScrollStepsOnce();
    void tilesLoadPicturesOnlyInSight();
    void emptyLibraryGivesEmptyListsAndGrid();
    void settersFromOutsideDrawTheirSlot();
    void okPressedTwiceStoresOnce();
    void okWithoutAPatientStoresNothing();
    void protocolModesHidePatientFieldsAndStoreNothing_data();
    void protocolModesHidePatientFieldsAndStoreNothing();
    void usageCarriesOverToANewProgram();
    void reloadedWindowStartsFresh();
    void statusFollowsThePointerAfterDrops();
    void firstOpeningChoosesNoProviderOrUsage();
    void captionsShowWhole();
    void captionLinesShowWhole();

private:
    frmExerciseSelection *open();
    void choosePatient();
    void dragTile(int tile, QWidget *target, QPoint at = {});
    void clickListEntry(int list, const QString &text, Qt::KeyboardModifiers mods = {});
    QStringList slotIds() const;
    QList<int> storedIds(qint32 invoiceId) const;
    int libraryIndexOf(qint32 exerciseId) const;

    std::unique_ptr<GuiHarness> m_harness;
    TestEnvironment *m_env = nullptr;
    FakeMainWindow *m_fake = nullptr;
    ScriptedDialogs *m_dialogs = nullptr;
    QMainWindow *m_main = nullptr;
    frmExerciseSelection *w = nullptr;
    qint32 m_patient = 0;
};

void tst_ExerciseSelection::init()
{
    m_harness = std::make_unique<GuiHarness>(QSize(900, 700));
    m_env = &m_harness->env;
    m_fake = &m_harness->main;
    m_dialogs = &m_harness->dialogs;
    m_main = &m_harness->window;
    gIconPath = QStringLiteral(CORVANE_TEST_PROGRAM_DIR "/ICON/");
    gMainDb->Execute(
        QStringLiteral("INSERT INTO Patient (FullName, LastName, FirstName) VALUES ('Doe, Jane', 'Doe', 'Jane')"));
    m_patient = gMainDb->scalar(QStringLiteral("SELECT max(PatientID) FROM Patient")).toLong();
}

void tst_ExerciseSelection::cleanup()
{
    w = nullptr;
    m_harness.reset();
}

void tst_ExerciseSelection::choosePatient()
{
    gProgram.PatientID = m_patient;
    gProgram.PatientName = QStringLiteral("Doe, Jane");
    gProgram.InvoiceID.reset();
    gProgram.NewProgram = true;
}

// The main window's start-up loads the window hidden; its "Exercises" opens it.
frmExerciseSelection *tst_ExerciseSelection::open()
{
    if (!WindowRegistry::find<frmExerciseSelection>()) {
        gSelectionMode = SelectionMode::Nothing;
        WindowRegistry::show<frmExerciseSelection>()->hideForm();
    }
    gSelectionMode = SelectionMode::PatientProgram;
    w = WindowRegistry::show<frmExerciseSelection>();
    w->InitExerciseSelection(true);
    return w;
}

void tst_ExerciseSelection::dragTile(int tile, QWidget *target, QPoint at)
{
    if (at.isNull())
        at = target->rect().center();
    QTest::mousePress(w->SrcFrame, Qt::LeftButton, {}, w->SrcFrame->imageRect(tile).center());
    QTest::mouseMove(target, at);
    QVERIFY(w->isDragging());
    QVERIFY(w->dragPicture->isVisible());
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    QVERIFY(!w->isDragging());
    QVERIFY(!w->dragPicture->isVisible());
}

void tst_ExerciseSelection::clickListEntry(int list, const QString &text, Qt::KeyboardModifiers mods)
{
    QListWidget *l = w->ViewList[size_t(list)];
    const auto items = l->findItems(text, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(text));
    l->scrollToItem(items.first());
    QTest::mouseClick(l->viewport(), Qt::LeftButton, mods, l->visualItemRect(items.first()).center());
}

QStringList tst_ExerciseSelection::slotIds() const
{
    QStringList out;
    for (int i = 0; i < gNumExercises; ++i)
        out << QString::number(gProgram.Exercises[size_t(i)].ExerciseID);
    return out;
}

QList<int> tst_ExerciseSelection::storedIds(qint32 invoiceId) const
{
    QList<int> out;
    auto rs = gMainDb->OpenRecordset(QStringLiteral(
                                         "SELECT ExerciseID FROM Exercise WHERE InvoiceID = ? ORDER BY RankOnTape"),
                                     {invoiceId});
    for (; !rs->atEOF(); rs->MoveNext())
        out << rs->field(QStringLiteral("ExerciseID")).toLong();
    return out;
}

int tst_ExerciseSelection::libraryIndexOf(qint32 exerciseId) const
{
    for (int i = 0; i < gNumLibrary; ++i)
        if (gLibrary[size_t(i)].ExerciseID == exerciseId)
            return i;
    return -1;
}

// ---------------------------------------------------------------- main road

void tst_ExerciseSelection::okStoresProgramAndReopeningShowsIt()
{
    choosePatient();
    open();
    QCOMPARE(w->caption(), QStringLiteral("Select Exercises"));
    QVERIFY(w->isShown());
    QCOMPARE(m_fake->menuStates.last(), MenuState::PrintAndPreviewOnly);
    QCOMPARE(m_fake->toolbarStates.last(), ToolbarState::ExerciseSelection);
    QCOMPARE(gNumExercises, qint16(0));
    QVERIFY(w->cmdProtocol->isEnabled()); // opens the protocol selection (tst_protocols)
    QVERIFY(w->cboProvider->count() > 0); // filled from the pick list

    const qint32 first = gLibrary[0].ExerciseID;
    const qint32 second = gLibrary[1].ExerciseID;
    dragTile(0, w->TargetIm[7]); // an empty slot: goes to the first free one
    dragTile(1, w->TargetIm[0]); // a used slot: inserted before it
    QCOMPARE(slotIds(), (QStringList{QString::number(second), QString::number(first)}));
    QCOMPARE(w->DescLabel[0]->text(), ExerciseTileCaption(0));
    QVERIFY(!w->TargetIm[0]->pixmap().isNull());
    QVERIFY(w->DescLabel[2]->text().isEmpty());

    // Typed text is taken at OK without counting as a choice.
    w->cboUsage->setCurrentIndex(-1);
    w->cboProvider->lineEdit()->clear();
    QTest::keyClicks(w->cboProvider->lineEdit(), QStringLiteral("Typed Provider"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QTest::mouseClick(w->cmdOKCancel[0], Qt::LeftButton);

    QVERIFY(!w->isShown());
    QCOMPARE(m_fake->toolbarStates.last(), ToolbarState::PatientCurrent);
    QCOMPARE(m_fake->menuStates.last(), MenuState::AllEnabled);
    QVERIFY(gProgram.InvoiceID);
    const qint32 invoice = *gProgram.InvoiceID;
    QCOMPARE(storedIds(invoice), (QList<int>{second, first}));
    auto inv = gMainDb->OpenRecordset(QStringLiteral("SELECT * FROM Invoice WHERE InvoiceID = ?"), {invoice});
    QCOMPARE(inv->field(QStringLiteral("Provider")).toText(), QStringLiteral("Typed Provider"));
    QCOMPARE(inv->field(QStringLiteral("PatientID")).toLong(), m_patient);
    QVERIFY(inv->field(QStringLiteral("Date")).toDate() >= before);
    // The date is taken to the second: the stored one reads back equal to the one in memory.
    QCOMPARE(gProgram.Date.time().msec(), 0);
    QCOMPARE(inv->field(QStringLiteral("Date")).toDate(), gProgram.Date);

    // OK also stores an unchanged program: it replaces the stored one.
    open();
    QCOMPARE(slotIds(), (QStringList{QString::number(second), QString::number(first)}));
    QTest::mouseClick(w->cmdOKCancel[0], Qt::LeftButton);
    QVERIFY(gProgram.InvoiceID && *gProgram.InvoiceID != invoice);
    QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT count(*) FROM Invoice WHERE PatientID = ?"), {m_patient}).toLong(),
             1);
    QCOMPARE(storedIds(*gProgram.InvoiceID), (QList<int>{second, first}));

    // Choosing the patient again and opening shows the latest stored program.
    gNumExercises = 0;
    choosePatient();
    open();
    QCOMPARE(slotIds(), (QStringList{QString::number(second), QString::number(first)}));
    QCOMPARE(w->DescLabel[1]->text(), ExerciseTileCaption(1));
    QCOMPARE(w->cboProvider->currentText(), QStringLiteral("Typed Provider"));
}

void tst_ExerciseSelection::tileDropsInsertAppendAndRefuseTheTwentyFirst()
{
    choosePatient();
    open();
    for (int i = 0; i < 5; ++i)
        dragTile(i, w->TargetIm[9]);
    QCOMPARE(gNumExercises, qint16(5));
    QVERIFY(gProgram.Modified);
    QCOMPARE(m_fake->statusTexts.last(), QStringLiteral("Status: Ready"));

    // Dropped on slot 2: the exercises from there on move down by one.
    const QStringList five = slotIds();
    dragTile(7, w->TargetIm[2]);
    QCOMPARE(slotIds(),
             (QStringList{five[0], five[1], QString::number(gLibrary[7].ExerciseID), five[2], five[3], five[4]}));

    // The append scrolls back to the row of the slot it fills.
    w->VScroll2->setValue(162);
    gNumExercises = 5;
    w->LoadSelectedExs();
    dragTile(3, w->TargetIm[19]);
    QCOMPARE(w->VScroll2->value(), 82);
    QCOMPARE(w->TargetFrame->y(), -82);

    w->VScroll2->setValue(2);
    for (int guard = 0; gNumExercises < kMaxExercises && guard < kMaxExercises; ++guard)
        dragTile(gNumExercises % 10, w->TargetIm[0]);
    const QStringList full = slotIds();
    m_dialogs->clear();
    dragTile(0, w->TargetIm[0]);
    QCOMPARE(slotIds(), full);
    QCOMPARE(m_dialogs->count(QStringLiteral("message")), 1);
    const MessageRequest r = m_dialogs->asked().first().request;
    QCOMPARE(r.title, QStringLiteral("Exercise list full"));
    QCOMPARE(r.text, QStringLiteral("No room for more exercises.\r\nPlease delete one first."));
    QCOMPARE(r.icon, MsgIcon::Information);

    // The parameters dialog's append is refused beyond the last slot, too.
    gTmpExercise = gLibrary[0];
    QVERIFY(!w->SetSelExFromTmp(gNumExercises));
    QCOMPARE(gNumExercises, qint16(kMaxExercises));
    QCOMPARE(m_dialogs->count(QStringLiteral("message")), 2);
}

void tst_ExerciseSelection::slotDragsMoveExchangeAndDelete()
{
    choosePatient();
    open();
    for (int i = 0; i < 5; ++i)
        dragTile(i, w->TargetIm[9]);
    const QStringList p = slotIds(); // a b c d e

    dragSlot(w, 4, w->TargetIm[1]); // Insert mode: moves to 1, the others close up
    QCOMPARE(slotIds(), (QStringList{p[0], p[4], p[1], p[2], p[3]}));
    dragSlot(w, 1, w->TargetIm[4]);
    QCOMPARE(slotIds(), p);

    QTest::mouseClick(w->DragModeOp[1], Qt::LeftButton);
    QCOMPARE(gDragMode, 1);
    dragSlot(w, 4, w->TargetIm[1]); // Replace mode: the two change places
    QCOMPARE(slotIds(), (QStringList{p[0], p[4], p[2], p[3], p[1]}));
    QTest::mouseClick(w->DragModeOp[0], Qt::LeftButton);
    QCOMPARE(gDragMode, 0);

    // Onto an empty slot, a caption or a number: nothing changes.
    const QStringList now = slotIds();
    dragSlot(w, 0, w->TargetIm[9]);
    dragSlot(w, 0, w->DescLabel[2]);
    dragSlot(w, 0, w->NumLabel[3]);
    QCOMPARE(slotIds(), now);

    // Onto the library: a tile's caption keeps it, a tile's image or free space deletes it.
    dragSlot(w, 0, w->SrcFrame, w->SrcFrame->captionRect(1).center());
    QCOMPARE(slotIds(), now);
    dragSlot(w, 0, w->SrcFrame, w->SrcFrame->imageRect(1).center());
    QCOMPARE(slotIds(), now.mid(1));
    dragSlot(w, 0, w->SrcFrame, {2, 2});
    QCOMPARE(slotIds(), now.mid(2));
    QVERIFY(w->DescLabel[3]->text().isEmpty());

    // Delete removes the pressed slot; the mark stays, so a second Delete takes the next one.
    dragTile(0, w->TargetIm[9]);
    dragTile(1, w->TargetIm[9]);
    const QStringList five = slotIds();
    QTest::mouseClick(w->TargetIm[1], Qt::LeftButton);
    QCOMPARE(w->SelectedSlot, qint16(1));
    QTest::keyClick(w->TargetFrame, Qt::Key_Delete);
    QTest::keyClick(w->TargetFrame, Qt::Key_Delete);
    QCOMPARE(slotIds(), (QStringList{five[0], five[3], five[4]}));
    // After a tile was pressed, Delete deletes nothing.
    QTest::mouseClick(w->SrcFrame, Qt::LeftButton, {}, w->SrcFrame->imageRect(0).center());
    QCOMPARE(w->SelectedSlot, qint16(-1));
    QVERIFY(w->SrcSelectedRect->isVisible());
    QVERIFY(!w->TgtSelectedRect->isVisible());
    QTest::keyClick(w->TargetFrame, Qt::Key_Delete);
    QCOMPARE(slotIds(), (QStringList{five[0], five[3], five[4]}));
}

void tst_ExerciseSelection::clicksAndDoubleClicksAreNoDrops()
{
    choosePatient();
    open();
    dragTile(0, w->TargetIm[9]);
    dragTile(1, w->TargetIm[9]);
    gProgram.Modified = false;
    const QStringList two = slotIds();

    QTest::mouseClick(w->TargetIm[0], Qt::LeftButton);
    QTest::mouseDClick(w->TargetIm[1], Qt::LeftButton);
    QTest::mouseClick(w->SrcFrame, Qt::LeftButton, {}, w->SrcFrame->imageRect(3).center());
    QTest::mouseDClick(w->SrcFrame, Qt::LeftButton, {}, w->SrcFrame->imageRect(3).center());
    QCOMPARE(slotIds(), two);
    QVERIFY(!gProgram.Modified);
    // The double-click handed the library exercise to the parameters dialog.
    QCOMPARE(gParamsSource, ParamsSource::LibraryExercise);
    QCOMPARE(gParamsIndex, qint16(3));
    QTest::mouseDClick(w->TargetIm[1], Qt::LeftButton);
    QCOMPARE(gParamsSource, ParamsSource::ProgramSlot);
    QCOMPARE(gParamsIndex, qint16(1));

    // A drag that returns to its own slot is a drop: nothing moves, the program is modified.
    QTest::mousePress(w->TargetIm[0], Qt::LeftButton, {}, {10, 10});
    QTest::mouseMove(w->TargetIm[0], {40, 40});
    QTest::mouseRelease(w->TargetIm[0], Qt::LeftButton, {}, {40, 40});
    QCOMPARE(slotIds(), two);
    QVERIFY(gProgram.Modified);

    // Hovering shows the exercise; a slot number or free space resets the status.
    const auto hover = [](QWidget *target, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    };
    hover(w->TargetIm[0], {5, 5});
    QCOMPARE(m_fake->statusTexts.last(), QStringLiteral("Exercise: ") + ExerciseSummaryText(0));
    hover(w->NumLabel[0], {3, 3});
    QCOMPARE(m_fake->statusTexts.last(), QStringLiteral("Status: Ready"));
    hover(w->SrcFrame, w->SrcFrame->captionRect(2).center());
    QCOMPARE(m_fake->statusTexts.last(), QStringLiteral("Exercise: ") + gLibrary[2].Desc);
    hover(w->SrcFrame, {1, 1});
    QCOMPARE(m_fake->statusTexts.last(), QStringLiteral("Status: Ready"));

    // A full program: the tile double-click only says so.
    for (int guard = 0; gNumExercises < kMaxExercises && guard < kMaxExercises; ++guard)
        dragTile(0, w->TargetIm[0]);
    m_dialogs->clear();
    gParamsSource = ParamsSource(-1);
    QTest::mouseDClick(w->SrcFrame, Qt::LeftButton, {}, w->SrcFrame->imageRect(4).center());
    QCOMPARE(m_dialogs->count(QStringLiteral("message")), 1);
    QCOMPARE(m_dialogs->asked().first().request.title, QStringLiteral("Exercise list full"));
    QCOMPARE(gParamsSource, ParamsSource(-1));
}

// ---------------------------------------------------------------- filters

void tst_ExerciseSelection::filterNarrowsGridAndCascades()
{
    choosePatient();
    open();
    const int whole = gNumLibrary;
    QCOMPARE(w->SrcFrame->shownCount(), whole);
    for (QListWidget *l : w->ViewList) {
        QCOMPARE(l->item(0)->text(), QStringLiteral("(All)"));
        QVERIFY(l->item(0)->isSelected());
    }
    QVERIFY(w->JointCriteria.isEmpty());
    QVERIFY(w->ViewList[0]->findItems(QStringLiteral("Knee"), Qt::MatchExactly).size() == 1);

    const int reloads = w->filterReloads();
    clickListEntry(0, QStringLiteral("Knee"));
    QCOMPARE(w->JointCriteria, QStringLiteral("Joint LIKE '*Knee*'"));
    QVERIFY(w->MotionCriteria.isEmpty());
    QCOMPARE(w->filterReloads(), reloads + 1);
    QVERIFY(gNumLibrary > 0 && gNumLibrary < whole);
    QCOMPARE(w->SrcFrame->shownCount(), int(gNumLibrary));
    QVERIFY(!w->SrcFrame->isTileShown(gNumLibrary));
    for (int i = 0; i < gNumLibrary; ++i)
        QVERIFY(gLibrary[size_t(i)].Joint.contains(QStringLiteral("Knee"), Qt::CaseInsensitive));
    QCOMPARE(w->SrcFrame->tileCaption(0), gLibrary[0].AbbrevDesc);
    // "Pattern:" offers only the patterns of those exercises, nothing chosen.
    QListWidget *pattern = w->ViewList[1];
    QVERIFY(pattern->selectedItems().isEmpty());
    QVERIFY(pattern->findItems(QStringLiteral("Abduction"), Qt::MatchExactly).isEmpty());
    QVERIFY(!pattern->findItems(QStringLiteral("Stretch"), Qt::MatchExactly).isEmpty());

    // A pattern piece keeps the joint condition; the exercises hold it as one of their pieces.
    clickListEntry(1, QStringLiteral("Flexion"));
    QCOMPARE(w->MotionCriteria, QStringLiteral("Motion In ('Flexion')"));
    QVERIFY(gNumLibrary > 0);
    for (int i = 0; i < gNumLibrary; ++i) {
        QVERIFY(gLibrary[size_t(i)].Joint.contains(QStringLiteral("Knee"), Qt::CaseInsensitive));
        QVERIFY(gLibrary[size_t(i)].Motion.split(QLatin1Char(',')).filter(QStringLiteral("Flexion")).size() == 1);
    }

    // "(All)" in "Type:" while no type is chosen: the filter is the same, nothing reloads.
    const int before = w->filterReloads();
    clickListEntry(2, QStringLiteral("(All)"));
    QCOMPARE(w->filterReloads(), before);

    // Ctrl-click adds a second joint; "(All)" with a value means no condition.
    clickListEntry(0, QStringLiteral("Hip"), Qt::ControlModifier);
    // The values in the list's order.
    QCOMPARE(w->JointCriteria, QStringLiteral("Joint LIKE '*Hip*' OR Joint LIKE '*Knee*'"));
    clickListEntry(0, QStringLiteral("(All)"), Qt::ControlModifier);
    QVERIFY(w->JointCriteria.isEmpty());
    QCOMPARE(int(gNumLibrary), whole);

    // A text written into the public condition is only shown.
    clickListEntry(0, QStringLiteral("Neck"));
    const int neck = gNumLibrary;
    w->JointCriteria = QStringLiteral("1=1) OR (1=1");
    clickListEntry(1, QStringLiteral("(All)"));
    QCOMPARE(int(gNumLibrary), neck);

    // Opening again starts from the whole library.
    open();
    QCOMPARE(int(gNumLibrary), whole);
    QVERIFY(w->JointCriteria.isEmpty());
    QVERIFY(w->ViewList[0]->item(0)->isSelected());
}

void tst_ExerciseSelection::emptyLibraryGivesEmptyListsAndGrid()
{
    gLibraryDb->Execute(QStringLiteral("DELETE FROM ExerciseLibrary"));
    m_env->reopen();
    choosePatient();
    open();
    QCOMPARE(int(gNumLibrary), 0);
    QCOMPARE(w->SrcFrame->shownCount(), 0);
    QCOMPARE(w->VScroll1->maximum(), 0);
    for (QListWidget *l : w->ViewList)
        QCOMPARE(l->count(), 0);
    QVERIFY(w->JointCriteria.isEmpty());
    QCOMPARE(m_dialogs->count(QStringLiteral("message")), 0);
}

// ---------------------------------------------------------------- commands

void tst_ExerciseSelection::cancelReloadsAndClearEmpties()
{
    choosePatient();
    open();
    dragTile(0, w->TargetIm[0]);
    dragTile(1, w->TargetIm[1]);
    QTest::mouseClick(w->cmdOKCancel[0], Qt::LeftButton);
    const QStringList stored = slotIds();

    open();
    dragTile(5, w->TargetIm[0]);
    QTest::mouseClick(w->cmdClear, Qt::LeftButton);
    QCOMPARE(gNumExercises, qint16(0));
    QVERIFY(gProgram.Modified);
    for (QLabel *d : w->DescLabel)
        QVERIFY(d->text().isEmpty());

    QTest::mouseClick(w->cmdOKCancel[1], Qt::LeftButton);
    QVERIFY(!w->isShown());
    QCOMPARE(slotIds(), stored);
    QVERIFY(!gProgram.Modified);
    QCOMPARE(m_fake->toolbarStates.last(), ToolbarState::PatientCurrent);
    QCOMPARE(m_fake->menuStates.last(), MenuState::AllEnabled);
    QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT count(*) FROM Invoice")).toLong(), 1);

    // Clear on an empty program still marks it modified.
    open();
    QTest::mouseClick(w->cmdClear, Qt::LeftButton);
    QTest::mouseClick(w->cmdClear, Qt::LeftButton);
    QVERIFY(gProgram.Modified);

    // A choice from a patient-field list marks the program modified at once.
    open();
    QVERIFY(!gProgram.Modified);
    w->cboUsage->setFocus();
    QTest::keyClick(w->cboUsage, Qt::Key_Down);
    QVERIFY(gProgram.Modified);
    QCOMPARE(gProgram.Usage, w->cboUsage->currentText());
}

void tst_ExerciseSelection::failedStoreKeepsWindowOpenWithEdits()
{
    choosePatient();
    open();
    dragTile(0, w->TargetIm[0]);
    w->cboProvider->setCurrentText(QString(41, QLatin1Char('x'))); // longer than the column allows
    const int toolbarCalls = m_fake->toolbarStates.size();
    QTest::mouseClick(w->cmdOKCancel[0], Qt::LeftButton);
    QVERIFY(w->isShown());
    QCOMPARE(m_dialogs->count(QStringLiteral("message")), 1);
    QCOMPARE(m_dialogs->asked().first().request.title, QStringLiteral("Error in SaveCurrentProgram"));
    QCOMPARE(m_fake->toolbarStates.size(), toolbarCalls);
    QCOMPARE(m_fake->menuStates.last(), MenuState::PrintAndPreviewOnly);
    QCOMPARE(gNumExercises, qint16(1));
    QVERIFY(gProgram.Modified);
    QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT count(*) FROM Invoice")).toLong(), 0);
}

void tst_ExerciseSelection::showAllEnlargesAndAutoScrollStepsOnce()
{
    choosePatient();
    open();
    for (int i = 0; i < 6; ++i)
        dragTile(i, w->TargetIm[9]);
    QCOMPARE(w->ShowAllBtn->text(), QStringLiteral("&Show All"));
    QTest::mouseClick(w->ShowAllBtn, Qt::LeftButton);
    QCOMPARE(w->ShowAllBtn->text(), QStringLiteral("&Show Choices"));
    QCOMPARE(w->SelectedLabel->y(), 20);
    QCOMPARE(w->SelExOuterFrame->geometry(), QRect(0, 36, 449, 303));
    QCOMPARE(w->TargetFrame->y(), -2);
    for (QWidget *hidden : std::initializer_list<QWidget *>{w->ChoiceOuterFrame, w->VScroll1, w->VScroll2, w->Frame1})
        QVERIFY(hidden->isHidden());
    for (QWidget *off :
         std::initializer_list<QWidget *>{w->cmdOKCancel[0], w->cmdOKCancel[1], w->cmdClear, w->cmdProtocol})
        QVERIFY(!off->isEnabled());
    QVERIFY(w->AutoScrollArmed);

    // Dragging over a lower caption, 10 pixels into it, scrolls one row down, once.
    QTest::mousePress(w->TargetIm[0], Qt::LeftButton, {}, {10, 10});
    QTest::mouseMove(w->DescLabel[5], {30, 15});
    QCOMPARE(w->VScroll2->value(), 82);
    QCOMPARE(w->TargetFrame->y(), -82);
    QTest::mouseMove(w->DescLabel[10], {30, 15});
    QCOMPARE(w->VScroll2->value(), 82);
    QTest::mouseRelease(w->DescLabel[10], Qt::LeftButton, {}, {30, 15});
    QCOMPARE(gNumExercises, qint16(6));

    QTest::mouseClick(w->ShowAllBtn, Qt::LeftButton);
    QCOMPARE(w->ShowAllBtn->text(), QStringLiteral("&Show All"));
    QCOMPARE(w->SelectedLabel->y(), 160);
    QCOMPARE(w->SelExOuterFrame->geometry(), QRect(0, 176, 449, 163));
    QVERIFY(!w->ChoiceOuterFrame->isHidden() && !w->VScroll2->isHidden() && !w->Frame1->isHidden());
    QVERIFY(w->cmdOKCancel[0]->isEnabled() && w->cmdClear->isEnabled() && w->cmdProtocol->isEnabled());
    QVERIFY(!w->AutoScrollArmed);

    // "Replace" can be reached inside the window.
    QVERIFY(w->rect().contains(w->Frame2->geometry()));
}

void tst_ExerciseSelection::tilesLoadPicturesOnlyInSight()
{
    // A corrupt icon for one tile in sight and a missing one for another.
    QTemporaryDir icons;
    QDir source(QStringLiteral(CORVANE_TEST_PROGRAM_DIR "/ICON"));
    for (const QString &f : source.entryList(QDir::Files))
        QFile::copy(source.filePath(f), icons.filePath(f));
    gIconPath = icons.path() + QLatin1Char('/');
    choosePatient();
    gSelectionMode = SelectionMode::Nothing;
    w = WindowRegistry::get<frmExerciseSelection>();
    const int corrupt = 2, missing = 3;
    QFile::remove(icons.filePath(gLibrary[corrupt].Icon));
    QFile bad(icons.filePath(gLibrary[corrupt].Icon));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    QFile::remove(icons.filePath(gLibrary[missing].Icon));

    open();
    QCOMPARE(w->ChoiceRowPitch, qint16(76));
    QCOMPARE(w->VScroll1->maximum(), (gNumLibrary - 1) / 5);
    QCOMPARE(w->SrcFrame->height(), w->SrcFrame->captionRect(gNumLibrary - 1).top() + 22 + 4);
    QCOMPARE(w->SrcFrame->imageRect(11).topLeft(), QPoint(107, 156));
    QCOMPARE(w->SrcFrame->captionRect(11).topLeft(), QPoint(105, 209));
    QCOMPARE(w->SrcFrame->captionRect(0).top(), 56);

    for (int i = 0; i < 10; ++i) {
        QVERIFY(w->PictLoaded[size_t(i)]);
        QCOMPARE(w->SrcFrame->tileCaption(i), gLibrary[size_t(i)].AbbrevDesc);
        QCOMPARE(w->SrcFrame->tileCaptionColor(i),
                 gLibrary[size_t(i)].Movie.isEmpty() ? QColor(Qt::black) : QColor(0, 0, 255));
        QCOMPARE(w->SrcFrame->tilePicture(i).isNull(), i == corrupt || i == missing);
    }
    QVERIFY(!w->PictLoaded[10]);
    QVERIFY(w->SrcFrame->tileCaption(10).isEmpty());
    // One message for the corrupt picture, none for the missing one, even as the
    // same rows come into sight again.
    QCOMPARE(m_dialogs->count(QStringLiteral("message")), 1);
    const MessageRequest r = m_dialogs->asked().first().request;
    QCOMPARE(r.title, QStringLiteral("Error in LoadPictsInSight"));
    QVERIFY2(r.text.startsWith(QStringLiteral("Error481 ")), qPrintable(r.text));
    QCOMPARE(r.icon, MsgIcon::None);

    QTest::keyClick(w->VScroll1, Qt::Key_PageDown);
    QCOMPARE(w->VScroll1->value(), 2);
    QCOMPARE(w->SrcFrame->y(), -152);
    QVERIFY(w->PictLoaded[10] && w->PictLoaded[19] && !w->PictLoaded[20]);
    QTest::keyClick(w->VScroll1, Qt::Key_PageUp);
    QCOMPARE(m_dialogs->count(QStringLiteral("message")), 1);

    // Dragging the thumb only moves the grid; the pictures come at its release.
    w->VScroll1->setSliderDown(true);
    w->VScroll1->setSliderPosition(4);
    QCOMPARE(w->SrcFrame->y(), -4 * 76);
    QVERIFY(!w->PictLoaded[20]);
    w->VScroll1->setSliderDown(false);
    QVERIFY(w->PictLoaded[20]);

    // A filter change clears every tile at once: held at a row the old filter loaded,
    // the thumb shows nothing of it. The corrupt picture comes into sight again unreported.
    m_dialogs->clear();
    w->VScroll1->setValue(0);
    clickListEntry(0, w->ViewList[0]->item(1)->text());
    clickListEntry(0, QStringLiteral("(All)"));
    QCOMPARE(w->SrcFrame->tileCaption(corrupt), gLibrary[corrupt].AbbrevDesc);
    w->VScroll1->setSliderDown(true);
    w->VScroll1->setSliderPosition(4);
    for (int i = 10; i < w->SrcFrame->shownCount(); ++i) {
        QVERIFY2(w->SrcFrame->tileCaption(i).isEmpty(), qPrintable(QString::number(i)));
        QVERIFY(w->SrcFrame->tilePicture(i).isNull());
    }
    w->VScroll1->setSliderDown(false);
    QCOMPARE(w->SrcFrame->tileCaption(20), gLibrary[20].AbbrevDesc);
    QCOMPARE(m_dialogs->count(QStringLiteral("message")), 0);

    // A tile dropped onto the library changes nothing.
    QTest::mouseClick(w->SrcFrame, Qt::LeftButton, {}, w->SrcFrame->imageRect(20).center());
    QTest::mousePress(w->SrcFrame, Qt::LeftButton, {}, w->SrcFrame->imageRect(20).center());
    QTest::mouseMove(w->SrcFrame, w->SrcFrame->imageRect(22).center());
    QTest::mouseRelease(w->SrcFrame, Qt::LeftButton, {}, w->SrcFrame->imageRect(22).center());
    QCOMPARE(gNumExercises, qint16(0));
}

// The parameters dialog appends through SetSelExFromTmp before it raises the count.
void tst_ExerciseSelection::settersFromOutsideDrawTheirSlot()
{
    choosePatient();
    open();
    gTmpExercise = gLibrary[4];
    gTmpExercise.AbbrevDesc = QStringLiteral("<b>Knee</b> lift");
    QVERIFY(w->SetSelExFromTmp(gNumExercises));
    ++gNumExercises;
    QCOMPARE(w->DescLabel[0]->text(), ExerciseTileCaption(0));
    QVERIFY(w->DescLabel[0]->text().contains(QLatin1String("<b>")));
    QCOMPARE(w->DescLabel[0]->textFormat(), Qt::PlainText); // shown as it stands
    QVERIFY(!w->TargetIm[0]->pixmap().isNull());
    w->SetSelExFromAnother(1, 0);
    QCOMPARE(w->DescLabel[1]->text(), ExerciseTileCaption(0));
}

void tst_ExerciseSelection::okPressedTwiceStoresOnce()
{
    choosePatient();
    open();
    dragTile(0, w->TargetIm[0]);
    // The store shows a status first, which lets a second press in.
    QTimer::singleShot(0, w, [this] { w->cmdOKCancel[0]->click(); });
    w->cmdOKCancel[0]->click();
    QCoreApplication::processEvents();
    QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT count(*) FROM Invoice")).toLong(), 1);
    QCOMPARE(m_fake->toolbarStates.count(ToolbarState::PatientCurrent), 1);
}

void tst_ExerciseSelection::okWithoutAPatientStoresNothing()
{
    open();
    dragTile(0, w->TargetIm[0]);
    QTest::mouseClick(w->cmdOKCancel[0], Qt::LeftButton);
    QCOMPARE(m_dialogs->count(QStringLiteral("message")), 1);
    QVERIFY(w->isShown());
    QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT count(*) FROM Invoice")).toLong(), 0);
}

void tst_ExerciseSelection::protocolModesHidePatientFieldsAndStoreNothing_data()
{
    QTest::addColumn<SelectionMode>("mode");
    QTest::addColumn<int>("button");
    QTest::newRow("new protocol, OK") << SelectionMode::NewProtocol << 0;
    QTest::newRow("existing protocol, Cancel") << SelectionMode::ExistingProtocol << 1;
}

void tst_ExerciseSelection::protocolModesHidePatientFieldsAndStoreNothing()
{
    QFETCH(SelectionMode, mode);
    QFETCH(int, button);
    choosePatient();
    gSelectionMode = mode;
    w = WindowRegistry::show<frmExerciseSelection>();
    for (QWidget *c : std::initializer_list<QWidget *>{w->lblProvider, w->cboProvider, w->lblUsage, w->cboUsage})
        QVERIFY(c->isHidden());
    QCOMPARE(m_fake->menuStates.last(), MenuState::CommandsLocked); // nothing prints a protocol being composed
    dragTile(0, w->TargetIm[0]);
    QTest::mouseClick(w->cmdOKCancel[size_t(button)], Qt::LeftButton);
    QVERIFY(!w->isShown());
    QCOMPARE(m_fake->menuStates.last(), MenuState::AllEnabled);
    QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT count(*) FROM Invoice")).toLong(), 0);
    // Back in program mode the patient's fields show again.
    open();
    QVERIFY(!w->cboProvider->isHidden());
}

void tst_ExerciseSelection::usageCarriesOverToANewProgram()
{
    choosePatient();
    open();
    w->cboUsage->setCurrentIndex(w->cboUsage->findText(QStringLiteral("Gym")));
    QTest::mouseClick(w->cmdOKCancel[0], Qt::LeftButton);
    // Another patient, without a stored program.
    gMainDb->Execute(QStringLiteral("INSERT INTO Patient (FullName) VALUES ('Roe, Ray')"));
    gProgram.PatientID = gMainDb->scalar(QStringLiteral("SELECT max(PatientID) FROM Patient")).toLong();
    gProgram.PatientName = QStringLiteral("Roe, Ray");
    gProgram.InvoiceID.reset();
    gProgram.NewProgram = true;
    open();
    QCOMPARE(w->cboUsage->currentText(), QStringLiteral("Gym"));
    QTest::mouseClick(w->cmdOKCancel[0], Qt::LeftButton);
    QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT Usage FROM Invoice WHERE PatientID = ?1"), {*gProgram.PatientID})
                 .toText(),
             QStringLiteral("Gym"));
}

// The library window unloads the window after edits and loads it again: a fresh state.
void tst_ExerciseSelection::reloadedWindowStartsFresh()
{
    choosePatient();
    open();
    clickListEntry(0, QStringLiteral("Knee"));
    QVERIFY(!gLibraryRs->Filter().isEmpty());
    w->DragModeOp[1]->click();
    QCOMPARE(gDragMode, 1);
    w->hideForm();
    w->unloadForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!WindowRegistry::find<frmExerciseSelection>());
    gSelectionMode = SelectionMode::Nothing;
    w = WindowRegistry::show<frmExerciseSelection>();
    w->hideForm();
    QCOMPARE(gDragMode, 0);
    QCOMPARE(w->SelectedSlot, qint16(-1));
    open();
    QVERIFY(gLibraryRs->Filter().isEmpty());
    QCOMPARE(int(gNumLibrary), gLibraryRs->RecordCount());
    QVERIFY(w->JointCriteria.isEmpty());
}

// ---------------------------------------------------------------- after a drop

void tst_ExerciseSelection::statusFollowsThePointerAfterDrops()
{
    choosePatient();
    open();
    // Real pointer events: through the window, as the window system delivers them, so
    // that Qt's own press-and-release bookkeeping takes part.
    QWindow *win = w->window()->windowHandle();
    QVERIFY(win);
    const auto at = [](QWidget *target, QPoint p) { return target->mapTo(target->window(), p); };
    const auto drag = [&](QWidget *from, QPoint fromAt, QWidget *to) {
        QTest::mousePress(win, Qt::LeftButton, {}, at(from, fromAt));
        QTest::mouseMove(win, at(to, {30, 20}));
        QVERIFY(w->isDragging());
        QTest::mouseRelease(win, Qt::LeftButton, {}, at(to, {30, 20}));
        QVERIFY(!w->isDragging());
    };
    // The status texts seen while the pointer goes over two used slots, an empty one, a
    // tile and the first slot again.
    const auto hoverTexts = [&] {
        const std::pair<QWidget *, QPoint> path[] = {{w->TargetIm[0], {5, 5}},
                                                     {w->TargetIm[1], {6, 6}},
                                                     {w->TargetIm[4], {8, 8}},
                                                     {w->SrcFrame, w->SrcFrame->imageRect(3).center()},
                                                     {w->TargetIm[0], {7, 7}}};
        QStringList seen;
        for (const auto &[target, p] : path) {
            QTest::mouseMove(win, at(target, p));
            QCoreApplication::processEvents();
            seen << m_fake->statusTexts.last();
        }
        return seen;
    };
    const auto expected = [] {
        return QStringList{QStringLiteral("Exercise: ") + ExerciseSummaryText(0),
                           QStringLiteral("Exercise: ") + ExerciseSummaryText(1), QStringLiteral("Status: Ready"),
                           QStringLiteral("Exercise: ") + gLibrary[3].Desc,
                           QStringLiteral("Exercise: ") + ExerciseSummaryText(0)};
    };
    drag(w->SrcFrame, w->SrcFrame->imageRect(0).center(), w->TargetIm[0]);
    drag(w->SrcFrame, w->SrcFrame->imageRect(1).center(), w->TargetIm[0]);
    QCOMPARE(gNumExercises, qint16(2));
    QCOMPARE(hoverTexts(), expected());
    w->DragModeOp[1]->click();
    drag(w->TargetIm[1], {35, 26}, w->TargetIm[0]); // exchanged
    QCOMPARE(gProgram.Exercises[0].ExerciseID, gLibrary[0].ExerciseID);
    QCOMPARE(hoverTexts(), expected());
}

void tst_ExerciseSelection::firstOpeningChoosesNoProviderOrUsage()
{
    choosePatient();
    open();
    QVERIFY(w->cboProvider->count() > 0 && w->cboUsage->count() > 0);
    QCOMPARE(w->cboProvider->currentText(), QString());
    QCOMPARE(w->cboUsage->currentText(), QString());
    QCOMPARE(w->cboProvider->currentIndex(), -1);
    dragTile(0, w->TargetIm[0]);
    QTest::mouseClick(w->cmdOKCancel[0], Qt::LeftButton);
    QVERIFY(gProgram.InvoiceID);
    auto inv = gMainDb->OpenRecordset(QStringLiteral("SELECT Provider, Usage FROM Invoice WHERE InvoiceID = ?"),
                                      {*gProgram.InvoiceID});
    QCOMPARE(inv->field(QStringLiteral("Provider")).toText(), QString());
    QCOMPARE(inv->field(QStringLiteral("Usage")).toText(), QString());
    QVERIFY(SaveSettings());
    QSettings settings(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
    QCOMPARE(settings.value(QStringLiteral("Options/Provider")).toString(), QString());

    // Reopened, the stored program without a choice leaves both empty.
    open();
    QCOMPARE(w->cboProvider->currentText(), QString());
    QCOMPARE(w->cboUsage->currentText(), QString());
}

void tst_ExerciseSelection::captionsShowWhole()
{
    choosePatient();
    gProgram.Provider = QStringLiteral("Dr. A. Rivera, PT");
    gProvider = gProgram.Provider;
    open();
    w->show();
    QCoreApplication::processEvents();
    // The combo shows the start of a text longer than itself.
    QCOMPARE(w->cboProvider->currentText(), QStringLiteral("Dr. A. Rivera, PT"));
    QCOMPARE(w->cboProvider->lineEdit()->cursorPosition(), 0);
    // Both combos lie above the library area they reach into, their bottom edge in sight.
    for (QComboBox *combo : {w->cboProvider, w->cboUsage}) {
        QWidget *atBottom = w->childAt(combo->geometry().center().x(), combo->geometry().bottom());
        QVERIFY2(atBottom == combo || combo->isAncestorOf(atBottom), qPrintable(combo->objectName()));
    }
    // The "Drag Mode" options lie inside the frame's border, below its caption.
    for (QRadioButton *op : w->DragModeOp) {
        QVERIFY(op->y() >= w->Frame2->fontMetrics().height() / 2 + 1);
        QVERIFY(op->geometry().bottom() < w->Frame2->height() - 1);
    }
    // No horizontal scroll bar in the lists; "Range of Motion" fits the type list.
    QListWidget *types = w->ViewList[2];
    const auto rom = types->findItems(QStringLiteral("Range of Motion"), Qt::MatchExactly);
    QVERIFY(!rom.isEmpty());
    for (QListWidget *l : w->ViewList)
        QCOMPARE(l->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Every entry, margins included, needs no more than the list's inside width.
    for (QListWidget *l : w->ViewList)
        QVERIFY2(l->sizeHintForColumn(0) <= l->viewport()->width(), qPrintable(l->objectName()));
    QVERIFY(types->visualItemRect(rom.first()).width() <= types->viewport()->width());
    // A slot caption wider than its label breaks between words instead of being cut at both ends.
    gTmpExercise = gLibrary[0];
    gTmpExercise.AbbrevDesc = QStringLiteral("Adductor Squeeze");
    QVERIFY(w->SetSelExFromTmp(0));
    QLabel *caption = w->DescLabel[0];
    QVERIFY(caption->wordWrap());
    const QRect needed = caption->fontMetrics().boundingRect(QRect(0, 0, caption->width(), 1000),
                                                             Qt::TextWordWrap | Qt::AlignHCenter,
                                                             QStringLiteral("Adductor Squeeze"));
    QVERIFY(needed.width() <= caption->width());
    // A tile's caption breaks the same way: drawn, no text touches either end of its place.
    w->SrcFrame->setTileCaption(0, QStringLiteral("Adductor Squeeze"), Qt::black);
    const QImage drawn = w->SrcFrame->grab(w->SrcFrame->captionRect(0)).toImage();
    const QRgb background = w->SrcFrame->palette().color(QPalette::Window).rgb();
    bool inked = false;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            inked = inked || drawn.pixel(x, y) != background;
        QVERIFY2(drawn.pixel(0, y) == background && drawn.pixel(drawn.width() - 1, y) == background,
                 qPrintable(QString::number(y)));
    }
    QVERIFY(inked);
}

namespace {
// The runs of rows with ink (text darker than mid grey) in an area of an image: one run
// per line of text shown.
QList<QPair<int, int>> inkRows(const QImage &image, const QRect &area)
{
    QList<QPair<int, int>> runs;
    bool inRun = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        for (int x = area.left(); x <= area.right() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink && !inRun)
            runs.append({y, y});
        if (ink)
            runs.last().second = y;
        inRun = ink;
    }
    return runs;
}

// Every line as tall as the first one, less a row at most, or less the descenders when
// the first line has them and another has none (slack rows): none is cut off at the bottom.
bool linesWhole(const QList<QPair<int, int>> &runs, int slack = 1)
{
    for (const auto &run : runs)
        if (run.second - run.first < runs.first().second - runs.first().first - slack)
            return false;
    return true;
}
} // namespace

void tst_ExerciseSelection::captionLinesShowWhole()
{
    choosePatient();
    open();
    w->show();
    // A tile's caption on two lines, both whole within the rows down to the next row's pictures.
    w->SrcFrame->setTileCaption(1, QStringLiteral("Adductor Squeeze"), Qt::black);
    const QRect room = w->SrcFrame->captionRoom(1);
    QCOMPARE(room.bottom() + 1, w->SrcFrame->imageRect(6).top());
    const QImage tiles = w->SrcFrame->grab().toImage();
    const auto tileLines = inkRows(tiles, room.adjusted(1, 0, -1, 0));
    QCOMPARE(tileLines.size(), 2);
    QVERIFY(linesWhole(tileLines));

    // A slot's caption whose short name is wider than the label, whole within the label.
    gTmpExercise = gLibrary[0];
    gTmpExercise.AbbrevDesc = QStringLiteral("Adductor Squeeze");
    gTmpExercise.Hold = 5;
    QVERIFY(w->SetSelExFromTmp(0));
    QLabel *slot = w->DescLabel[0];
    QCOMPARE(slot->text(),
             QStringLiteral("Adductor Squeeze\n%1r/5s/%2x").arg(gTmpExercise.Reps).arg(gTmpExercise.Sets));
    const QImage caption = slot->grab().toImage();
    // Its short name is narrowed onto one line or broken onto two: either way every line
    // is whole, none reaches the label's bottom and no text is cut at its sides.
    const auto slotLines = inkRows(caption, caption.rect());
    QVERIFY(slotLines.size() >= 2);
    // "10r/5s/2x" has no descenders, "Squeeze" has.
    QVERIFY(linesWhole(slotLines, (slotLines.first().second - slotLines.first().first + 1) / 4));
    QVERIFY(slotLines.last().second < caption.height() - 1);
    QVERIFY(inkRows(caption, QRect(0, 0, 1, caption.height())).isEmpty());
    QVERIFY(inkRows(caption, QRect(caption.width() - 1, 0, 1, caption.height())).isEmpty());
    // A caption of two lines keeps the window's font.
    gTmpExercise.AbbrevDesc = QStringLiteral("Bridging");
    QVERIFY(w->SetSelExFromTmp(1));
    const QImage shortCaption = w->DescLabel[1]->grab().toImage();
    QCOMPARE(inkRows(shortCaption, shortCaption.rect()).size(), 2);

    // "&Show Choices" below its picture on two whole lines, not cut to "Sho...ces".
    QTest::mouseClick(w->ShowAllBtn, Qt::LeftButton);
    QCOMPARE(w->ShowAllBtn->text(), QStringLiteral("&Show Choices"));
    const QImage button = w->ShowAllBtn->grab().toImage();
    const int below = w->ShowAllBtn->iconSize().height() + 6;
    const auto buttonLines = inkRows(button, QRect(3, below, button.width() - 6, button.height() - below - 3));
    QCOMPARE(buttonLines.size(), 2);
    for (const auto &line : buttonLines) // the letters' full height, not the cut top of a third line
        QVERIFY(line.second - line.first + 1 >= w->ShowAllBtn->fontMetrics().capHeight());
    QTest::mouseClick(w->ShowAllBtn, Qt::LeftButton);
}

int main(int argc, char **argv)
{
    TestEnvironment::prepareProcess();
    Application app(argc, argv);
    tst_ExerciseSelection t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_exerciseselection.moc"
