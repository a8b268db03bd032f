/*
 * Edits the order part of the current program: addresses, payment, three items, tax and shipping.
 * Each box starts from the program's own value or, where that is empty, from the clinic's default
 * for the addresses, phone and methods. The amount labels are working data as well as display,
 * since RecalcTotals reads them back to form the sums and SaveOrderFields takes the item prices
 * from them. One number box serves both card and purchase order numbers, with the number not shown
 * kept in a member. OK changes the global program in place and restores a copy if storing does not
 * succeed.
 */
#include "orders/frmItems.h"

#include "core/ErrorGuard.h"
#include "core/modHelpers.h"
#include "core/model/modProgram.h"
#include "core/printing/OrderTotals.h"
#include "core/services/MainWindowServices.h"
#include "gui/ButtonArray.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"
#include "orders/OrderControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Compared exactly, including case, with the payment box's text, so it must stay equal to the last
// entry of kPayMethods.
const QString kPurchaseOrder = QStringLiteral("Purchase Order");

// One row per item. The tag is the part number stored in the order, by which InitOrderFields finds
// the item again; changing a tag leaves orders stored with the old one unticked.
struct ItemDesign
{
    const char *caption;
    const char *tag;
    qint64 price; // ten-thousandths
    const char *note;
};
// A price of 199500 ten-thousandths is 19.95. The row order must match the name and pointer arrays
// in buildItems and the lists from itemBoxes and itemLabels, which are all joined by index.
constexpr ItemDesign kItems[] = {
    {"Exercise Video", "P001", 199500, nullptr},
    {"Band Kit", "P002", 100000, "(6' Each of Red, Yellow and Green)"},
    {"Gym Ball", "P003", 200000, "(66 cm Blue Ball)"},
};

// The window's own shipping amounts, kept with the entries (whole currency units).
struct ShipDesign
{
    const char *method;
    qint64 amount;
};
// Amounts become item data of the shipping box and are multiplied by 10000 in RecalcTotals, so 12
// turns into 120000 ten-thousandths, or 12.00.
constexpr ShipDesign kShipping[] = {{"UPS Ground", 4}, {"UPS 2-Day", 12}, {"UPS Next Day", 20}};

constexpr const char *kPayMethods[] = {"VISA", "Master Card", "Purchase Order"};

// The rate also stands in the caption of chkTax and as the 5 that SaveOrderFields stores, so all
// three must change together.
constexpr double kTaxRate = 0.05;

// All amounts share one right-aligned column, and only the top differs. The label starts empty,
// which is also how an amount that does not apply is shown.
QLabel *amountLabel(QWidget *parent, const QString &name, int top)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setGeometry(Twips::rect(6960, top, 1320, 285));
    return l;
}

} // namespace

frmItems::frmItems(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmItems"));
    setCaption(QStringLiteral("Order Items"));
    setClientSizeTwips(8520, 5580);

    // Nothing may interrupt the order: no toolbar button and no command menu.
    mainWindow().UpdateToolbar(ToolbarState::NoButtons);
    mainWindow().UpdateMenu(MenuState::CommandsLocked);

    buildControls();
    CenterForm(this);
    FillShipPayLists();
    InitOrderFields();
    // InitOrderFields blocks the combo signals, so this and the next call do the work the slots
    // would have done. The number mode is already set by then, so only the visibility changes
    // here.
    applyPaymentRule();
    RecalcTotals();
}

void frmItems::buildControls()
{
    buildAddresses();
    buildPayment();
    // buildItems has to run first, since the totals start where its rows end.
    buildTotals(buildItems());
    buildButtons();
    setTabOrders();
}

