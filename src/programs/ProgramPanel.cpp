/*
 * Draws the program's exercise slots and carries user actions on them into the program. A change
 * goes first to a ProgramSlots function, which alters the program data and returns a Change with
 * the touched range of slots and a "full" mark; applyChange then redraws that range from gProgram,
 * refreshes the status and reports a problem. Because the drawing reads gProgram and
 * gNumExercises, the data must be changed before the slots are redrawn. The "Show All" part slides
 * the slot panel over the library area and back, pumping events between steps, so a busy flag
 * keeps it from being started twice.
 */
#include "programs/frmExerciseSelection.h"
#include "programs/frmExerciseParams.h"
#include "programs/ExerciseSelectionCommon.h"

#include "core/BusyGuard.h"
#include "core/services/Dialogs.h"
#include "core/services/MainServices.h"
#include "core/model/modGlobals.h"
#include "core/modHelpers.h"
#include "core/model/modProgram.h"
#include "programs/ExerciseTileGrid.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

// The program panel of the selection window: the 20 numbered slots, the changes made to
// them and the "Show All" slide.

using namespace ExerciseSelection;

// ------------------------------------------------------------------ program panel

void frmExerciseSelection::ShowSelEx(int i, QStringList *errors)
{
    // The index is used unchecked for the program, the picture and the caption alike, so callers
    // must pass 0 to kMaxExercises - 1.
    const ExerciseRecord &e = gProgram.Exercises[size_t(i)];
    QString error;
    // The picture is set even when loading reports an error. The error is only collected, so that
    // a redraw of many slots can finish before a box appears.
    TargetIm[size_t(i)]->setPixmap(iconPicture(e.Icon, &error));
    if (!error.isEmpty() && errors)
        *errors << QStringLiteral("Error: ") + QString::number(kInvalidPicture) + QStringLiteral(",  ") + error;
    DescLabel[size_t(i)]->setText(ExerciseTileCaption(i));
    setTextColor(DescLabel[size_t(i)], e.Movie.isEmpty() ? QColor(Qt::black) : kClipBlue);
}

void frmExerciseSelection::ClearSelExSlot(int i)
{
    TargetIm[size_t(i)]->clear();
    DescLabel[size_t(i)]->clear();
}

// Redraws first to last inclusive, cut to the existing slots; first > last draws nothing. With
// three exercises and the range 2 to 4, slot 2 is drawn and slots 3 and 4 are cleared, unless
// filled is set, which draws the whole range whatever the count says.
void frmExerciseSelection::redrawSlots(int first, int last, bool filled, QStringList &errors)
{
    for (int i = std::max(0, first); i <= std::min(last, kMaxExercises - 1); ++i) {
        if (filled || i < gNumExercises)
            ShowSelEx(i, &errors);
        else
            ClearSelExSlot(i);
    }
}

// Shows the first collected error and drops the rest, so a program with many bad pictures brings
// up one box instead of a row of them.
void frmExerciseSelection::showSlotError(const QStringList &errors)
{
    if (!errors.isEmpty())
        MsgBox(errors.first(), MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("SetSelExFromPool"));
}

void frmExerciseSelection::LoadSelectedExs()
{
    QStringList errors;
    redrawSlots(0, kMaxExercises - 1, false, errors);
    showSlotError(errors);
}

// A full program takes precedence over picture errors: those are then not shown.
void frmExerciseSelection::applyChange(const ProgramSlots::Change &change, bool destinationFilled)
{
    // The program is already changed in full; now the slots are redrawn, the status is
    // refreshed (which may let other events run) and at most one box is shown. A slot
    // set from outside is drawn even where it lies past the count its caller raises next.
    QStringList errors;
    redrawSlots(change.first, change.last, destinationFilled, errors);
    mainWindow().SetStatusBarReady();
    if (change.full)
        showFullMessage();
    else
        showSlotError(errors);
}

