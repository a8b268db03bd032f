#pragma once

// The order of the current program as the order form and the order items window show
// it: the totals, the texts of the order column, the shipping options of the form, the
// CHECKSUM of the tape content, and money as the locale writes it.

#include "core/model/modGlobals.h"

#include <QString>

#include <array>

// An amount in the locale's currency format, rounded to cents ("$19.95").
QString CurrencyText(Currency amount);
// An amount read back from the locale's currency text ("$1,019.95", "(4.00)", "19.95");
// 0 when the text holds no amount, the empty text included.
Currency ReadCurrencyText(const QString &text);

// A shipping option of the printed form: the method text it matches (exactly), the label
// printed beside its box, and the form's own amount.
struct ShippingOption
{
    const char *method;
    const char *label;
    qint64 amount; // whole currency units
};
extern const std::array<ShippingOption, 3> kFormShippingOptions;

// Sub-total, tax and total always; shipping only when the program's method is one of the
// form's options (otherwise it stays as passed). Reads all three order slots.
void ComputeOrderTotals(Currency &subTotal, Currency &shipping, Currency &tax, Currency &total);
// The descriptions of the three order slots, each followed by CR-LF.
QString OrderItemDescriptions();
// One quantity and price line per order slot, each followed by CR-LF.
QString OrderItemQuantities();

// The numeric value of an exercise code, read from its start: blanks, tabs and line
// feeds are skipped anywhere; a sign, digits with one full stop and an exponent (E or D),
// or "&H" / "&O" with hexadecimal or octal digits. No number at the start reads as 0.
double CodeValue(const QString &code);
// The checksum after adding one code: the sum rounded to a whole number, halves to the
// even one. Raises an overflow error outside the 32-bit range.
qint32 AddCodeToChecksum(qint32 checksum, const QString &code);
// The site number plus every code of a program slot with a video, in slot order. An
// overflow names the exercise whose code takes the sum out of the 32-bit range.
qint32 OrderChecksum();
// "CHECKSUM: n", or the blank for the maker when the checksum is not above 0.
QString ChecksumLine(qint32 checksum);
