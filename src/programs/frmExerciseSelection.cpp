#include "programs/frmExerciseSelection.h"
#include "programs/ExerciseSelectionCommon.h"

#include "core/BusyGuard.h"
#include "core/model/Changes.h"
#include "core/services/Dialogs.h"
#include "core/ErrorGuard.h"
#include "core/services/MainServices.h"
#include "core/model/ProtocolWork.h"
#include "core/model/modClinic.h"
#include "core/model/modGlobals.h"
#include "core/modHelpers.h"
#include "core/model/modProgram.h"
#include "gui/PicklistControls.h"
#include "gui/WindowRegistry.h"
#include "programs/frmExerciseParams.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

// The window itself: its load, its activation and its commands. The layout, the library
// side (tile grid and filter lists), the program panel and the dragging live in their
// own files.

using namespace ExerciseSelection;

// ------------------------------------------------------------------ load

frmExerciseSelection::frmExerciseSelection(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    BusyGuard busy;
    setObjectName(QStringLiteral("frmExerciseSelection"));
    setCaption(QStringLiteral("Select Exercises"));
    setCloseBox(false);
    setClientSize(designedClientSize());
    setMouseTracking(true);
    buildLayout();

    LoadLibraryArray();
    keepWholeLibrary();
    CreateExChoiceControls();
    FillComboFromPicklist(cboProvider);
    FillComboFromPicklist(cboUsage);

    // A program replaced as a whole: its open exercise closes and every slot is drawn anew.
    connect(&changes(), &Changes::exercisesReplaced, this, [this] {
        if (WindowRegistry::find<frmExerciseSelection>() != this)
            return; // unloaded, waiting to be deleted
        frmExerciseParams::CloseOpen();
        LoadSelectedExs();
    });
}

frmExerciseSelection::~frmExerciseSelection()
{
    if (m_drag.pressed)
        qApp->removeEventFilter(this);
    frmExerciseParams::CloseOpen();
}
// ------------------------------------------------------------------ frame and commands

void frmExerciseSelection::activated()
{
    switch (gSelectionMode) {
    case SelectionMode::Nothing:
        mainWindow().UpdateMenu(MenuState::AllEnabled);
        break;
    case SelectionMode::PatientProgram:
        showPatientFields(true);
        mainWindow().UpdateMenu(MenuState::PrintAndPreviewOnly);
        mainWindow().UpdateToolbar(ToolbarState::ExerciseSelection);
        break;
    case SelectionMode::NewProtocol:
    case SelectionMode::ExistingProtocol:
        showPatientFields(false);
        // Nothing prints or previews while a protocol is composed.
        mainWindow().UpdateMenu(MenuState::CommandsLocked);
        break;
    default:
        break;
    }
}

void frmExerciseSelection::showPatientFields(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{lblUsage, cboUsage, lblProvider, cboProvider, cmdProtocol})
        w->setVisible(on);
}

void frmExerciseSelection::InitExerciseSelection(bool RecallSelected)
{
    frmExerciseParams::CloseOpen(); // the slots are about to be drawn anew
    SelectedSlot = -1;
    InitListBoxes();
    LoadPictsInSight();
    if (RecallSelected) {
        LoadProgram(gProgram.InvoiceID);
        ProgramSlots::renewAll();
        // An empty field keeps the text left from the last opening.
        if (!gProgram.Provider.isEmpty())
            showComboText(cboProvider, gProgram.Provider);
        if (!gProgram.Usage.isEmpty())
            showComboText(cboUsage, gProgram.Usage);
    }
    LoadSelectedExs();
}

void frmExerciseSelection::showComboText(QComboBox *combo, const QString &text)
{
    combo->setCurrentText(text);
    // A text longer than the box shows from its start, not scrolled to its end.
    if (combo->lineEdit())
        combo->lineEdit()->setCursorPosition(0);
}

void frmExerciseSelection::comboChosen(QComboBox *combo)
{
    if (combo->lineEdit())
        combo->lineEdit()->setCursorPosition(0);
    gProgram.Modified = true;
    if (combo == cboProvider)
        gProgram.Provider = combo->currentText();
    else
        gProgram.Usage = combo->currentText();
}

void frmExerciseSelection::cmdOKCancel_Click(int index)
{
    // A second press that arrives while the first is storing waits for nothing: it is dropped.
    if (m_commandBusy)
        return;
    m_commandBusy = true;
    struct Release
    {
        bool &flag;
        ~Release() { flag = false; }
    } release{m_commandBusy};
    const QString tag = cmdOKCancel[size_t(index)]->property("tag").toString();
    if (tag == QLatin1String("OK")) {
        if (gSelectionMode == SelectionMode::PatientProgram) {
            if (!gProgram.PatientID) {
                MsgBox(QStringLiteral("No patient is chosen, so the exercise program cannot be stored."),
                       MsgButtons::OK, MsgIcon::Exclamation);
                return;
            }
            gProgram.Modified = true;
            mainWindow().SetStatusBarReady();
            gProgram.Provider = cboProvider->currentText();
            gProgram.Usage = cboUsage->currentText();
            gProgram.Date = NowToTheSecond();
            // The window stays open with the edits when the store fails.
            if (!guarded(QStringLiteral("SaveCurrentProgram"), [] { SaveCurrentProgram(false); }))
                return;
            mainWindow().UpdateToolbar(ToolbarState::PatientCurrent);
        } else if (isProtocolMode(gSelectionMode)) {
            // Closing the editor ended the composition: nothing is left to store.
            if (ProtocolWork::composing()) {
                const bool stored = gSelectionMode == SelectionMode::NewProtocol ? ProtocolWork::AddNewProtocol()
                                                                                 : ProtocolWork::SaveEditedProtocol();
                if (!stored)
                    return; // goes on composing with the list as it is
            }
            ProtocolWork::EndComposition();
        }
    } else if (tag == QLatin1String("Cancel")) {
        if (gSelectionMode == SelectionMode::PatientProgram) {
            guarded(QStringLiteral("LoadProgram"), [] { LoadProgram(gProgram.InvoiceID); });
            ProgramSlots::renewAll();
            mainWindow().UpdateToolbar(ToolbarState::PatientCurrent);
        } else if (isProtocolMode(gSelectionMode)) {
            ProtocolWork::EndComposition();
        }
    } else {
        return;
    }
    frmExerciseParams::CloseOpen();
    hideForm();
    mainWindow().UpdateMenu(MenuState::AllEnabled);
}

void frmExerciseSelection::cmdProtocol_Click()
{
    frmExerciseParams::CloseOpen();
    hideForm();
    mainWindow().showProtocolSelection();
}

void frmExerciseSelection::cmdClear_Click()
{
    ClearSelectedExercises();
}

void frmExerciseSelection::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drag.started)
        mainWindow().SetStatusBarReady();
    Form::mouseMoveEvent(event);
}
