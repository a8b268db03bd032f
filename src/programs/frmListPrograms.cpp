/*
 * Shows stored programs as rows keyed by InvoiceID and lets the user recall one into gProgram or
 * delete it from the database. A chosen row sets m_rowChosen, and updateButtons combines this flag
 * with the selection and programInMemoryInUse to decide whether Edit and Delete may act. Both
 * commands run through cmdOKCancel_Click, which refreshes that state once more before it passes
 * the key on. A recall closes the window; a deletion, or a recall of a program that is gone,
 * refills the list and requires a new choice.
 */
#include "programs/frmListPrograms.h"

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
#include "programs/frmExerciseSelection.h"
#include "programs/frmSelectPatient.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QToolButton>

namespace {
// Positions in the constructor's specs list; reordering the buttons there means changing these as
// well.
constexpr int kOK = 0;
constexpr int kEdit = 1;
constexpr int kDelete = 2;
} // namespace

frmListPrograms::frmListPrograms(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmListPrograms"));
    setCaption(QStringLiteral("Recall an Exericse Program"));
    setClientSizeTwips(7530, 5730);

    lstPatients = new RecordList({{QStringLiteral("Name"), QStringLiteral("Name"), 2400},
                                  {QStringLiteral("ID"), QStringLiteral("ID"), 1440},
                                  {QStringLiteral("Date"), QStringLiteral("Date"), 2000}},
                                 this);
    lstPatients->setObjectName(QStringLiteral("lstPatients"));
    lstPatients->setGeometry(Twips::rect(120, 120, 6135, 5535));
    connect(lstPatients, &RecordList::rowChosen, this, &frmListPrograms::lstPatients_Click);
    // A double-click acts as the first button, which only closes the window.
    connect(lstPatients, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOKCancel_Click(kOK); });

    const std::vector<ButtonSpec> specs{{QStringLiteral("OK"), QRect(6360, 120, 1095, 855), QStyle::SP_DialogOkButton},
                                        {QStringLiteral("Edit"), QRect(6360, 1080, 1095, 855),
                                         QStyle::SP_FileDialogDetailedView},
                                        {QStringLiteral("Delete"), QRect(6360, 2040, 1095, 855), QStyle::SP_TrashIcon}};
    cmdOKCancel = CreateButtonArray(this, QStringLiteral("cmdOKCancel"), specs,
                                    [this](int i) { cmdOKCancel_Click(i); });
    setEscapeButton(cmdOKCancel[kDelete]);
    CenterForm(this);
    setTabOrder(lstPatients, cmdOKCancel[0]);
    lstPatients->setFocus();
    // m_rowChosen is still false here, so Edit and Delete start disabled.
    updateButtons();

    // Another window opening or closing may free or take the program in memory.
    if (QMdiArea *area = WindowRegistry::mdiArea())
        connect(area, &QMdiArea::subWindowActivated, this, &frmListPrograms::updateButtons);

    guarded(QStringLiteral("frmListPrograms_Load"), [this] { FillProgramList(); });
}

// The selection window lives for the whole run, so it counts only while shown; the other windows
// count as soon as the registry finds them.
bool frmListPrograms::programInMemoryInUse()
{
    // The exercise-selection window edits the program in memory while it is shown, and
    // the protocol selection applies a protocol to it while the selection window waits
    // hidden; the order items window writes its order into it. The protocol editor may
    // set the program aside for a protocol at any time and keeps the toolbar at "Help"
    // only, which a recall must not undo.
    return WindowRegistry::isShown<frmExerciseSelection>() || WindowRegistry::find<frmSelectPatient>()
           || WindowRegistry::find<frmEditPatient>() || WindowRegistry::findLoaded(QStringLiteral("frmSelectProtocol"))
           || WindowRegistry::findLoaded(QStringLiteral("frmProtocolEditor"))
           || WindowRegistry::findLoaded(QStringLiteral("frmItems"));
}

void frmListPrograms::activated()
{
    updateButtons();
}

