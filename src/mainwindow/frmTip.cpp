/*
 * Shows a modal box with one randomly drawn line of a text file in the program folder. The
 * constructor builds the controls, reads the file and draws the first tip, so the box is filled
 * before showTips runs it; the next button draws again from the list in memory. OK and Esc copy
 * the check box to gShowTips, while the close box and a session end leave that global as it was.
 */
#include "mainwindow/frmTip.h"

#include "core/BusyGuard.h"
#include "core/files/FileResolver.h"
#include "core/files/ProgramFolder.h"
#include "core/files/TextFile.h"
#include "core/model/modGlobals.h"
#include "core/services/Shell.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"
#include "mainwindow/ProductPicture.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>

namespace {
const QString kTipFile = QStringLiteral("TIPOFDAY.TXT");
}

frmTip::frmTip(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    setFixedSize(Twips::size(5265, 3285));
    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::Box);
    Picture1->setAutoFillBackground(true);
    QPalette pal = Picture1->palette();
    pal.setColor(QPalette::Window, Qt::white);
    Picture1->setPalette(pal);
    Picture1->setGeometry(Twips::rect(120, 120, 3735, 2715));
    auto *picture = new QLabel(Picture1);
    picture->setPixmap(ProductPicture(Twips::px(540)));
    picture->setGeometry(Twips::rect(120, 120, 540, 540));
    Label1 = new QLabel(QStringLiteral("Did you know..."), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPointSize(10);
    Label1->setFont(bold);
    Label1->setGeometry(Twips::rect(780, 240, 2800, 360));
    lblTipText = new QLabel(Picture1);
    lblTipText->setObjectName(QStringLiteral("lblTipText"));
    lblTipText->setWordWrap(true);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The tips come from a file the user can edit, so markup characters in a line must show as
    // typed.
    lblTipText->setTextFormat(Qt::PlainText);
    lblTipText->setGeometry(Twips::rect(180, 840, 3375, 1755));
    chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("&Show Tips at Startup"), this);
    chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    chkLoadTipsAtStartup->setGeometry(Twips::rect(120, 2940, 3000, 315));
    auto button = [this](const char *name, const QString &caption, int top) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(Twips::rect(4080, top, 1095, 855));
        // Buttons in a dialog take over Enter when focused unless this is off; with it off, Enter
        // goes to OK.
        b->setAutoDefault(false);
        return b;
    };
    cmdOK = button("cmdOK", QStringLiteral("OK"), 120);
    cmdOK->setDefault(true);
    cmdNextTip = button("cmdNextTip", QStringLiteral("&Next Tip"), 1080);
    cmdEditTip = button("cmdEditTip", QStringLiteral("&Edit Tips"), 2040);
    connect(cmdOK, &QPushButton::clicked, this, &frmTip::cmdOK_Click);
    connect(cmdNextTip, &QPushButton::clicked, this, &frmTip::DoNextTip);
    connect(cmdEditTip, &QPushButton::clicked, this, [] {
        // The tips already read are not read again.
        shell().openDocument(FileResolver::resolve(ProgramFolder(), kTipFile));
    });

    // Load.
    CenterForm(this);
    chkLoadTipsAtStartup->setChecked(true);
    // False means the file is missing. A file without lines counts as loaded and leaves the label
    // empty.
    if (!LoadTips(ProgramFolder() + QLatin1Char('/') + kTipFile))
        lblTipText->setText(QStringLiteral("That the ") + kTipFile + QStringLiteral(" file was not found? ")
                            + QStringLiteral("\r\n\r\n") + QStringLiteral("Create a text file named ") + kTipFile
                            + QStringLiteral(" using NotePad with 1 tip per line. ")
                            + QStringLiteral("Then place it in the same directory as the application. "));
}

void frmTip::showTips(QWidget *parent)
{
    // The dialog is declared before the wait object, so it outlives the callback that refers to
    // it.
    frmTip tip(parent);
    // A session end closes the tip as its close box would.
    const UserWait waiting([&tip] { tip.close(); });
    tip.exec();
}

bool frmTip::LoadTips(const QString &file)
{
    if (file.isEmpty())
        return false;
    const QFileInfo info(file);
    if (!FileResolver::exists(info.absolutePath(), info.fileName()))
        return false;
    m_Tips = ReadTextLines(FileResolver::resolve(info.absolutePath(), info.fileName()));
    DoNextTip();
    return true;
}

void frmTip::DoNextTip()
{
    if (m_Tips.isEmpty())
        return;
    // bounded(n) gives 0 to n-1, and the stored number counts from 1: with 5 tips a draw of 4 is
    // stored as 5. Draws are independent, so a tip can repeat.
    m_CurrentTip = qint32(QRandomGenerator::global()->bounded(m_Tips.size())) + 1;
    DisplayCurrentTip();
}

void frmTip::DisplayCurrentTip()
{
    // Back to a zero-based index; value() gives an empty string when no tip has been drawn yet.
    if (!m_Tips.isEmpty())
        lblTipText->setText(m_Tips.value(m_CurrentTip - 1));
}

void frmTip::cmdOK_Click()
{
    gShowTips = chkLoadTipsAtStartup->checkState() != Qt::Unchecked;
    // closeEvent reads this flag to tell OK from the close box, so it is set before the dialog
    // starts to close.
    m_byOK = true;
    accept();
}

void frmTip::reject()
{
    // Esc acts as OK; the close box leaves the option as it was (closeEvent).
    cmdOK_Click();
}

// QDialog's own handler calls reject() on a visible dialog, which here would run cmdOK_Click and
// store the option. Without the flag the dialog is therefore ended through done() directly.
void frmTip::closeEvent(QCloseEvent *event)
{
    if (!m_byOK) {
        event->accept();
        done(QDialog::Rejected);
        return;
    }
    QDialog::closeEvent(event);
}
