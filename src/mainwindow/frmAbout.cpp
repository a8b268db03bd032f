/*
 * Builds a window of fixed texts and a drawn picture, with two buttons. The texts are set once, in
 * the constructor, after the labels exist, and most come from AppInfo. OK, Escape and Enter lead
 * to the same click and close the window. The other button looks in the registry for the system
 * information tool and starts it, or says that it is unavailable.
 */
#include "mainwindow/frmAbout.h"

#include "core/AppInfo.h"
#include "core/files/FileResolver.h"
#include "core/services/Dialogs.h"
#include "core/services/Registry.h"
#include "core/services/Shell.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"
#include "mainwindow/ProductPicture.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {
const QString kMachine = QStringLiteral("HKEY_LOCAL_MACHINE");
const QString kInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
} // namespace

frmAbout::frmAbout(QWidget *parent) : Form(Kind::TopLevel, parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setClientSizeTwips(5970, 4665);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(Twips::rect(240, 240, 1200, 1200));
    Image1->setPixmap(ProductPicture(Twips::px(1200)));
    // Plain text is set so that Qt does not take a text with markup characters for rich text.
    // Wrapping and top alignment let long texts run down within their rectangle.
    auto label = [this](const char *name, const QRect &r) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    lblVIRU[0] = label("lblVIRU_0", Twips::rect(2160, 120, 3600, 660));
    // This label and the next are side by side: the first ends at 2160 + 720 = 2880, where the
    // second starts. Their rows pair up only if both texts break their lines alike.
    lblVIRU[1] = label("lblVIRU_1", Twips::rect(2160, 840, 720, 900));
    lblVIRU[2] = label("lblVIRU_2", Twips::rect(2880, 840, 2940, 900));
    lblTitle = label("lblTitle", Twips::rect(240, 1860, 5500, 480));
    QFont big = lblTitle->font();
    big.setPointSize(14);
    big.setBold(true);
    lblTitle->setFont(big);
    lblVersion = label("lblVersion", Twips::rect(240, 2340, 5500, 240));
    lblDescription = label("lblDescription", Twips::rect(240, 2640, 5500, 480));
    lblDisclaimer = label("lblDisclaimer", Twips::rect(240, 3480, 4080, 1080));
    QFont small = lblDisclaimer->font();
    small.setPointSize(7);
    lblDisclaimer->setFont(small);
    // Two lines make one groove: a sunken one at 3300 and a plain one right below it at 3315.
    for (int i = 0; i < 2; ++i) {
        auto *line = new QFrame(this);
        line->setObjectName(QStringLiteral("Line1_%1").arg(i));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(i == 0 ? QFrame::Sunken : QFrame::Plain);
        line->setGeometry(Twips::rect(120, 3300 + 15 * i, 5730, 15));
    }
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(Twips::rect(4440, 3600, 1260, 345));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setGeometry(Twips::rect(4440, 4080, 1260, 345));
    connect(cmdOK, &QPushButton::clicked, this, [this] { unloadForm(); });
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    // Load.
    CenterForm(this);
    setCaption(QStringLiteral("About ") + AppInfo::appTitle());
    lblVersion->setText(AppInfo::versionText());
    lblTitle->setText(AppInfo::appTitle());
    lblVIRU[0]->setText(AppInfo::makerAddress());
    lblVIRU[1]->setText(AppInfo::makerContactKinds());
    lblVIRU[2]->setText(AppInfo::makerContacts());
    lblDescription->setText(QStringLiteral("Build custom exercise programs for your patients."));
    lblDisclaimer->setText(AppInfo::makerNotice());
}

void frmAbout::keyPressEvent(QKeyEvent *event)
{
    // OK is both the default and the cancel button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Going through click() keeps one way of closing the window for mouse and keys.
        cmdOK->click();
        return;
    }
    Form::keyPressEvent(event);
}

// The result says whether the read succeeded; the text comes back in value.
bool frmAbout::GetKeyValue(const QString &root, const QString &keyName, const QString &valueName, QString &value)
{
    return registry().read(root, keyName, valueName, value);
}

// Tries two places in turn. The first value is taken as the full path of the tool; only when it
// cannot be read does the second, a folder, come into play, with MSINFO32.EXE looked up in it. A
// first value that is there but does not start ends in the message, without a second try.
void frmAbout::StartSysInfo()
{
    QString path;
    bool started = false;
    if (GetKeyValue(kMachine, kInfoKey, QStringLiteral("PATH"), path)) {
        started = shell().startProgram(path);
    } else if (GetKeyValue(kMachine, kInfoLocationKey, QStringLiteral("MSINFO"), path)) {
        const QString tool = QStringLiteral("MSINFO32.EXE");
        if (FileResolver::exists(path, tool))
            started = shell().startProgram(FileResolver::resolve(path, tool));
    }
    if (!started)
        MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), MsgButtons::OK, MsgIcon::None);
}