void frmListPrograms::FillProgramList()
{
    // The inner join gives one row per stored program: a patient with three programs appears three
    // times, one with none not at all. The query sets no order.
    QString sql = QStringLiteral("SELECT FullName, ID, InvoiceID, \"Date\""
                                 " FROM Patient INNER JOIN Invoice ON Patient.PatientID = Invoice.PatientID");
    db::Params params;
    if (gProgram.PatientID) {
        sql += QStringLiteral(" WHERE Patient.PatientID = ?1");
        params << *gProgram.PatientID;
    }
    auto rs = gMainDb->OpenRecordset(sql, params);
    lstPatients->clear();
    // Column 0 has the key "Name" but is read from FullName, so the loop starts at 1. From there
    // each column key doubles as the field name, and a new column needs its field in the SELECT.
    const QStringList keys = lstPatients->columnKeys();
    for (; !rs->atEOF(); rs->MoveNext()) {
        QStringList texts{NullToStr(rs->field(QStringLiteral("FullName")))};
        for (int c = 1; c < keys.size(); ++c) {
            const db::Value v = rs->field(keys.at(c));
            // The time of day is replaced by midnight before formatting, so a program stored at
            // 14:30 is listed by its day alone; a null date gives an empty cell.
            if (keys.at(c) == QLatin1String("Date"))
                texts << (v.isNull() ? QString() : GeneralDate(QDateTime(NullToDate(v).date(), QTime(0, 0))));
            else
                texts << NullToStr(v);
        }
        // The row carries InvoiceID, which comes back through selectedId as the key for recalling
        // or deleting. The visible "ID" column is only text.
        lstPatients->addRow(rs->field(QStringLiteral("InvoiceID")).toLong(), texts);
    }
    lstPatients->endFill();
    rs->Close();
}

// A selected row alone is not enough: m_rowChosen must also be set, which happens only in
// lstPatients_Click and is undone by refill.
void frmListPrograms::updateButtons()
{
    const bool on = m_rowChosen && lstPatients->selectedRow() && !programInMemoryInUse();
    cmdOKCancel[kEdit]->setEnabled(on);
    cmdOKCancel[kDelete]->setEnabled(on);
}

void frmListPrograms::lstPatients_Click()
{
    if (lstPatients->selectedRow())
        m_rowChosen = true;
    updateButtons();
}

// The flag is cleared after the fill, so an earlier choice cannot enable Edit or Delete for the
// new rows.
void frmListPrograms::refill()
{
    FillProgramList();
    m_rowChosen = false;
    updateButtons();
}

void frmListPrograms::recallProgram(qint32 key)
{
    // The row may have been deleted elsewhere since the list was filled, so the key is looked up
    // again before the program in memory is touched. The join also requires that the patient still
    // exists.
    const bool stored = gMainDb
                            ->scalar(QStringLiteral("SELECT COUNT(*) FROM Invoice INNER JOIN Patient"
                                                    " ON Patient.PatientID = Invoice.PatientID"
                                                    " WHERE Invoice.InvoiceID = ?1"),
                                     {key})
                            .toLong()
                        > 0;
    if (!stored) {
        MsgBox(QStringLiteral(
                   "This exercise program is no longer stored. The list shows the programs as they are now."),
               MsgButtons::OK, MsgIcon::Information);
        refill();
        return;
    }
    // NewProgram is set after the load, so the recalled program counts as stored whatever the load
    // left in the flag.
    LoadProgram(key);
    gProgram.NewProgram = false;
    mainWindow().SetStatusBar(QStringLiteral("Status: Ready"));
    mainWindow().UpdateToolbar(ToolbarState::PatientCurrent);
    unloadForm();
}

void frmListPrograms::deleteProgram(qint32 key)
{
    if (MsgBox(QStringLiteral("Are you sure you want to delete this exercise program."), MsgButtons::YesNo,
               MsgIcon::Information, QStringLiteral("Delete Exercise Program"), 1)
        != MsgResult::Yes)
        return;
    // Its exercise and order rows go with it.
    gMainDb->Execute(QStringLiteral("DELETE FROM Invoice WHERE InvoiceID = ?1"), {key});
    // InvoiceID can be empty, and an empty value equals no key, so this applies only when the
    // deleted program is the one in memory.
    if (gProgram.InvoiceID == key) {
        // The program in memory stays, but the next store adds it again.
        gProgram.InvoiceID.reset();
        gProgram.NewProgram = true;
    }
    refill();
}

// The button's tag, not its index, selects the action. "OK" returns before any check on rows, so
// the window can be closed at any time.
void frmListPrograms::cmdOKCancel_Click(int index)
{
    QToolButton *button = cmdOKCancel.at(size_t(index));
    const QString tag = button->property("tag").toString();
    if (tag == QLatin1String("OK")) {
        unloadForm();
        return;
    }
    // Recalling and deleting act only on a chosen row and while nothing depends on the
    // program in memory.
    updateButtons();
    // The button is tested after the refresh above, because the state may have changed since it
    // was last drawn.
    const auto key = lstPatients->selectedId();
    if (!button->isEnabled() || !key)
        return;
    guarded(QStringLiteral("cmdOKCancel_Click"), [&] {
        if (tag == QLatin1String("Edit"))
            recallProgram(*key);
        else if (tag == QLatin1String("Delete"))
            deleteProgram(*key);
    });
}
