/*
 * Lists the patients and makes the chosen one current in gProgram, opens the patient editor, or
 * deletes a patient. Opening the window already clears the program in memory and locks the menus,
 * so each way out has to restore a consistent state. cmdOKCancel_Click runs the command through
 * runButton and closes the window only if that succeeded. queryUnload then releases the menus, and
 * m_buttonClosed tells it whether a button has already settled the current patient or the close
 * must be treated as a cancel.
 */
#include "programs/frmSelectPatient.h"

#include "core/ErrorGuard.h"
#include "core/modHelpers.h"
#include "core/model/modGlobals.h"
#include "core/model/modProgram.h"
#include "core/services/Dialogs.h"
#include "core/services/MainWindowServices.h"
#include "gui/ButtonArray.h"
#include "gui/RecordList.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"
#include "gui/WindowRegistry.h"
#include "programs/frmEditPatient.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QStyle>
#include <QToolButton>

namespace {
// Positions in the constructor's specs list. Index 2 is "New", which is not addressed by index
// here because it stays enabled.
constexpr int kOK = 0;
constexpr int kCancel = 1;
constexpr int kEdit = 3;
constexpr int kDelete = 4;
} // namespace

frmSelectPatient::frmSelectPatient(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmSelectPatient"));
    setCaption(QStringLiteral("Select a Patient"));
    setClientSizeTwips(5400, 4635);

    lstPatients = new RecordList({{QStringLiteral("Name"), QStringLiteral("Name"), 2000},
                                  {QStringLiteral("ID"), QStringLiteral("ID"), 1440}},
                                 this);
    lstPatients->setObjectName(QStringLiteral("lstPatients"));
    lstPatients->setGeometry(Twips::rect(0, 120, 4095, 4455));
    connect(lstPatients, &RecordList::rowChosen, this, &frmSelectPatient::lstPatients_Click);
    connect(lstPatients, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOKCancel_Click(kOK); });

    const std::vector<ButtonSpec> specs{{QStringLiteral("OK"), QRect(4200, 120, 1095, 735), QStyle::SP_DialogOkButton},
                                        {QStringLiteral("Cancel"), QRect(4200, 960, 1095, 735),
                                         QStyle::SP_DialogCancelButton},
                                        {QStringLiteral("New"), QRect(4200, 1920, 1095, 735), QStyle::SP_FileIcon},
                                        {QStringLiteral("Edit"), QRect(4200, 2760, 1095, 735),
                                         QStyle::SP_FileDialogDetailedView},
                                        {QStringLiteral("Delete"), QRect(4200, 3600, 1095, 735), QStyle::SP_TrashIcon}};
    cmdOKCancel = CreateButtonArray(this, QStringLiteral("cmdOKCancel"), specs,
                                    [this](int i) { cmdOKCancel_Click(i); });
    setEscapeButton(cmdOKCancel[kCancel]);
    CenterForm(this);
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(Twips::rect(4200, 1800, 1080, 15));
    setTabOrder(lstPatients, cmdOKCancel[0]);
    lstPatients->setFocus();
    // OK, Edit and Delete need a row, so they stay off until the fill has produced one. Cancel and
    // New remain usable with an empty list.
    enableRowButtons(false);

    // Opening the list leaves no patient current, and so no program in memory.
    mainWindow().UpdateToolbar(ToolbarState::HelpOnly);
    mainWindow().UpdateMenu(MenuState::CommandsLocked);
    ClearProgramInMemory();
    guarded(QStringLiteral("frmSelectPatient_Load"), [this] { FillPatientList(); });
    // The first row is preselected, so OK can act at once without a click.
    if (lstPatients->topLevelItemCount() > 0) {
        enableRowButtons(true);
        lstPatients->setCurrentItem(lstPatients->topLevelItem(0));
    }
}

void frmSelectPatient::FillPatientList()
{
    auto rs = gMainDb->OpenRecordset(QStringLiteral("SELECT PatientID, FullName, ID FROM Patient"));
    lstPatients->clear();
    const QStringList keys = lstPatients->columnKeys();
    for (; !rs->atEOF(); rs->MoveNext()) {
        // As the first column is filled from FullName, the loop below starts at 1 and uses the
        // column keys as field names.
        QStringList texts{NullToStr(rs->field(QStringLiteral("FullName")))};
        for (int c = 1; c < keys.size(); ++c)
            texts << NullToStr(rs->field(keys.at(c)));
        // PatientID is the row's key for all commands; the "ID" column is a separate field that is
        // only displayed.
        lstPatients->addRow(rs->field(QStringLiteral("PatientID")).toLong(), texts);
    }
    lstPatients->endFill();
    rs->Close();
}

