/*
 * Keeps the real card number in m_number, apart from the text on screen: typed edits flow into it,
 * and a change of number, secrecy or focus calls showNumber, which displays either the number or
 * its mask. Two free functions convert line ends for a plain text box, which gets LF and hands
 * back CRLF.
 */
#include "gui/OrderControls.h"

#include "core/CardSealer.h"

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
    // Swapping number and mask is no change of the value, so listeners to textChanged must not
    // hear of it.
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
    QLineEdit::focusOutEvent(event);
    m_editing = false;
    showNumber();
}

void CardNumberBox::dropEvent(QDropEvent *event)
{
    // Text dropped on a masked number joins the number itself, never its mask.
    if (m_secret && !m_editing) {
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
    return box->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}
