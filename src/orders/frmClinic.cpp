/*
 * Edits the global clinic record in a child window: the constructor builds the controls, fills the
 * lists, copies gClinic into the boxes and locks the menus, and OK copies the boxes back and
 * stores them. The lists must be filled before the record is loaded, because the stored methods
 * are looked up among their entries. OK keeps a copy of the record and puts it back when saving is
 * refused or fails, while Cancel leaves the record alone. Address edits pass through a length
 * check on each change, and leaving the name box can start an empty address.
 */
#include "orders/frmClinic.h"

#include "core/ErrorGuard.h"
#include "core/modHelpers.h"
#include "core/model/modClinic.h"
#include "core/model/modGlobals.h"
#include "core/services/MainWindowServices.h"
#include "gui/ButtonArray.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"
#include "orders/OrderControls.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// These texts are what the record stores, and "Purchase Order" is also compared letter for letter
// in cboPayMethod_Click, so both places must change together.
constexpr const char *kPayMethods[] = {"VISA", "Master Card", "Purchase Order"};
constexpr const char *kShipMethods[] = {"UPS Ground", "UPS 2 Day", "UPS Next Day"};
constexpr int kAddressLimit = 255;

// A text that is no entry falls back to the first one: "Check" is not found, the index -1 becomes
// 0, and the payment box shows VISA. SaveClinicFields then stores what the box shows, so the list
// must not be empty when this runs.
void chooseEntry(QComboBox *box, const QString &text)
{
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    box->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

frmClinic::frmClinic(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmClinic"));
    setCaption(QStringLiteral("Clinic Information"));
    setClientSizeTwips(8520, 4620);
    buildControls();

    CenterForm(this);
    FillPayShipLists();
    InitClinicFields();
    mainWindow().UpdateMenu(MenuState::CommandsLocked);
    // Read before the next call asks for another state, so that queryUnload can give back the one
    // found at opening.
    m_toolbarState = gToolbarState;
    mainWindow().UpdateToolbar(ToolbarState::HelpOnly);
}

void frmClinic::buildControls()
{
    // The rectangles hold twips, which Twips::rect converts. Label and box are references to the
    // members, so creating a control here also sets the member.
    auto field = [this](QLabel *&label, QLineEdit *&box, const char *labelName, const char *boxName,
                        const QString &caption, QRect labelAt, QRect boxAt) {
        label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(labelName));
        label->setGeometry(Twips::rect(labelAt.x(), labelAt.y(), labelAt.width(), labelAt.height()));
        // A box that already exists is kept and only named and placed; a null pointer gets a plain
        // line edit.
        if (!box)
            box = new QLineEdit(this);
        box->setObjectName(QLatin1String(boxName));
        box->setGeometry(Twips::rect(boxAt.x(), boxAt.y(), boxAt.width(), boxAt.height()));
        label->setBuddy(box);
    };
    field(lblName, txtName, "lblName", "txtName", QStringLiteral("Name:"), QRect(120, 150, 600, 285),
          QRect(780, 120, 3660, 315));
    field(lblPhone, txtPhone, "lblPhone", "txtPhone", QStringLiteral("Phone:"), QRect(4560, 150, 600, 285),
          QRect(5160, 120, 1620, 315));
    field(lblSiteNum, SiteNumBox, "lblSiteNum", "SiteNumBox", QStringLiteral("Site  #:"), QRect(6900, 150, 660, 285),
          QRect(7560, 120, 840, 315));
    txtName->setMaxLength(50);
    txtPhone->setMaxLength(20);
    // Shown only: grey, not editable, never reached by Tab. Its eight-character limit is
    // for typing, which it never takes, so a longer site number still shows whole.
    SiteNumBox->setReadOnly(true);
    SiteNumBox->setFocusPolicy(Qt::NoFocus);
    QPalette grey = SiteNumBox->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    SiteNumBox->setPalette(grey);
    // The filter reacts to the loss of focus alone, whereas editingFinished would also come with
    // the Return key.
    txtName->installEventFilter(this);

    auto address = [this](QGroupBox *&frame, QPlainTextEdit *&box, const char *frameName, const char *boxName,
                          const QString &caption, int left) {
        frame = new QGroupBox(caption, this);
        frame->setObjectName(QLatin1String(frameName));
        frame->setGeometry(Twips::rect(left, 540, 3600, 1695));
        box = new QPlainTextEdit(frame);
        box->setObjectName(QLatin1String(boxName));
        box->setGeometry(Twips::rect(120, 270, 3360, 1305));
        box->setTabChangesFocus(true);
        QPlainTextEdit *b = box;
        // Runs for typed text and for text set by code alike, so the copy button and the name line
        // go through the same limits. The object name gives the guard its label, for example
        // txtBillAddr_Change.
        connect(box, &QPlainTextEdit::textChanged, this,
                [this, b] { guarded(b->objectName() + QStringLiteral("_Change"), [this, b] { addressChanged(b); }); });
    };
    address(fraBillTo, txtBillAddr, "fraBillTo", "txtBillAddr", QStringLiteral("Bill To"), 120);
    cmdCopyBillToShip = new QPushButton(QStringLiteral("Copy >>"), this);
    cmdCopyBillToShip->setObjectName(QStringLiteral("cmdCopyBillToShip"));
    cmdCopyBillToShip->setGeometry(Twips::rect(3810, 1215, 900, 345));
    address(fraShipTo, txtShipAddr, "fraShipTo", "txtShipAddr", QStringLiteral("Ship To"), 4800);
    connect(cmdCopyBillToShip, &QPushButton::clicked, this, [this] {
        guarded(QStringLiteral("cmdCopyBillToShip_Click"),
                [this] { txtShipAddr->setPlainText(txtBillAddr->toPlainText()); });
    });

    const PaymentControls pay = CreatePaymentFrame(this, 2355);
    fraPayMethod = pay.frame;
    cboPayMethod = pay.method;
    lblCardNum = pay.numberLabel;
    txtCardNum = pay.number;
    lblCardDate = pay.dateLabel;
    txtCardDate = pay.date;
    lblNameOnCard = pay.nameLabel;
    txtNameOnCard = pay.name;
    txtCardNum->setMaxLength(20);
    txtNameOnCard->setMaxLength(30);
    // Connected after the card members are set, because adding the first entry in FillPayShipLists
    // already changes the index from -1 to 0 and runs the slot, which touches all six of them.
    connect(cboPayMethod, &QComboBox::currentIndexChanged, this,
            [this] { guarded(QStringLiteral("cboPayMethod_Click"), [this] { cboPayMethod_Click(); }); });

    fraShipMethod = new QGroupBox(QStringLiteral("Shipping Method"), this);
    fraShipMethod->setObjectName(QStringLiteral("fraShipMethod"));
    fraShipMethod->setGeometry(Twips::rect(4800, 2355, 3600, 735));
    cboShipMethod = new QComboBox(fraShipMethod);
    cboShipMethod->setObjectName(QStringLiteral("cboShipMethod"));
    cboShipMethod->setGeometry(Twips::rect(120, 270, 3360, 315));

    const std::vector<ButtonSpec> specs{{QStringLiteral("OK"), QRect(5925, 3435, 1095, 735), QStyle::SP_DialogOkButton,
                                         QStringLiteral("Save changes and exit")},
                                        {QStringLiteral("Cancel"), QRect(7185, 3435, 1095, 735),
                                         QStyle::SP_DialogCancelButton, QStringLiteral("Discard changes and exit")}};
    // The order of the specs fixes the indexes: 0 is OK and 1 is Cancel, as the Escape button and
    // the tab order below expect.
    cmdOKCancel = CreateButtonArray(this, QStringLiteral("cmdOKCancel"), specs,
                                    [this](int i) { cmdOKCancel_Click(i); });
    setEscapeButton(cmdOKCancel[1]);

    // Each call places its second widget after its first, so the chain has to be set from front to
    // back. A new control must be linked to both of its neighbours.
    setTabOrder(txtName, txtPhone);
    setTabOrder(txtPhone, txtBillAddr);
    setTabOrder(txtBillAddr, cmdCopyBillToShip);
    setTabOrder(cmdCopyBillToShip, txtShipAddr);
    setTabOrder(txtShipAddr, cboPayMethod);
    setTabOrder(cboPayMethod, txtCardNum);
    setTabOrder(txtCardNum, txtCardDate);
    setTabOrder(txtCardDate, txtNameOnCard);
    setTabOrder(txtNameOnCard, cboShipMethod);
    setTabOrder(cboShipMethod, cmdOKCancel[0]);
    setTabOrder(cmdOKCancel[0], cmdOKCancel[1]);
}