void frmExerciseSelection::showFullMessage()
{
    MsgBox(QStringLiteral("No room for more exercises.\r\nPlease delete one first."), MsgButtons::OK,
           MsgIcon::Information, QStringLiteral("Exercise list full"));
}

// Adds the exercise held in gTmpExercise, which the caller must fill beforehand. A full program
// leaves the slots undrawn and returns false.
bool frmExerciseSelection::AppendFromTmp()
{
    const ProgramSlots::Change c = ProgramSlots::appendFromTmp();
    if (c.full) {
        showFullMessage();
        return false;
    }
    applyChange(c, true);
    return true;
}

void frmExerciseSelection::ClearSelectedExercises()
{
    frmExerciseParams::CloseOpen(); // the slots it was opened for go
    applyChange(ProgramSlots::clearAll());
}

void frmExerciseSelection::DropSelectedEx(qint16 TargetIdx, const DragSource &Source)
{
    using ProgramSlots::SourceKind;
    // The tile index must lie within both the library count and the vector itself, since the
    // vector is indexed right after.
    if (Source.kind == SourceKind::Tile && Source.index >= 0 && Source.index < gNumLibrary
        && size_t(Source.index) < gLibrary.size()) {
        const ProgramSlots::Change c = ProgramSlots::dropFromLibrary(TargetIdx, gLibrary[size_t(Source.index)]);
        if (c.appended >= 0) {
            // Scrolls up when the new slot starts above the visible part, leaving 2 pixels over
            // it: with its top at 120 and the bar at 300, the bar goes to 118. A slot further down
            // does not move the bar.
            const int top = TargetIm[size_t(c.appended)]->y();
            if (top < VScroll2->value())
                VScroll2->setValue(top - 2);
        }
        applyChange(c);
    } else if (Source.kind == SourceKind::Slot) {
        applyChange(ProgramSlots::dropFromSlot(TargetIdx, Source.index, gDragMode));
    } else {
        gProgram.Modified = true;
        mainWindow().SetStatusBarReady();
    }
}

// Only a dragged slot can be deleted; a library tile dropped here changes nothing.
void frmExerciseSelection::DeleteTarget(const DragSource &Source)
{
    if (Source.kind == ProgramSlots::SourceKind::Slot)
        DeleteSelectedEx(qint16(Source.index));
}

void frmExerciseSelection::DeleteSelectedEx(qint16 idx)
{
    // Empty slots lie at gNumExercises and beyond, so deleting one is ignored without a message.
    if (idx < 0 || idx >= gNumExercises)
        return;
    applyChange(ProgramSlots::deleteSlot(idx));
}

void frmExerciseSelection::SetSelExFromAnother(qint16 DstIdx, qint16 SrcIdx)
{
    const ProgramSlots::Change c = ProgramSlots::copySlot(DstIdx, SrcIdx);
    // An empty range (first > last) means that nothing was copied, so neither slots nor status are
    // refreshed.
    if (c.first <= c.last)
        applyChange(c, true);
}

// Returns true only when the slot was written. A full program is reported with a box, while an
// empty range gives false silently.
bool frmExerciseSelection::SetSelExFromTmp(qint16 DstIdx)
{
    const ProgramSlots::Change c = ProgramSlots::setFromTmp(DstIdx);
    if (c.full) {
        showFullMessage();
        return false;
    }
    if (c.first > c.last)
        return false;
    applyChange(c, true);
    return true;
}

void frmExerciseSelection::TargetIm_MouseDown(int i, const QPoint &globalPos)
{
    // pos() is relative to the parent, so the marker fits the picture only while both have the
    // same parent widget.
    TgtSelectedRect->move(TargetIm[size_t(i)]->pos());
    SrcSelectedRect->hide();
    TgtSelectedRect->show();
    TgtSelectedRect->raise();
    SelectedSlot = qint16(i);
    beginPress({ProgramSlots::SourceKind::Slot, i}, globalPos);
    TargetFrame->setFocus(Qt::MouseFocusReason);
}