// The bill-to and ship-to frames with the copy button between them.
void frmItems::buildAddresses()
{
    fraBillTo = new QGroupBox(QStringLiteral("Bill To"), this);
    fraBillTo->setObjectName(QStringLiteral("fraBillTo"));
    fraBillTo->setGeometry(Twips::rect(120, 60, 3600, 1755));
    txtBillAddr = new QPlainTextEdit(fraBillTo);
    txtBillAddr->setObjectName(QStringLiteral("txtBillAddr"));
    txtBillAddr->setGeometry(Twips::rect(120, 270, 3360, 1365));
    txtBillAddr->setTabChangesFocus(true);

    txtShiptoBill = new QPushButton(QStringLiteral("Copy >>"), this);
    txtShiptoBill->setObjectName(QStringLiteral("txtShiptoBill"));
    txtShiptoBill->setGeometry(Twips::rect(3810, 780, 900, 345));
    // The text replaces the whole ship-to address; the phone number below it stays as it is.
    connect(txtShiptoBill, &QPushButton::clicked, this, [this] {
        guarded(QStringLiteral("txtShiptoBill_Click"),
                [this] { txtShipAddr->setPlainText(txtBillAddr->toPlainText()); });
    });

    fraShipTo = new QGroupBox(QStringLiteral("Ship To"), this);
    fraShipTo->setObjectName(QStringLiteral("fraShipTo"));
    fraShipTo->setGeometry(Twips::rect(4800, 60, 3600, 1755));
    txtShipAddr = new QPlainTextEdit(fraShipTo);
    txtShipAddr->setObjectName(QStringLiteral("txtShipAddr"));
    txtShipAddr->setGeometry(Twips::rect(120, 270, 3360, 1005));
    txtShipAddr->setTabChangesFocus(true);
    lblShipPhone = new QLabel(QStringLiteral("Phone:"), fraShipTo);
    lblShipPhone->setObjectName(QStringLiteral("lblShipPhone"));
    lblShipPhone->setGeometry(Twips::rect(120, 1350, 600, 285));
    txtShipPhone = new QLineEdit(fraShipTo);
    txtShipPhone->setObjectName(QStringLiteral("txtShipPhone"));
    txtShipPhone->setGeometry(Twips::rect(780, 1320, 2700, 315));
    lblShipPhone->setBuddy(txtShipPhone);
}

void frmItems::buildPayment()
{
    const PaymentControls pay = CreatePaymentFrame(this, 1935);
    fraPayMethod = pay.frame;
    cboPayMethod = pay.method;
    lblCardNum = pay.numberLabel;
    txtCardNum = pay.number;
    lblCardDate = pay.dateLabel;
    txtCardDate = pay.date;
    lblNameOnCard = pay.nameLabel;
    txtNameOnCard = pay.name;
    // Editable so that a stored method missing from the list can still be shown and saved.
    // NoInsert keeps Return from adding typed text to the list.
    cboPayMethod->setEditable(true);
    cboPayMethod->setInsertPolicy(QComboBox::NoInsert);
    // The text signal covers typing as well as choosing an entry, so the rule runs on each
    // keystroke.
    connect(cboPayMethod, &QComboBox::currentTextChanged, this,
            [this] { guarded(QStringLiteral("cboPayMethod_Click"), [this] { applyPaymentRule(); }); });
}