void frmClinic::FillPayShipLists()
{
    cboPayMethod->clear();
    for (const char *p : kPayMethods)
        cboPayMethod->addItem(QString::fromLatin1(p));
    cboShipMethod->clear();
    for (const char *s : kShipMethods)
        cboShipMethod->addItem(QString::fromLatin1(s));
}

void frmClinic::InitClinicFields()
{
    SiteNumBox->setText(QString::number(gSiteNumber));
    txtName->setText(gClinic.Name);
    txtPhone->setText(gClinic.Phone);
    SetAddressText(txtBillAddr, gClinic.BillAddr);
    SetAddressText(txtShipAddr, gClinic.ShipAddr);
    chooseEntry(cboPayMethod, gClinic.PayMethod);
    // Called directly because choosing the entry that is already current emits no signal: after
    // filling, VISA is at index 0, and a record with VISA would leave the slot unrun.
    cboPayMethod_Click();
    txtCardNum->setNumber(gClinic.CardNum);
    // A record without a date gives an empty box. Otherwise the time is set to midnight, as it is
    // on saving.
    txtCardDate->setText(IsNoDate(gClinic.CardDate) ? QString()
                                                    : GeneralDate(QDateTime(gClinic.CardDate.date(), QTime(0, 0))));
    txtNameOnCard->setText(gClinic.NameOnCard);
    chooseEntry(cboShipMethod, gClinic.ShipMethod);
}

