/*
 * Edits three program-wide options through check boxes. The constructor copies the globals into
 * the boxes, OK copies the boxes back, and Cancel closes without copying, so the options stay
 * unchanged until OK. The cover sheet is apart from this: its file is opened through the shell
 * service, and Cancel does not undo edits made there.
 */
#include "mainwindow/frmPreferences.h"

#include "core/files/ProgramFolder.h"
#include "core/model/modGlobals.h"
#include "core/services/Shell.h"
#include "gui/ButtonArray.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

frmPreferences::frmPreferences(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmPreferences"));
    setCaption(QStringLiteral("Preferences"));
    // The boxes are 2200 wide: from 240 they end at 2440, short of the Edit button at 2520.
    auto check = [this](const char *name, const QString &caption, int left, int top) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(Twips::rect(left, top, 2200, 300));
        return c;
    };
    chkPrintCover = check("chkPrintCover", QStringLiteral("Print Patient's Cover Sheet"), 240, 120);
    chkCallCRN = check("chkCallCRN", QStringLiteral("Print \"Call CRN\" prompt"), 240, 1080);
    chkShowTips = check("chkShowTips", QStringLiteral("Show Tips at Startup"), 240, 1440);
    cmdEditCoverSheet = new QPushButton(QStringLiteral("Edit"), this);
    cmdEditCoverSheet->setObjectName(QStringLiteral("cmdEditCoverSheet"));
    cmdEditCoverSheet->setGeometry(Twips::rect(2520, 120, 975, 735));
    cmdEditCoverSheet->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(cmdEditCoverSheet, &QPushButton::clicked, this, [] {
        // Every failure is ignored; the cover text in memory is read again at the next start.
        shell().openDocument(AppPathAndFName(QStringLiteral("Cover.Txt")));
    });
    cmdOKCancel = CreateButtonArray(this, QStringLiteral("cmdOKCancel"),
                                    {{QStringLiteral("OK"), QRect(4080, 120, 975, 735), QStyle::SP_DialogOkButton,
                                      QStringLiteral("Save changes and exit")},
                                     {QStringLiteral("Cancel"), QRect(4080, 960, 975, 735),
                                      QStyle::SP_DialogCancelButton, QStringLiteral("Discard changes and exit")}},
                                    [this](int i) { cmdOKCancel_Click(i); });
    setClientSizeTwips(5160, 1755);

    // Load.
    CenterForm(this);
    // Comes last, because it writes to check boxes that must exist by then.
    InitPreferences();
}

void frmPreferences::InitPreferences()
{
    chkPrintCover->setChecked(gPrintPatientCover);
    chkCallCRN->setChecked(gPrintCallLine);
    chkShowTips->setChecked(gShowTips);
}

// Changes only the globals in memory. A box in a partly checked state would count as checked.
void frmPreferences::SavePreferences()
{
    gPrintPatientCover = chkPrintCover->checkState() != Qt::Unchecked;
    gPrintCallLine = chkCallCRN->checkState() != Qt::Unchecked;
    gShowTips = chkShowTips->checkState() != Qt::Unchecked;
}

// index only finds the button; its "tag" property decides, and a tag other than "OK" closes
// without saving. at() throws for an index outside the array, a negative one included.
void frmPreferences::cmdOKCancel_Click(int index)
{
    if (cmdOKCancel.at(size_t(index))->property("tag").toString() == QLatin1String("OK"))
        SavePreferences();
    unloadForm();
}