// The column heads and the three items with their prices; gives the top of what follows.
int frmItems::buildItems()
{
    auto *head = new QLabel(QStringLiteral("Description"), this);
    head->setObjectName(QStringLiteral("lblDescriptionHead"));
    head->setGeometry(Twips::rect(4800, 1935, 2000, 285));
    auto *priceHead = new QLabel(QStringLiteral("Price"), this);
    priceHead->setObjectName(QStringLiteral("lblPriceHead"));
    priceHead->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    priceHead->setGeometry(Twips::rect(6960, 1935, 1320, 285));
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    priceHead->setFont(bold);

    // The four arrays run parallel to kItems, and the pointer arrays let the loop fill the
    // members. A further item needs a row in each of them and a higher loop bound.
    const char *boxNames[] = {"chkVideo", "chkBand", "chkBall"};
    const char *labelNames[] = {"lblVideo", "lblBand", "lblBall"};
    QCheckBox **boxes[] = {&chkVideo, &chkBand, &chkBall};
    QLabel **labels[] = {&lblVideo, &lblBand, &lblBall};
    int top = 2250;
    for (int i = 0; i < 3; ++i) {
        const ItemDesign &d = kItems[i];
        auto *box = new QCheckBox(QString::fromLatin1(d.caption), this);
        box->setObjectName(QLatin1String(boxNames[i]));
        box->setProperty("tag", QString::fromLatin1(d.tag));
        box->setGeometry(Twips::rect(4800, top, 2040, 285));
        // clicked comes from the user only: the setChecked calls in InitOrderFields do not emit
        // it, so the constructor recalculates once at its end.
        connect(box, &QCheckBox::clicked, this,
                [this] { guarded(QStringLiteral("chkItem_Click"), [this] { RecalcTotals(); }); });
        *boxes[i] = box;
        *labels[i] = amountLabel(this, QLatin1String(labelNames[i]), top);
        // A row takes 315 twips and a note 255 more. From 2250 the video row leads to 2565, the
        // band kit with its note to 3135 and the ball with its note to 3705, which is returned.
        top += 315;
        if (d.note) {
            auto *note = new QLabel(QString::fromLatin1(d.note), this);
            note->setObjectName(QStringLiteral("lblNote%1").arg(i));
            note->setGeometry(Twips::rect(5040, top - 30, 2880, 255));
            top += 255;
        }
    }
    return top;
}

// Sub-total, tax, shipping and total, from top down.
void frmItems::buildTotals(int top)
{
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(Twips::rect(4800, top, 3480, 30));
    // Starting from 3705, the rows stand at 3765 for the sub-total, 4110 for tax, 4455 for
    // shipping and 4890 for the total, which ends at 5175 inside the window's 5580.
    top += 60;

    auto *subCaption = new QLabel(QStringLiteral("Sub-Total"), this);
    subCaption->setObjectName(QStringLiteral("lblSubTotalCaption"));
    subCaption->setGeometry(Twips::rect(4800, top, 2040, 285));
    lblSubTotal = amountLabel(this, QStringLiteral("lblSubTotal"), top);
    top += 345;
    chkTax = new QCheckBox(QStringLiteral("Mass Tax (5%)"), this);
    chkTax->setObjectName(QStringLiteral("chkTax"));
    chkTax->setGeometry(Twips::rect(4800, top, 2040, 285));
    connect(chkTax, &QCheckBox::clicked, this,
            [this] { guarded(QStringLiteral("chkTax_Click"), [this] { RecalcTotals(); }); });
    lblTax = amountLabel(this, QStringLiteral("lblTax"), top);
    top += 345;
    cboShipMethod = new QComboBox(this);
    cboShipMethod->setObjectName(QStringLiteral("cboShipMethod"));
    cboShipMethod->setEditable(true);
    cboShipMethod->setInsertPolicy(QComboBox::NoInsert);
    cboShipMethod->setGeometry(Twips::rect(4800, top - 15, 2040, 315));
    lblShipMethod = amountLabel(this, QStringLiteral("lblShipMethod"), top);
    // A click on an entry, and a typed text that stops matching one, both recalculate.
    connect(cboShipMethod, &QComboBox::currentTextChanged, this,
            [this] { guarded(QStringLiteral("cboShipMethod_Click"), [this] { RecalcTotals(); }); });
    top += 375;
    auto *rule2 = new QFrame(this);
    rule2->setFrameShape(QFrame::HLine);
    rule2->setFrameShadow(QFrame::Sunken);
    rule2->setGeometry(Twips::rect(6960, top, 1320, 30));
    top += 60;
    auto *totalCaption = new QLabel(QStringLiteral("Total"), this);
    totalCaption->setObjectName(QStringLiteral("lblTotalCaption"));
    QFont bold = totalCaption->font();
    bold.setBold(true);
    totalCaption->setFont(bold);
    totalCaption->setGeometry(Twips::rect(4800, top, 2040, 285));
    lblTotal = amountLabel(this, QStringLiteral("lblTotal"), top);
    lblTotal->setFont(bold);
}