void frmExerciseSelection::TargetIm_DblClick(int i)
{
    if (i >= gNumExercises)
        return;
    // The parameter dialog reads source and index from these globals in its constructor, so both
    // must be set before it is shown.
    gParamsSource = ParamsSource::ProgramSlot;
    gParamsIndex = qint16(i);
    showParamsDialog();
}

void frmExerciseSelection::DescLabel_DragOver(int i, const QPoint &posInLabel)
{
    // One arming allows one scroll check: the flag is used up here even if the position calls for
    // no scrolling, which keeps a stream of drag events from racing through the list.
    if (!AutoScrollArmed)
        return;
    AutoScrollArmed = false;
    // The caption's place in the outer frame. With TargetFrame scrolled to -300 and the caption at
    // 280 this gives -20, so the caption is cut off at the top and the list goes one step up.
    const int captionTop = TargetFrame->y() + DescLabel[size_t(i)]->y();
    if (captionTop < 0)
        VScroll2->setValue(std::max(VScroll2->minimum(), VScroll2->value() - VScroll2->singleStep()));
    // 150 twips into the caption: 10 pixels.
    if (posInLabel.y() > 10 && i < 15 && TargetFrame->y() + DescLabel[size_t(i)]->y() > 80)
        VScroll2->setValue(std::min(VScroll2->maximum(), VScroll2->value() + VScroll2->singleStep()));
}

void frmExerciseSelection::ShowAllBtn_Click()
{
    // The slide processes events, so a second click can arrive in the middle of it; it would start
    // another slide from half-moved positions.
    if (m_showAllBusy)
        return;
    m_showAllBusy = true;
    // isHidden() tells whether the bar itself was hidden, independent of its parents, so it serves
    // as the record of which view is showing.
    ToggleShowAll(!VScroll2->isHidden());
    m_showAllBusy = false;
}

// The argument is true while the library view is showing, that is, when the slots are to be
// expanded; it is inverted at once and means the opposite from there on.
void frmExerciseSelection::ToggleShowAll(bool state)
{
    state = !state; // true: back to the library view
    Frame1->setVisible(state);
    ChoicesLabel->setVisible(state);
    EnableButtons(state);
    int direction = 1;
    if (state) {
        ShowAllBtn->setText(QStringLiteral("&Show All"));
        AutoScrollArmed = false;
    } else {
        ShowAllBtn->setText(QStringLiteral("&Show Choices"));
        direction = -1;
        ChoiceOuterFrame->hide();
        VScroll1->hide();
        VScroll2->hide();
        TargetFrame->move(-1, -2);
    }
    const BusyGuard busy; // the slide lets events through
    // The starting geometry is read once and each step is computed from it, so the offsets do not
    // add up.
    const int labelTop = SelectedLabel->y();
    const int panelTop = SelExOuterFrame->y();
    const int panelHeight = SelExOuterFrame->height();
    // Fifteen steps, the first without movement. Top and height change by opposite amounts, so the
    // lower edge stays put: a panel at 200 with height 300 ends at 60 with height 440 when
    // expanding, and returns to 200 and 300 afterwards.
    for (int k = 0; k <= 140; k += 10) {
        SelectedLabel->move(SelectedLabel->x(), labelTop + direction * k);
        SelExOuterFrame->setGeometry(0, panelTop + direction * k, SelExOuterFrame->width(), panelHeight - direction * k);
        QCoreApplication::processEvents();
    }
    if (!state) {
        AutoScrollArmed = true;
    } else {
        // The library tiles return only after the panel has slid down and freed their space.
        ChoiceOuterFrame->show();
        VScroll1->show();
        VScroll2->show();
    }
}

// Used by ToggleShowAll to lock OK, Cancel, the protocol button and the clear button while the
// expanded view is showing.
void frmExerciseSelection::EnableButtons(bool state)
{
    cmdOKCancel[0]->setEnabled(state);
    cmdOKCancel[1]->setEnabled(state);
    cmdProtocol->setEnabled(state);
    cmdClear->setEnabled(state);
}