void frmSelectPatient::enableRowButtons(bool on)
{
    for (int i : {kOK, kEdit, kDelete})
        cmdOKCancel[size_t(i)]->setEnabled(on);
}

// Only ever switches the buttons on; a signal without a selected row leaves them as they are.
void frmSelectPatient::lstPatients_Click()
{
    if (lstPatients->selectedRow())
        enableRowButtons(true);
}

// Shared by Cancel, Delete and closing by the frame. The program is cleared first, so caption and
// toolbar are updated when no patient is current any more.
void frmSelectPatient::dropPatient()
{
    ClearProgramInMemory();
    mainWindow().UpdateCaption();
    mainWindow().UpdateToolbar(ToolbarState::NoPatient);
}

bool frmSelectPatient::runButton(const QString &tag)
{
    // Cancel and New come before the row check below because they must work without a selected
    // patient.
    if (tag == QLatin1String("Cancel")) {
        dropPatient();
        return true;
    }
    if (tag == QLatin1String("New")) {
        // An empty PatientID is what sets "New" apart from "Edit", which stores the chosen key
        // before showing the same editor.
        gProgram.PatientID.reset();
        gProgram.NewProgram = true;
        mainWindow().UpdateCaption();
        mainWindow().UpdateToolbar(ToolbarState::HelpOnly);
        WindowRegistry::show<frmEditPatient>();
        return true;
    }

    QTreeWidgetItem *row = lstPatients->selectedRow();
    const auto key = lstPatients->selectedId();
    if (!row || !key)
        return false;
    const QString name = row->text(0);

    if (tag == QLatin1String("OK")) {
        // The patient has to be set before LoadProgram: the call passes no program key, so the
        // program is found through the current patient.
        gProgram.PatientID = *key;
        gProgram.PatientName = name;
        gProgram.InvoiceID.reset();
        gProgram.NewProgram = true;
        // The program in memory is the chosen patient's own: the latest stored one or a new one.
        LoadProgram(std::nullopt);
        mainWindow().UpdateCaption();
        mainWindow().UpdateToolbar(ToolbarState::PatientCurrent);
    } else if (tag == QLatin1String("Edit")) {
        // No program is loaded on this path; the toolbar stays at "Help" only while the editor
        // opens.
        gProgram.PatientID = *key;
        gProgram.PatientName = name;
        gProgram.NewProgram = true;
        mainWindow().UpdateCaption();
        mainWindow().UpdateToolbar(ToolbarState::HelpOnly);
        WindowRegistry::show<frmEditPatient>();
    } else if (tag == QLatin1String("Delete")) {
        // Whatever the answer, the patient is dropped afterwards and the list closes; answering No
        // only keeps the stored data.
        if (MsgBox(QStringLiteral("Are you sure you want to delete ") + name, MsgButtons::YesNo, MsgIcon::Exclamation,
                   QStringLiteral("Delete Patient"), 1)
            == MsgResult::Yes) {
            // The patient's stored programs go with it.
            gMainDb->Execute(QStringLiteral("DELETE FROM Patient WHERE PatientID = ?1"), {*key});
        }
        dropPatient();
    }
    return true;
}

// The enabled check matters for the double-click, which calls this directly and would otherwise
// get past a disabled OK button.
void frmSelectPatient::cmdOKCancel_Click(int index)
{
    QToolButton *button = cmdOKCancel.at(size_t(index));
    if (!button->isEnabled())
        return;
    const QString tag = button->property("tag").toString();
    bool done = false;
    // After an error, or when runButton found no row, the window stays open and m_buttonClosed
    // stays false, so a later close by the frame still counts as a cancel.
    if (!guarded(QStringLiteral("cmdOKCancel_Click"), [&] { done = runButton(tag); }) || !done)
        return;
    // Must be set before unloadForm, since queryUnload reads it; otherwise the patient just chosen
    // with OK would be dropped again.
    m_buttonClosed = true;
    unloadForm();
    mainWindow().SetStatusBar(QStringLiteral("Status: Ready"));
}

bool frmSelectPatient::queryUnload()
{
    // Closing by the frame is taken as "Cancel", so the toolbar never stays at "Help" only.
    if (!m_buttonClosed)
        dropPatient();
    // The editor opened from here keeps the menus locked until it closes.
    mainWindow().UpdateMenu(WindowRegistry::isShown<frmEditPatient>() ? MenuState::CommandsLocked
                                                                      : MenuState::AllEnabled);
    // After a button, cmdOKCancel_Click sets this text itself once the window is unloaded.
    if (!m_buttonClosed)
        mainWindow().SetStatusBar(QStringLiteral("Status: Ready"));
    return true;
}
