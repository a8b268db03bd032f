/*
 * Works out the money and the text of the order in gProgram, and builds the CHECKSUM from
 * gSiteNumber and the exercise codes. Amounts are Currency values, and CurrencyText turns them
 * into text. For the CHECKSUM, OrderChecksum hands the codes one by one to AddCodeToChecksum,
 * which gets a number from CodeValue, adds it and rounds. A value out of range is thrown as an
 * AppError with ErrorNumber::Overflow, and OrderChecksum replaces it with one that names the
 * exercise. The order data is only read; results go back through return values or reference
 * parameters.
 */
#include "core/printing/OrderTotals.h"

#include "core/AppError.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// OrderChecksum recognises the failure by this number; under another number the error would pass
// through without the exercise's name.
[[noreturn]] void overflow()
{
    throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
}

constexpr double kTaxRate = 0.05;

Currency wholeUnits(qint64 units)
{
    return Currency::fromTenThousandths(units * 10000);
}

int digitValue(QChar c, int base)
{
    // -1 also covers a digit too large for the base, so "&O18" stops at the 8 and reads as 1.
    int d = -1;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        d = c.unicode() - '0';
    else if (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'))
        d = c.toUpper().unicode() - 'A' + 10;
    return d >= 0 && d < base ? d : -1;
}

// "&H1F", "&O17": a 16-bit value when it fits in 16 bits (so "&HFFFF" is -1), else 32 bits.
double radixValue(const QString &s, int base)
{
    quint64 v = 0;
    int digits = 0;
    for (int i = 2; i < s.size(); ++i) {
        const int d = digitValue(s.at(i), base);
        if (d < 0)
            break;
        v = v * quint64(base) + quint64(d);
        // Checked after each digit, so v fits in 32 bits before the next multiplication and the
        // 64-bit product can't wrap.
        if (v > 0xFFFFFFFFull)
            overflow();
        ++digits;
    }
    if (digits == 0)
        return 0;
    if (v <= 0xFFFFu)
        return double(qint16(quint16(v)));
    // The 32 bits are read as signed: "&H10000" gives 65536, "&HFFFFFFFF" gives -1.
    return double(qint32(quint32(v)));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

const std::array<ShippingOption, 3> kFormShippingOptions{{
    {"UPS Ground", " Ground     ", 4},
    {"UPS 2-Day", " 2 Day        ", 8},
    {"UPS Next Day", " Next Day  ", 14},
}};

// Halves go to the even cent: 0.1250 is 12.5 cents and prints as 0.12, while 0.1350 prints as
// 0.14.
QString CurrencyText(Currency amount)
{
    // Rounded on the exact count first, so the double handed to the locale is exact cents.
    const Currency cents = Currency::fromTenThousandths(qint64(std::nearbyint(double(amount.tenThousandths()) / 100.0))
                                                        * 100);
    return QLocale().toCurrencyString(cents.toDouble(), QLocale().currencySymbol(), 2);
}

Currency ReadCurrencyText(const QString &text)
{
    const QLocale loc;
    QString t = text;
    // Symbols and separators go before the brackets are tested, since a symbol outside them, as in
    // "$(4.00)", would hide the opening one.
    t.remove(loc.currencySymbol());
    t.remove(loc.currencySymbol(QLocale::CurrencyIsoCode));
    t.remove(loc.groupSeparator());
    t.remove(QChar(0x00A0));
    t = t.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.isEmpty())
        return {};
    bool ok = false;
    double d = loc.toDouble(t, &ok);
    if (!ok)
        d = QLocale::c().toDouble(t, &ok);
    // 9.0e14 units are 9.0e18 ten-thousandths, just under the 64-bit limit of about 9.22e18.
    // Larger amounts read as 0, like text that holds no number.
    if (!ok || !std::isfinite(d) || std::fabs(d) > 9.0e14)
        return {};
    const Currency c = Currency::fromDouble(d);
    return negative ? Currency() - c : c;
}

// gProgram.Tax is only a switch here; the rate is kTaxRate, charged on the items and not on
// shipping. With a sub-total of 40.00, tax on and "UPS 2-Day", tax is 2.00, shipping 8.00 and the
// total 50.00. When no option matches, the total includes the shipping passed in, so the caller
// must set it beforehand.
void ComputeOrderTotals(Currency &subTotal, Currency &shipping, Currency &tax, Currency &total)
{
    subTotal = Currency();
    tax = Currency();
    for (const OrderItem &item : gProgram.Items)
        subTotal = subTotal + item.Price * item.Qty;
    if (gProgram.Tax != 0)
        tax = Currency::fromDouble(subTotal.toDouble() * kTaxRate);
    for (const ShippingOption &option : kFormShippingOptions) {
        if (gProgram.ShipMethod == QLatin1String(option.method))
            shipping = wholeUnits(option.amount);
    }
    total = subTotal + shipping + tax;
}

// Walks the same slots as OrderItemQuantities, one line each, so the rows of both texts line up.
// Leaving out an empty slot in only one of them would shift the rows.
QString OrderItemDescriptions()
{
    QString text;
    for (const OrderItem &item : gProgram.Items)
        text += item.Description + QStringLiteral("\r\n");
    return text;
}

QString OrderItemQuantities()
{
    QString text;
    for (const OrderItem &item : gProgram.Items) {
        if (item.Qty != 0)
            text += QStringLiteral("  ") + QString::number(item.Qty) + QStringLiteral("  x ") + CurrencyText(item.Price)
                    + QStringLiteral(" = ") + CurrencyText(item.Price * item.Qty);
        else
            text += QStringLiteral("___x ") + CurrencyText(item.Price) + QStringLiteral(" = $_____");
        text += QStringLiteral("\r\n");
    }
    return text;
}

// Blanks are taken out first, so "1 2" reads as 12. The longest numeric start is then copied into
// number and the rest is ignored: "12AB" gives 12, "-3.5X" gives -3.5 and "1D3" gives 1000.
double CodeValue(const QString &code)
{
    QString s;
    s.reserve(code.size());
    for (QChar c : code) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s += c;
    }
    if (s.startsWith(QLatin1Char('&'))) {
        const QChar kind = s.size() > 1 ? s.at(1).toUpper() : QChar();
        if (kind == QLatin1Char('H'))
            return radixValue(s, 16);
        if (kind == QLatin1Char('O'))
            return radixValue(s, 8);
        return 0;
    }

    QString number;
    int i = 0;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
        number += s.at(i++);
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (isDigit(c)) {
            digits = true;
            number += c;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    int exponentValue = 0;
    if (i < s.size() && (s.at(i).toUpper() == QLatin1Char('E') || s.at(i).toUpper() == QLatin1Char('D'))) {
        // D is rewritten as e, the form from_chars reads. The exponent is kept only if digits
        // follow, so "12E" stays 12.
        QString exponent = QStringLiteral("e");
        int j = i + 1;
        if (j < s.size() && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
            exponent += s.at(j++);
        bool expDigits = false;
        for (; j < s.size() && isDigit(s.at(j)); ++j) {
            exponent += s.at(j);
            expDigits = true;
        }
        if (expDigits) {
            number += exponent;
            exponentValue = exponent.mid(1).toInt(nullptr, 10);
            // toInt gives 0 for an exponent too long for an int. Only its sign matters below, so 1
            // or -1 replaces it: "1E99999999999" overflows, "1E-99999999999" reads as 0.
            if (exponentValue == 0 && exponent.size() > 8)
                exponentValue = exponent.at(1) == QLatin1Char('-') ? -1 : 1;
        }
    }
    // Plain ASCII in C form now, read without regard to the process's locale.
    const QByteArray ascii = number.toLatin1();
    const char *first = ascii.constData();
    // from_chars accepts a leading minus but not a plus.
    if (*first == '+')
        ++first;
    double v = 0;
    const auto [end, error] = std::from_chars(first, ascii.constData() + ascii.size(), v);
    Q_UNUSED(end);
    // from_chars reports too large and too small with the same error. The sign of the exponent
    // tells them apart or, without one, a non-zero digit before the point.
    if (error == std::errc::result_out_of_range) {
        // Too large overflows; too small is as good as 0.
        const bool large =
            exponentValue != 0
                ? exponentValue > 0
                : number.section(QLatin1Char('.'), 0, 0).contains(QRegularExpression(QStringLiteral("[1-9]")));
        if (large)
            overflow();
        return 0;
    }
    if (!std::isfinite(v))
        overflow();
    return v;
}

// The sum is tested as a double because casting one outside the range to qint32 is undefined.
// Rounding happens at each addition, so fractions don't build up: from 0, two codes of 0.5 give 0,
// not 1.
qint32 AddCodeToChecksum(qint32 checksum, const QString &code)
{
    const double sum = std::nearbyint(double(checksum) + CodeValue(code));
    if (!std::isfinite(sum) || sum < double(std::numeric_limits<qint32>::min())
        || sum > double(std::numeric_limits<qint32>::max()))
        overflow();
    return qint32(sum);
}

namespace {

// What the user is told when a code takes the CHECKSUM out of its range.
AppError checksumOverflow(const ExerciseRecord &e, int slot)
{
    // Slots count from 0, the message from 1. The four-argument arg below fills its markers in one
    // pass, so a "%1" inside a code or description stays as it is.
    const QString exercise = QString::number(slot + 1)
                             + (e.Desc.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(e.Desc));
    return AppError(ErrorNumber::Overflow,
                    QStringLiteral(
                        "Overflow: the order form cannot be printed because the code %1 of exercise %2 is too"
                        " large for its CHECKSUM. The site number and the codes of the exercises on the tape"
                        " must add up to a whole number from %3 to %4.")
                        .arg(e.code.trimmed(), exercise, QString::number(std::numeric_limits<qint32>::min()),
                             QString::number(std::numeric_limits<qint32>::max())));
}

} // namespace

qint32 OrderChecksum()
{
    qint32 checksum = gSiteNumber;
    // A negative count reads no slots and leaves the site number as the result.
    const int count = std::clamp<int>(gNumExercises, 0, kMaxExercises);
    for (int i = 0; i < count; ++i) {
        const ExerciseRecord &e = gProgram.Exercises[size_t(i)];
        if (!e.HasVideo)
            continue;
        // Each running sum must fit, not just the last one: an overflow ends the loop even if a
        // later negative code would bring the sum back into range.
        try {
            checksum = AddCodeToChecksum(checksum, e.code);
        } catch (const AppError &error) {
            if (error.number() != ErrorNumber::Overflow)
                throw;
            throw checksumOverflow(e, i);
        }
    }
    return checksum;
}

QString ChecksumLine(qint32 checksum)
{
    // 0 and negative sums are valid results of OrderChecksum, yet they print as the blank.
    if (checksum > 0)
        return QStringLiteral("CHECKSUM: ") + QString::number(checksum);
    return QStringLiteral("CHECKSUM (to be filled by CRN):____");
}
