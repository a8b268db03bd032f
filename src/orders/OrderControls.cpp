/*
 * Keeps a card number apart from the text its box displays, moves address texts between stored
 * CR-LF and the line feeds of an edit box, reads an expiry date, and lays out the payment
 * controls. In the card box the stored number is the master copy: typing updates it through
 * textEdited, and the display is rebuilt from it whenever the number, the secrecy or the focus
 * changes.
 */
#include "orders/OrderControls.h"

#include "core/modHelpers.h"
#include "core/services/CardSealer.h"
#include "core/services/Dialogs.h"
#include "gui/Twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

CardNumberBox::CardNumberBox(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { m_number = text; });
}

void CardNumberBox::setNumber(const QString &number)
{
    m_number = number;
    showNumber();
}

void CardNumberBox::setSecret(bool secret)
{
    m_secret = secret;
    showNumber();
}

void CardNumberBox::showNumber()
{
    // Listeners of textChanged must not take the mask for a new number.
    const QSignalBlocker block(this);
    setText(m_secret && !m_editing ? MaskedCardNumber(m_number) : m_number);
}

void CardNumberBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_editing = true;
    showNumber();
}

void CardNumberBox::focusOutEvent(QFocusEvent *event)
{
    // The base handler goes first because it can emit editingFinished, whose listeners then still
    // find the full number in the box.
    QLineEdit::focusOutEvent(event);
    m_editing = false;
    showNumber();
}

void CardNumberBox::dropEvent(QDropEvent *event)
{
    // Text dropped on a masked number joins the number itself, never its mask.
    if (m_secret && !m_editing) {
        // The blocker ends with this block, so the textEdited signal of the drop itself still
        // reaches the constructor's slot, which stores the joined text.
        const QSignalBlocker block(this);
        setText(m_number);
    }
    QLineEdit::dropEvent(event);
    showNumber();
}

void SetAddressText(QPlainTextEdit *box, const QString &text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setPlainText(lines);
}

QString AddressText(const QPlainTextEdit *box)
{
    // Each line feed grows to two characters, so "A\nB" comes back with a length of four.
    return box->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

std::optional<QDateTime> CardDateOfBox(QLineEdit *box)
{
    if (auto date = ReadCardExpiry(box->text()))
        return date;
    const QString example = GeneralDate(QDateTime(QDate(2028, 12, 31), QTime(0, 0)));
    // Both values go into a single arg call, so a "%2" typed by the user is shown as typed and not
    // replaced by the example.
    MsgBox(QStringLiteral("Card date: \"%1\" is not a date. Type the expiry as month and year (12/28) or as a date "
                          "(%2).")
               .arg(box->text().trimmed(), example),
           MsgButtons::OK, MsgIcon::Exclamation);
    box->setFocus();
    box->selectAll();
    return std::nullopt;
}

PaymentControls CreatePaymentFrame(QWidget *parent, int top)
{
    PaymentControls c;
    c.frame = new QGroupBox(QStringLiteral("Payment Method"), parent);
    c.frame->setObjectName(QStringLiteral("fraPayMethod"));
    c.frame->setGeometry(Twips::rect(120, top, 3600, 1815));
    c.method = new QComboBox(c.frame);
    c.method->setObjectName(QStringLiteral("cboPayMethod"));
    c.method->setGeometry(Twips::rect(120, 270, 3360, 315));
    // Tops are 375 twips apart, and the last row ends at 1455 + 315 = 1770, inside the frame's
    // height of 1815. Labels sit 30 twips lower than their boxes.
    const auto row = [&c](QLabel *&label, QLineEdit *box, const char *labelName, const char *boxName,
                          const QString &caption, int rowTop) {
        box->setObjectName(QLatin1String(boxName));
        box->setGeometry(Twips::rect(780, rowTop, 2700, 315));
        label = new QLabel(caption, c.frame);
        label->setObjectName(QLatin1String(labelName));
        label->setGeometry(Twips::rect(120, rowTop + 30, 600, 285));
        label->setBuddy(box);
    };
    c.number = new CardNumberBox(c.frame);
    row(c.numberLabel, c.number, "lblCardNum", "txtCardNum", QStringLiteral("Nbr:"), 705);
    c.date = new QLineEdit(c.frame);
    row(c.dateLabel, c.date, "lblCardDate", "txtCardDate", QStringLiteral("Date:"), 1080);
    c.name = new QLineEdit(c.frame);
    row(c.nameLabel, c.name, "lblNameOnCard", "txtNameOnCard", QStringLiteral("Name:"), 1455);
    return c;
}
