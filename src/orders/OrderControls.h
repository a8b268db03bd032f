#pragma once

// Controls of the windows that edit billing, payment and shipping data: a card-number
// box that shows the number masked except while it is being edited, and the CR-LF
// address texts of the records in multi-line boxes.

#include <QDateTime>
#include <QLineEdit>
#include <QString>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QWidget;

class CardNumberBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit CardNumberBox(QWidget *parent = nullptr);

    // The number itself, whatever the box shows.
    QString number() const { return m_number; }
    void setNumber(const QString &number);
    // A secret number shows masked while the box has no focus; an order number does not.
    void setSecret(bool secret);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void showNumber();

    QString m_number;
    bool m_secret = true;
    bool m_editing = false; // between focus in and focus out
};

// Fills a multi-line box from a record's CR-LF text, and reads it back with CR-LF.
void SetAddressText(QPlainTextEdit *box, const QString &text);
QString AddressText(const QPlainTextEdit *box);

// The card's expiry date that a "Date:" box holds (no date when it is empty). A text
// that is no date is refused: a message names the field, the box takes the focus with
// its text selected, and the result is empty.
std::optional<QDateTime> CardDateOfBox(QLineEdit *box);

// The "Payment Method" frame both order windows hold: the method list, then the card's
// number, date and name, each with its label, at the designed places inside the frame.
struct PaymentControls
{
    QGroupBox *frame = nullptr;
    QComboBox *method = nullptr;
    QLabel *numberLabel = nullptr;
    CardNumberBox *number = nullptr;
    QLabel *dateLabel = nullptr;
    QLineEdit *date = nullptr;
    QLabel *nameLabel = nullptr;
    QLineEdit *name = nullptr;
};
// The frame at (120, top) twips in parent, 3600 x 1815 twips.
PaymentControls CreatePaymentFrame(QWidget *parent, int top);