void frmItems::buildButtons()
{
    const std::vector<ButtonSpec> specs{{QStringLiteral("OK"), QRect(120, 3960, 1095, 735), QStyle::SP_DialogOkButton},
                                        {QStringLiteral("Cancel"), QRect(1335, 3960, 1095, 735),
                                         QStyle::SP_DialogCancelButton}};
    cmdOKCancel = CreateButtonArray(this, QStringLiteral("cmdOKCancel"), specs,
                                    [this](int i) { cmdOKCancel_Click(i); });
    setEscapeButton(cmdOKCancel[1]);
}

void frmItems::setTabOrders()
{
    // Needs the finished controls, including both buttons, because their pointers are copied into
    // the list here. Each widget is then linked to the one before it, so the list order is the Tab
    // order.
    const std::vector<QWidget *> order{txtBillAddr, txtShiptoBill, txtShipAddr,   txtShipPhone,   cboPayMethod,
                                       txtCardNum,  txtCardDate,   txtNameOnCard, chkVideo,       chkBand,
                                       chkBall,     chkTax,        cboShipMethod, cmdOKCancel[0], cmdOKCancel[1]};
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The order is that of kItems: RecalcTotals takes the price of box i from row i. itemLabels must
// keep the same order.
std::vector<QCheckBox *> frmItems::itemBoxes() const
{
    return {chkVideo, chkBand, chkBall};
}

std::vector<QLabel *> frmItems::itemLabels() const
{
    return {lblVideo, lblBand, lblBall};
}

// Turns the text of an amount label back into a number for the sums and for the stored item
// prices.
Currency frmItems::VarToCur(const QString &value) const
{
    return ReadCurrencyText(value);
}

void frmItems::FillShipPayLists()
{
    // Adding the first entry changes the current text, which would run the payment and total slots
    // before the order is loaded.
    const QSignalBlocker shipBlock(cboShipMethod);
    const QSignalBlocker payBlock(cboPayMethod);
    cboShipMethod->clear();
    for (const ShipDesign &s : kShipping)
        cboShipMethod->addItem(QString::fromLatin1(s.method), s.amount);
    cboPayMethod->clear();
    for (const char *p : kPayMethods)
        cboPayMethod->addItem(QString::fromLatin1(p));
}

void frmItems::InitOrderFields()
{
    // With signals on, setting the payment text could make applyPaymentRule swap numbers before
    // the members below hold the right ones.
    const QSignalBlocker shipBlock(cboShipMethod);
    const QSignalBlocker payBlock(cboPayMethod);
    // The choice is made for each field by itself, so a program with its own address but no phone
    // shows the clinic's phone beside it.
    auto either = [](const QString &program, const QString &clinic) { return program.isEmpty() ? clinic : program; };
    SetAddressText(txtBillAddr, either(gProgram.BillAddr, gClinic.BillAddr));
    SetAddressText(txtShipAddr, either(gProgram.ShipAddr, gClinic.ShipAddr));
    txtShipPhone->setText(either(gProgram.ShipPhone, gClinic.Phone));

    // A text that is no entry stands in the box with no entry chosen.
    auto setListText = [](QComboBox *box, const QString &text) {
        // An unknown text gives -1, which clears the choice, and setEditText then puts the text in
        // the box. "UPS Express", for example, stays visible but gets no shipping amount in
        // RecalcTotals.
        const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        box->setCurrentIndex(index);
        box->setEditText(text);
    };
    const QString payMethod = either(gProgram.PayMethod, gClinic.PayMethod);
    setListText(cboPayMethod, payMethod);
    setListText(cboShipMethod, either(gProgram.ShipMethod, gClinic.ShipMethod));

    // The card from the program for a card method, from the clinic for a program without
    // a method; the order number only ever from the program's purchase order, whose card
    // boxes start empty.
    if (gProgram.PayMethod.isEmpty()) {
        // When the clinic's default is a purchase order, nothing is loaded and the number starts
        // empty, so the clinic's stored number never appears as an order number.
        if (payMethod != kPurchaseOrder) {
            m_cardNumber = gClinic.CardNum;
            txtCardDate->setText(DateBoxText(gClinic.CardDate));
            txtNameOnCard->setText(gClinic.NameOnCard);
        }
    } else if (gProgram.PayMethod == kPurchaseOrder) {
        m_orderNumber = gProgram.CardNum;
    } else {
        m_cardNumber = gProgram.CardNum;
        txtCardDate->setText(DateBoxText(gProgram.CardDate));
        txtNameOnCard->setText(gProgram.NameOnCard);
    }
    // Set together with the box's number, because applyPaymentRule relies on this flag to know
    // which of the two numbers the box holds.
    m_showsOrderNumber = payMethod == kPurchaseOrder;
    txtCardNum->setSecret(!m_showsOrderNumber);
    txtCardNum->setNumber(m_showsOrderNumber ? m_orderNumber : m_cardNumber);

    // Any tax other than zero ticks the box; saving writes 5 or 0.
    chkTax->setChecked(gProgram.Tax != 0);
    const auto boxes = itemBoxes();
    // Items are matched by part number and not by position, because saving packs the ticked ones
    // to the front: an order for the ball alone has P003 in the first slot. Unused slots have an
    // empty part number and are passed over.
    for (const OrderItem &item : gProgram.Items) {
        for (QCheckBox *box : boxes) {
            if (!item.PartNumber.isEmpty() && box->property("tag").toString() == item.PartNumber)
                box->setChecked(true);
        }
    }
}

void frmItems::applyPaymentRule()
{
    // Only the complete text counts: while "Purchase Orde" is being typed the card rule holds, and
    // the last letter switches it.
    const bool purchaseOrder = cboPayMethod->currentText() == kPurchaseOrder;
    lblCardDate->setVisible(!purchaseOrder);
    txtCardDate->setVisible(!purchaseOrder);
    lblNameOnCard->setVisible(!purchaseOrder);
    txtNameOnCard->setVisible(!purchaseOrder);
    // Moving from one card method to another, or typing within one, leaves the number alone.
    // Without this test each run would store and reload it.
    if (purchaseOrder == m_showsOrderNumber)
        return;
    // "Nbr:" changes what it holds; the number it held is kept for its own method.
    if (m_showsOrderNumber)
        m_orderNumber = txtCardNum->number();
    else
        m_cardNumber = txtCardNum->number();
    m_showsOrderNumber = purchaseOrder;
    txtCardNum->setSecret(!purchaseOrder);
    txtCardNum->setNumber(purchaseOrder ? m_orderNumber : m_cardNumber);
}

void frmItems::RecalcTotals()
{
    const auto boxes = itemBoxes();
    const auto labels = itemLabels();
    Currency subTotal;
    for (size_t i = 0; i < boxes.size(); ++i) {
        // An unticked item has an empty label, and the next line reads that label back into the
        // sum. The video and band kit give 19.95 + 10.00 = 29.95.
        labels[i]->setText(boxes[i]->isChecked() ? CurrencyText(Currency::fromTenThousandths(kItems[i].price))
                                                 : QString());
        subTotal = subTotal + VarToCur(labels[i]->text());
    }
    // Must be set before the tax, which is worked out from this label's text. For 29.95 the tax is
    // 1.4975 before CurrencyText formats it.
    lblSubTotal->setText(CurrencyText(subTotal));
    if (chkTax->isChecked())
        lblTax->setText(CurrencyText(Currency::fromDouble(VarToCur(lblSubTotal->text()).toDouble() * kTaxRate)));
    else
        lblTax->clear();
    // Only a text that is one of the entries has a shipping amount.
    const int entry = cboShipMethod->findText(cboShipMethod->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry >= 0)
        lblShipMethod->setText(
            CurrencyText(Currency::fromTenThousandths(cboShipMethod->itemData(entry).toLongLong() * 10000)));
    else
        lblShipMethod->clear();
    // Adds the three amounts as their labels show them, so the total follows from the figures on
    // the window. It has to come after all three are set or cleared.
    lblTotal->setText(
        CurrencyText(VarToCur(lblSubTotal->text()) + VarToCur(lblTax->text()) + VarToCur(lblShipMethod->text())));
}

bool frmItems::SaveOrderFields()
{
    // The date is checked before anything is written from the boxes, so a refusal comes with the
    // order fields still unchanged.
    const std::optional<QDateTime> cardDate = CardDateOfBox(txtCardDate);
    if (!cardDate)
        return false;
    gProgram.BillAddr = AddressText(txtBillAddr);
    gProgram.ShipAddr = AddressText(txtShipAddr);
    gProgram.ShipPhone = txtShipPhone->text();
    gProgram.PayMethod = cboPayMethod->currentText();
    gProgram.ShipMethod = cboShipMethod->currentText();
    // A purchase order stores its order number, a card method its card number.
    gProgram.CardNum = txtCardNum->number();
    // The time of day of a shown date is kept.
    gProgram.CardDate = *cardDate;
    gProgram.NameOnCard = txtNameOnCard->text();
    // Stored as a percentage, not as an amount; the tax amount itself is not written here.
    gProgram.Tax = chkTax->isChecked() ? 5 : 0;

    const auto boxes = itemBoxes();
    const auto labels = itemLabels();
    gNumItems = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i]->isChecked())
            continue;
        // gNumItems is both the count and the next free slot, so ticked items are stored without
        // gaps. With the video and ball ticked they fill slots 0 and 1, and the count ends at 2.
        // Items must have room for all the boxes.
        OrderItem &item = gProgram.Items[size_t(gNumItems)];
        item.PartNumber = boxes[i]->property("tag").toString();
        item.Description = boxes[i]->text();
        item.Qty = 1;
        // The price comes from the label, which is filled only for a ticked item, so RecalcTotals
        // must have run since the last change of the boxes.
        item.Price = VarToCur(labels[i]->text());
        ++gNumItems;
    }
    // Clears what an earlier, longer order left in the remaining slots; otherwise its part numbers
    // would tick boxes at the next opening.
    for (int k = gNumItems; k < kMaxItems; ++k)
        gProgram.Items[size_t(k)] = OrderItem();
    return true;
}

