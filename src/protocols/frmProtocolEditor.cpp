/*
 * Shows the stored protocols in a picker and turns its four buttons into closing the form,
 * starting a composition or deleting the chosen protocol. New and Edit first set the patient's
 * program aside through ProtocolWork, then clear or fill the shared exercise list and hand over to
 * the exercise-selection window. While that composition runs, updateEnabled locks the controls
 * here; the protocolStored and compositionEnded signals refill the list and unlock them. Closing
 * the form ends a composition that is still running.
 */
#include "protocols/frmProtocolEditor.h"

#include "core/ErrorGuard.h"
#include "core/model/Changes.h"
#include "core/model/ProtocolStore.h"
#include "core/model/ProtocolWork.h"
#include "core/model/modGlobals.h"
#include "core/services/Dialogs.h"
#include "core/services/MainWindowServices.h"
#include "gui/ButtonArray.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"
#include "gui/WindowRegistry.h"
#include "programs/frmExerciseParams.h"
#include "programs/frmExerciseSelection.h"
#include "protocols/ProtocolPicker.h"

#include <QComboBox>
#include <QFrame>
#include <QListWidget>
#include <QToolButton>

namespace {

// The values are positions in the specs list of the constructor, so they index cmdOKCancel and
// arrive as the click index. Reordering the specs means reordering these.
enum Button { OK = 0, New = 1, Edit = 2, Delete = 3 };

} // namespace

frmProtocolEditor::frmProtocolEditor(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmProtocolEditor"));
    setCaption(QStringLiteral("Protocol Editor"));
    setClientSizeTwips(6000, 4440);
    // Open beside the selection window that composes a protocol, never covered by it.
    setStaysInFront(true);

    m_picker = new ProtocolPicker(this);
    lblProtocolName = m_picker->lblProtocolName;
    cboProtocol = m_picker->cboProtocol;
    lblExercises = m_picker->lblExercises;
    lstProtocol = m_picker->lstProtocol;
    connect(m_picker, &ProtocolPicker::chosen, this, [this] { updateEnabled(); });

    const std::vector<ButtonSpec> specs{{QStringLiteral("OK"), QRect(4800, 120, 1095, 855), QStyle::SP_DialogOkButton},
                                        {QStringLiteral("New"), QRect(4800, 1200, 1095, 855), QStyle::SP_FileIcon},
                                        {QStringLiteral("Edit"), QRect(4800, 2160, 1095, 855),
                                         QStyle::SP_FileDialogDetailedView},
                                        {QStringLiteral("Delete"), QRect(4800, 3120, 1095, 855), QStyle::SP_TrashIcon}};
    cmdOKCancel = CreateButtonArray(this, QStringLiteral("cmdOKCancel"), specs,
                                    [this](int i) { cmdOKCancel_Click(i); });
    // Named by their designed indices: 0, 2, 3 and 4.
    const int designed[4] = {0, 2, 3, 4};
    // Object names and positions differ after the first button: Edit sits at position 2 but is
    // named cmdOKCancel_3. Code here goes by position.
    for (int i = 0; i < 4; ++i)
        cmdOKCancel[size_t(i)]->setObjectName(QStringLiteral("cmdOKCancel_%1").arg(designed[i]));
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(Twips::rect(4800, 1080, 1080, 15));

    // A protocol stored from the composition is listed; the end of it frees the commands.
    connect(&changes(), &Changes::protocolStored, this, [this] {
        if (isLoaded())
            FillcboProtocol();
    });
    connect(&changes(), &Changes::compositionEnded, this, [this] {
        if (isLoaded())
            updateEnabled();
    });

    CenterForm(this);
    FillcboProtocol();
    mainWindow().UpdateToolbar(ToolbarState::HelpOnly);
}

bool frmProtocolEditor::isLoaded() const
{
    return WindowRegistry::find<frmProtocolEditor>() == this;
}

frmProtocolEditor::~frmProtocolEditor() = default;

qint32 frmProtocolEditor::CurProtocolID() const
{
    return m_picker->CurProtocolID;
}

void frmProtocolEditor::FillcboProtocol()
{
    m_picker->FillcboProtocol();
    updateEnabled();
}

