#pragma once

// The clinic's own data: its name and telephone (the title line of every printed page),
// the billing, payment and shipping defaults of every new program, and the site number,
// shown only. Created at each opening and destroyed on closing; the menus and the
// toolbar are locked while it is open.

#include "core/model/States.h"
#include "gui/Form.h"

#include <vector>

class CardNumberBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class frmClinic : public Form
{
    Q_OBJECT
public:
    explicit frmClinic(QWidget *parent = nullptr);

    void InitClinicFields();
    // False, with nothing changed, when a box holds what cannot be stored (it says so).
    bool SaveClinicFields();

    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QLabel *lblPhone = nullptr;
    QLineEdit *txtPhone = nullptr;
    QLabel *lblSiteNum = nullptr;
    QLineEdit *SiteNumBox = nullptr;
    QGroupBox *fraBillTo = nullptr;
    QPlainTextEdit *txtBillAddr = nullptr;
    QGroupBox *fraShipTo = nullptr;
    QPlainTextEdit *txtShipAddr = nullptr;
    QPushButton *cmdCopyBillToShip = nullptr;
    QGroupBox *fraPayMethod = nullptr;
    QComboBox *cboPayMethod = nullptr;
    QLabel *lblCardNum = nullptr;
    CardNumberBox *txtCardNum = nullptr;
    QLabel *lblCardDate = nullptr;
    QLineEdit *txtCardDate = nullptr;
    QLabel *lblNameOnCard = nullptr;
    QLineEdit *txtNameOnCard = nullptr;
    QGroupBox *fraShipMethod = nullptr;
    QComboBox *cboShipMethod = nullptr;
    std::vector<QToolButton *> cmdOKCancel;

protected:
    bool queryUnload() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void FillPayShipLists();
    void cboPayMethod_Click();
    void txtName_LostFocus();
    void addressChanged(QPlainTextEdit *box);
    void cmdOKCancel_Click(int index);

    // The toolbar state found at opening, given back at closing.
    ToolbarState m_toolbarState = ToolbarState::HelpOnly;
};
