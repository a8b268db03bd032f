#pragma once

// The order that goes with the current patient's program: the video tape and two
// exercise aids, tax, shipping, the addresses and the payment, with the prices and
// totals as the items are ticked. "OK" writes the order into the program and stores the
// program at once. Created at each opening and destroyed on closing; nothing else can
// be used on the toolbar or in the menus while it is open.

#include "core/model/modGlobals.h"
#include "gui/Form.h"

#include <vector>

class CardNumberBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class frmItems : public Form
{
    Q_OBJECT
public:
    explicit frmItems(QWidget *parent = nullptr);

    // An amount label's text read as currency; 0 when it holds none.
    Currency VarToCur(const QString &value) const;

    QGroupBox *fraBillTo = nullptr;
    QPlainTextEdit *txtBillAddr = nullptr;
    QGroupBox *fraShipTo = nullptr;
    QPlainTextEdit *txtShipAddr = nullptr;
    QLabel *lblShipPhone = nullptr;
    QLineEdit *txtShipPhone = nullptr;
    QPushButton *txtShiptoBill = nullptr; // "Copy >>"
    QGroupBox *fraPayMethod = nullptr;
    QComboBox *cboPayMethod = nullptr;
    QLabel *lblCardNum = nullptr;
    CardNumberBox *txtCardNum = nullptr;
    QLabel *lblCardDate = nullptr;
    QLineEdit *txtCardDate = nullptr;
    QLabel *lblNameOnCard = nullptr;
    QLineEdit *txtNameOnCard = nullptr;
    QCheckBox *chkVideo = nullptr;
    QCheckBox *chkBand = nullptr;
    QCheckBox *chkBall = nullptr;
    QLabel *lblVideo = nullptr;
    QLabel *lblBand = nullptr;
    QLabel *lblBall = nullptr;
    QLabel *lblSubTotal = nullptr;
    QCheckBox *chkTax = nullptr;
    QLabel *lblTax = nullptr;
    QComboBox *cboShipMethod = nullptr;
    QLabel *lblShipMethod = nullptr;
    QLabel *lblTotal = nullptr;
    std::vector<QToolButton *> cmdOKCancel;

protected:
    bool queryUnload() override;

private:
    void buildControls();
    void buildAddresses();
    void buildPayment();
    int buildItems();
    void buildTotals(int top);
    void buildButtons();
    void setTabOrders();
    void FillShipPayLists();
    void InitOrderFields();
    void RecalcTotals();
    // False, with nothing changed, when a box holds what cannot be stored (it says so).
    bool SaveOrderFields();
    void cmdOKCancel_Click(int index);
    void applyPaymentRule();
    bool storeOrder();

    // The item boxes in their order, with their prices.
    std::vector<QCheckBox *> itemBoxes() const;
    std::vector<QLabel *> itemLabels() const;

    // "Nbr:" holds the card number for a card method and the order number for a
    // purchase order; each is kept while the other shows.
    QString m_cardNumber;
    QString m_orderNumber;
    bool m_showsOrderNumber = false;
};
