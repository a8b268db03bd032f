/*
 * Edits one patient row through three bound text boxes and makes that patient the current one. The
 * constructor builds the form, opens the row named by gProgram.PatientID or creates a new one, and
 * then locks the menus. OK saves the row first and then sets up the program for the patient, while
 * Cancel or closing by the frame clears the program in memory. Both ways end in queryUnload, which
 * unlocks the menus again.
 */
#include "programs/frmEditPatient.h"

#include "core/AppError.h"
#include "core/ErrorGuard.h"
#include "core/modHelpers.h"
#include "core/model/modGlobals.h"
#include "core/model/modProgram.h"
#include "core/services/MainWindowServices.h"
#include "gui/ButtonArray.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStyle>
#include <QToolButton>

frmEditPatient::frmEditPatient(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmEditPatient"));
    setCaption(QStringLiteral("Patient Information"));
    setClientSizeTwips(4545, 1785);

    // Creates a label and its box in one row; top is in twips. The name serves both objects:
    // "LastName" gives lblLastName and txtLastName.
    auto addField = [this](QLabel *&label, QLineEdit *&box, const char *name, const QString &caption, int top) {
        label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("lbl%1").arg(QLatin1String(name)));
        label->setWordWrap(true);
        label->setGeometry(Twips::rect(120, top, 975, 315));
        box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txt%1").arg(QLatin1String(name)));
        box->setGeometry(Twips::rect(1200, top, 2055, 315));
        label->setBuddy(box);
    };
    addField(lblLastName, txtLastName, "LastName", QStringLiteral("Last Name:"), 120);
    addField(lblFirstName, txtFirstName, "FirstName", QStringLiteral("First Name:"), 480);
    addField(lblID, txtID, "ID", QStringLiteral("ID:"), 840);
    txtLastName->setMaxLength(50);
    txtFirstName->setMaxLength(50);

    const std::vector<ButtonSpec> specs{{QStringLiteral("OK"), QRect(3480, 120, 975, 735), QStyle::SP_DialogOkButton},
                                        {QStringLiteral("Cancel"), QRect(3480, 960, 975, 735),
                                         QStyle::SP_DialogCancelButton}};
    cmdOKCancel = CreateButtonArray(this, QStringLiteral("cmdOKCancel"), specs,
                                    [this](int i) { cmdOKCancel_Click(i); });
    // Esc acts as the second button, Cancel, and so discards what was typed.
    setEscapeButton(cmdOKCancel[1]);
    CenterForm(this);
    setTabOrder(txtLastName, txtFirstName);
    setTabOrder(txtFirstName, txtID);
    setTabOrder(txtID, cmdOKCancel[0]);
    setTabOrder(cmdOKCancel[0], cmdOKCancel[1]);
    txtLastName->setFocus();

    // Needs the three boxes to exist, since it binds them. It can throw, and does so before the
    // menus are locked, so a failed opening does not leave them locked.
    OpenPatientRecord();
    // Nothing may interrupt the editor: the menus stay locked while it is open.
    mainWindow().UpdateMenu(MenuState::CommandsLocked);
}

// Only the outer blanks go, the comma always stays: "Smith" without a first name gives "Smith,"
// and two empty names give ",".
QString frmEditPatient::FullNameOf(const QString &lastName, const QString &firstName)
{
    return (lastName + QStringLiteral(", ") + firstName).trimmed();
}

void frmEditPatient::OpenPatientRecord()
{
    // gWorkspace is dereferenced here, so it must be set before the form is created.
    Data1 = std::make_unique<db::DataControl>(*gWorkspace);
    Data1->setDatabaseName(gMainDbPath);
    if (gProgram.PatientID) {
        m_patientKey = *gProgram.PatientID;
        Data1->setRecordSource(QStringLiteral("Patient"), QStringLiteral("PatientID = ?1"), {m_patientKey});
        Data1->Refresh();
        // A patient that vanished meanwhile is not replaced by a new, empty one.
        if (Data1->recordset().atEOF())
            throw AppError(ErrorNumber::RecordDeleted, QStringLiteral("Record is deleted."));
    } else {
        // A new patient: its row is stored at once, without values.
        Data1->setRecordSource(QStringLiteral("Patient"), QStringLiteral("PatientID IS NULL"));
        Data1->Refresh();
        Data1->write({});
        db::Recordset &rs = Data1->recordset();
        // Moves to the row just written, so that the key read next is that of the new patient.
        rs.setBookmark(rs.LastModified());
        m_patientKey = rs.field(QStringLiteral("PatientID")).toLong();
        // From here on the program refers to the new row, even before OK is pressed.
        gProgram.PatientID = m_patientKey;
    }
    // m_bound works on *Data1, so Data1 must outlive it. The class declares Data1 first, which
    // makes m_bound the first to be destroyed.
    m_bound = std::make_unique<BoundControls>(*Data1);
    m_bound->bind(txtLastName, QStringLiteral("LastName"));
    m_bound->bind(txtFirstName, QStringLiteral("FirstName"));
    m_bound->bind(txtID, QStringLiteral("ID"));
    // Loading comes after the three bindings, because it fills the boxes bound so far.
    m_bound->Load();
}

// The row is checked and saved before gProgram is touched, so a failure up to that point leaves
// the program as it was.
void frmEditPatient::storePatient()
{
    const QString fullName = FullNameOf(txtLastName->text(), txtFirstName->text());
    if (Data1->recordset().atEOF())
        throw AppError(ErrorNumber::RecordDeleted, QStringLiteral("Record is deleted."));
    // FullName has no box of its own and is passed as an extra value, which keeps it in step with
    // the two names in the same save.
    m_bound->Save({{QStringLiteral("FullName"), fullName}});
    // The edited row is the current patient, whatever happened to the program meanwhile.
    gProgram.PatientID = m_patientKey;
    gProgram.PatientName = fullName;
    // The program must carry the new patient, no invoice and the new-program mark before
    // LoadProgram runs; caption and toolbar follow last, when the state is complete.
    gProgram.InvoiceID.reset();
    gProgram.NewProgram = true;
    LoadProgram(std::nullopt);
    mainWindow().UpdateCaption();
    mainWindow().UpdateToolbar(ToolbarState::PatientCurrent);
}

// Leaves the patient row alone and clears the program in memory, so no patient is current
// afterwards, even if one was before the editor opened.
void frmEditPatient::cancelEdit()
{
    ClearProgramInMemory();
    mainWindow().UpdateCaption();
    mainWindow().UpdateToolbar(ToolbarState::NoPatient);
}

void frmEditPatient::cmdOKCancel_Click(int index)
{
    // The button is recognised by its tag, not its position; anything but "OK" counts as Cancel.
    const QString tag = cmdOKCancel.at(size_t(index))->property("tag").toString();
    if (tag == QLatin1String("OK")) {
        // When storing fails the form stays open with the typed text, so the user can correct it
        // or cancel.
        if (!guarded(QStringLiteral("cmdOKCancel_Click"), [this] { storePatient(); }))
            return;
    } else {
        cancelEdit();
    }
    // Must be set before unloadForm: queryUnload would otherwise take the closing for a cancel and
    // clear the program that OK has just set up.
    m_buttonClosed = true;
    unloadForm();
}

// Always lets the form close, and is the place where the menu lock set by the constructor is
// lifted.
bool frmEditPatient::queryUnload()
{
    // Closing by the frame is taken as "Cancel": nothing typed is stored.
    if (!m_buttonClosed)
        cancelEdit();
    mainWindow().UpdateMenu(MenuState::AllEnabled);
    return true;
}
