/*
 * Lets the user pick a stored protocol and load it into the program's exercise list. OK, Cancel
 * and the close box all lead back to the selection window, and only OK loads. The m_answered flag
 * joins the two exits: a button click sets it before unloading, so queryUnload does not show the
 * selection window again.
 */
#include "protocols/frmSelectProtocol.h"

#include "core/ErrorGuard.h"
#include "core/model/ProtocolStore.h"
#include "core/services/MainWindowServices.h"
#include "gui/ButtonArray.h"
#include "gui/UiHelpers.h"
#include "gui/WindowRegistry.h"
#include "programs/frmExerciseSelection.h"
#include "protocols/ProtocolPicker.h"

#include <QComboBox>
#include <QToolButton>

namespace {
constexpr int kOK = 0;
constexpr int kCancel = 1;
} // namespace

frmSelectProtocol::frmSelectProtocol(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmSelectProtocol"));
    setCaption(QStringLiteral("Protocol Selection"));
    setClientSizeTwips(6090, 4440);

    m_picker = new ProtocolPicker(this);
    lblProtocolName = m_picker->lblProtocolName;
    cboProtocol = m_picker->cboProtocol;
    lblExercises = m_picker->lblExercises;
    lstProtocol = m_picker->lstProtocol;

    const std::vector<ButtonSpec> specs{{QStringLiteral("OK"), QRect(4920, 120, 1095, 855), QStyle::SP_DialogOkButton},
                                        {QStringLiteral("Cancel"), QRect(4920, 1080, 1095, 855),
                                         QStyle::SP_DialogCancelButton}};
    cmdOKCancel = CreateButtonArray(this, QStringLiteral("cmdOKCancel"), specs,
                                    [this](int i) { cmdOKCancel_Click(i); });
    setEscapeButton(cmdOKCancel[kCancel]);

    CenterForm(this);
    FillcboProtocol();
}

frmSelectProtocol::~frmSelectProtocol() = default;

qint32 frmSelectProtocol::CurProtocolID() const
{
    return m_picker->CurProtocolID;
}

void frmSelectProtocol::FillcboProtocol()
{
    m_picker->FillcboProtocol();
}

void frmSelectProtocol::InitSelExsFromProtocol(qint32 ProtocolID)
{
    ProtocolStore::loadIntoProgram(ProtocolID);
}

void frmSelectProtocol::showSelection()
{
    if (auto *selection = WindowRegistry::find<frmExerciseSelection>())
        selection->showForm();
}

void frmSelectProtocol::cmdOKCancel_Click(int index)
{
    // One answer per window: further clicks are ignored once a button has been handled.
    if (m_answered)
        return;
    m_answered = true;
    showSelection();
    // Runs under guarded, and its result is not checked: the window closes whether or not the
    // protocol could be loaded.
    if (index == kOK)
        guarded(QStringLiteral("InitSelExsFromProtocol"), [this] { InitSelExsFromProtocol(CurProtocolID()); });
    unloadForm();
}

bool frmSelectProtocol::queryUnload()
{
    // The close box acts as "Cancel"; while the program ends no other window is shown.
    if (!m_answered) {
        // Reached when the window closes without a button click. Setting the flag first also turns
        // later button clicks into no-ops.
        m_answered = true;
        if (!mainWindow().shuttingDown())
            showSelection();
    }
    return true;
}