bool frmItems::storeOrder()
{
    // A refused field or a store that fails leaves the program in memory as it was, and
    // the window open.
    const ProgramRecord before = gProgram;
    // The count is a global outside the program record, so it needs a copy of its own to stay in
    // step with the restored items.
    const qint16 itemsBefore = gNumItems;
    bool stored = false;
    guarded(QStringLiteral("cmdOKCancel_Click"), [this, &stored] {
        // Set after the copy was taken, so a refused or failed save also puts the flag back.
        gProgram.Modified = true;
        if (!SaveOrderFields())
            return;
        SaveCurrentProgram(false);
        // Reached only after the save call has returned; an early return or an error leaves the
        // value false and leads to the restore below.
        stored = true;
    });
    if (!stored) {
        gProgram = before;
        gNumItems = itemsBefore;
    }
    return stored;
}

void frmItems::cmdOKCancel_Click(int index)
{
    const QString tag = cmdOKCancel.at(size_t(index))->property("tag").toString();
    // storeOrder runs for OK alone. Cancel skips it and goes straight to closing, with gProgram as
    // it was when the window opened.
    if (tag == QLatin1String("OK") && !storeOrder())
        return;
    mainWindow().UpdateToolbar(ToolbarState::PatientCurrent);
    unloadForm();
}

bool frmItems::queryUnload()
{
    // The toolbar goes to a fixed state here, not to one remembered from the opening.
    mainWindow().UpdateToolbar(ToolbarState::PatientCurrent);
    mainWindow().UpdateMenu(MenuState::AllEnabled);
    return true;
}
