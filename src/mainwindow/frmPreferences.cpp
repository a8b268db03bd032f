#include "frmPreferences.h"

#include "ProgramFolder.h"
#include "ShellOpen.h"
#include "Twips.h"
#include "UiHelpers.h"
#include "modGlobals.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStyle>

frmPreferences::frmPreferences(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmPreferences"));
    setCaption(QStringLiteral("Preferences"));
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
        OpenDocument(AppPathAndFName(QStringLiteral("Cover.Txt")));
    });
    const struct
    {
        const char *caption;
        const char *tooltip;
        int top;
    } buttons[] = {{"OK", "Save changes and exit", 120}, {"Cancel", "Discard changes and exit", 960}};
    for (size_t i = 0; i < 2; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(buttons[i].caption), this);
        b->setObjectName(QStringLiteral("cmdOKCancel_%1").arg(i));
        b->setProperty("tag", QString::fromLatin1(buttons[i].caption));
        b->setToolTip(QString::fromLatin1(buttons[i].tooltip));
        b->setGeometry(Twips::rect(4080, buttons[i].top, 975, 735));
        connect(b, &QPushButton::clicked, this, [this, b] { cmdOKCancel_Click(b); });
        cmdOKCancel.push_back(b);
    }
    setClientSizeTwips(5160, 1755);

    // Load.
    CenterForm(this);
    InitPreferences();
}

void frmPreferences::InitPreferences()
{
    chkPrintCover->setChecked(gPrintPatientCover);
    chkCallCRN->setChecked(gPrintCallLine);
    chkShowTips->setChecked(gShowTips);
}

void frmPreferences::SavePreferences()
{
    gPrintPatientCover = chkPrintCover->checkState() != Qt::Unchecked;
    gPrintCallLine = chkCallCRN->checkState() != Qt::Unchecked;
    gShowTips = chkShowTips->checkState() != Qt::Unchecked;
}

void frmPreferences::cmdOKCancel_Click(QPushButton *pressed)
{
    if (pressed->property("tag").toString() == QLatin1String("OK"))
        SavePreferences();
    unloadForm();
}