// Must run after anything that changes the chosen protocol or the composing state. Edit and Delete
// also need a chosen protocol, and id 0 stands for none.
void frmProtocolEditor::updateEnabled()
{
    // While a protocol is composed, nothing here may change what is being stored.
    const bool free = !ProtocolWork::composing();
    cboProtocol->setEnabled(free);
    lstProtocol->setEnabled(free);
    cmdOKCancel[OK]->setEnabled(free);
    cmdOKCancel[New]->setEnabled(free);
    cmdOKCancel[Edit]->setEnabled(free && CurProtocolID() != 0);
    cmdOKCancel[Delete]->setEnabled(free && CurProtocolID() != 0);
}

void frmProtocolEditor::cmdOKCancel_Click(int index)
{
    // Repeats the rule of updateEnabled, so a click that still arrives during a composition
    // changes nothing.
    if (ProtocolWork::composing())
        return;
    switch (index) {
    case OK:
        unloadForm(); // the close handler gives the window states
        break;
    case New:
        startComposing(SelectionMode::NewProtocol);
        break;
    case Edit:
        if (CurProtocolID() != 0)
            startComposing(SelectionMode::ExistingProtocol);
        break;
    case Delete:
        if (CurProtocolID() != 0)
            DeleteProtocol(CurProtocolID(), true);
        break;
    default:
        break;
    }
}

void frmProtocolEditor::InitSelExsFromProtocol(qint32 ProtocolID)
{
    ProtocolStore::loadIntoProgram(ProtocolID);
}

bool frmProtocolEditor::SaveEditedProtocol()
{
    return ProtocolWork::SaveEditedProtocol();
}

bool frmProtocolEditor::AddNewProtocol()
{
    return ProtocolWork::AddNewProtocol();
}

// ProtocolWork::begin has to come before the list is cleared or loaded, since it copies the
// patient's exercises from the same globals that are then overwritten.
void frmProtocolEditor::startComposing(SelectionMode mode)
{
    frmExerciseSelection *selection = WindowRegistry::get<frmExerciseSelection>();
    if (mode == SelectionMode::ExistingProtocol) {
        // Id and name are copied now, so the composition keeps naming this protocol whatever the
        // picker shows later.
        const ProtocolStore::Entry editing{CurProtocolID(), m_picker->chosenName()};
        ProtocolWork::begin(editing);
        // The slots change only once the whole protocol is read.
        if (!guarded(QStringLiteral("InitSelExsFromProtocol"), [&] { InitSelExsFromProtocol(editing.id); })) {
            // Loading failed, so the patient's program is put back and the selection window is not
            // shown.
            ProtocolWork::end();
            return;
        }
    } else {
        ProtocolWork::begin(std::nullopt);
        selection->ClearSelectedExercises();
    }
    updateEnabled();
    gSelectionMode = mode;
    selection->showForm();
    selection->InitExerciseSelection(false);
}

void frmProtocolEditor::DeleteProtocol(qint32 ProtocolID, bool Ask)
{
    // With Ask false the question is skipped. Any answer other than Yes leaves the protocol in
    // place.
    if (Ask
        && MsgBox(QStringLiteral("Are you sure you want to delete: ") + m_picker->chosenName(), MsgButtons::YesNo,
                  MsgIcon::Exclamation, QStringLiteral("Delete Protocol"), 1)
               != MsgResult::Yes)
        return;
    guarded(QStringLiteral("DeleteProtocol"), [ProtocolID] { ProtocolStore::deleteProtocol(ProtocolID); });
    // Refills even when the delete failed, so the list shows what the database really holds.
    FillcboProtocol();
}

void frmProtocolEditor::finishStates()
{
    mainWindow().UpdateToolbar(gProgram.PatientID ? ToolbarState::PatientCurrent : ToolbarState::NoPatient);
}

bool frmProtocolEditor::queryUnload()
{
    // A repeated close request is accepted at once, without ending the composition or setting the
    // window states a second time.
    if (m_closing)
        return true;
    m_closing = true;
    // The patient's program is given back even during shutdown, but then the other windows, menu
    // and toolbar are left alone.
    const bool ending = mainWindow().shuttingDown();
    if (ProtocolWork::composing()) {
        // Closing the editor ends the composition as the selection window's Cancel would.
        ProtocolWork::end();
        if (!ending) {
            // The selection window is hidden only if it exists and is showing, and its open
            // parameter windows are closed before it.
            if (auto *selection = WindowRegistry::find<frmExerciseSelection>(); selection && selection->isShown()) {
                frmExerciseParams::CloseOpen();
                selection->hideForm();
            }
            mainWindow().UpdateMenu(MenuState::AllEnabled);
            mainWindow().SetStatusBarReady();
        }
    }
    if (!ending)
        finishStates();
    return true;
}