bool frmClinic::SaveClinicFields()
{
    // The date is read before the first assignment, so a refused text leaves gClinic untouched. A
    // failure later, in SaveClinicInfo, is undone by cmdOKCancel_Click.
    const std::optional<QDateTime> cardDate = CardDateOfBox(txtCardDate);
    if (!cardDate)
        return false;
    gClinic.Name = txtName->text();
    gClinic.Phone = txtPhone->text();
    gClinic.BillAddr = AddressText(txtBillAddr);
    gClinic.ShipAddr = AddressText(txtShipAddr);
    gClinic.PayMethod = cboPayMethod->currentText();
    gClinic.CardNum = txtCardNum->number();
    // The clinic keeps the date without its time of day.
    gClinic.CardDate = QDateTime(cardDate->date(), QTime(0, 0));
    gClinic.NameOnCard = txtNameOnCard->text();
    gClinic.ShipMethod = cboShipMethod->currentText();
    SaveClinicInfo();
    return true;
}

// Every method other than "Purchase Order" counts as a card. Hiding the controls keeps their
// contents, so switching to a purchase order and back loses nothing.
void frmClinic::cboPayMethod_Click()
{
    const bool card = cboPayMethod->currentText() != QLatin1String("Purchase Order");
    for (QWidget *w : std::initializer_list<QWidget *>{lblCardNum, txtCardNum, lblCardDate, txtCardDate, lblNameOnCard,
                                                       txtNameOnCard})
        w->setVisible(card);
}

void frmClinic::txtName_LostFocus()
{
    // An empty name gives no address line: a bare line break would make the address
    // look empty while it no longer is, and the order form would print no blanks for it.
    if (txtName->text().isEmpty())
        return;
    // The line break leaves the next line ready for the street. A name has at most 50 characters,
    // so the line counts 52 at most in the record, well under the address limit.
    const QString line = txtName->text() + QLatin1Char('\n');
    if (txtBillAddr->toPlainText().isEmpty())
        txtBillAddr->setPlainText(line);
    if (txtShipAddr->toPlainText().isEmpty())
        txtShipAddr->setPlainText(line);
}

void frmClinic::addressChanged(QPlainTextEdit *box)
{
    LimitTextLines(box);
    // The limit counts each line break as the two characters the record stores.
    QString text = box->toPlainText();
    if (AddressText(box).size() <= kAddressLimit)
        return;
    // Cuts from the end until the stored form fits. A text of 250 characters with 6 line breaks
    // among them counts 256, so one ordinary character goes and 255 remain; a line break at the
    // end would take two off the count.
    while (!text.isEmpty() && text.size() + text.count(QLatin1Char('\n')) > kAddressLimit)
        text.chop(1);
    // Without the blocker, setPlainText would emit textChanged and enter this method again.
    const QSignalBlocker block(box);
    box->setPlainText(text);
    // setPlainText puts the cursor at the start, which would send the next typed character there.
    box->moveCursor(QTextCursor::End);
}

bool frmClinic::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: it still goes on to the base class, and the line edit handles
    // its loss of focus as usual.
    if (watched == txtName && event->type() == QEvent::FocusOut)
        guarded(QStringLiteral("txtName_LostFocus"), [this] { txtName_LostFocus(); });
    return Form::eventFilter(watched, event);
}

void frmClinic::cmdOKCancel_Click(int index)
{
    const QString tag = cmdOKCancel.at(size_t(index))->property("tag").toString();
    if (tag == QLatin1String("OK")) {
        // A refused field or a store that fails leaves the clinic record as it was and the
        // window open.
        const ClinicRecord before = gClinic;
        // Becomes true only when SaveClinicFields returns true, so a refused date and an error
        // that ends the guarded call early are treated alike.
        bool saved = false;
        guarded(QStringLiteral("cmdOKCancel_Click"), [this, &saved] { saved = SaveClinicFields(); });
        if (!saved) {
            gClinic = before;
            return;
        }
    }
    unloadForm();
}

bool frmClinic::queryUnload()
{
    // The toolbar returns to the state read in the constructor, while the menus go to a fixed
    // state.
    mainWindow().UpdateToolbar(m_toolbarState);
    mainWindow().UpdateMenu(MenuState::AllEnabled);
    return true;
}
