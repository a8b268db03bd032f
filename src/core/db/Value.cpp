/*
 * Converts database values between their typed form, their stored text and Qt's variants, and does
 * exact money arithmetic on 64-bit counts. A value enters through a constructor or fromVariant,
 * and the conversions then look at which type the variant holds. Fractions that must become whole
 * go through one rounding helper, which also refuses what 64 bits cannot hold. The narrower
 * integer conversions build on toInt64, so they share its rounding and its errors. Numeric
 * conversions throw AppError on unreadable text, while dates that cannot be read come back
 * invalid.
 */
#include "core/db/Value.h"

#include "core/AppError.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace db {

namespace {
[[noreturn]] void overflow(const QString &what)
{
    throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow: %1 does not fit").arg(what));
}

qint64 roundHalfEven(double v)
{
    // The limit lies just under 2^63, about 9.223e18, because casting a larger double to qint64 is
    // undefined. NaN and infinity are caught by isfinite. In range, 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(v) || v > 9.2e18 || v < -9.2e18)
        overflow(QString::number(v));
    return qint64(std::nearbyint(v)); // the default rounding mode rounds halves to even
}

// Money arithmetic beyond the 64-bit count: the plain error, as other arithmetic raises it.
[[noreturn]] void currencyOverflow()
{
    throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
}
} // namespace

Currency operator+(Currency a, Currency b)
{
    // The builtin returns true when the exact result does not fit, and the count is used only when
    // it does. Adding 19.95 and 0.50 is 199500 + 5000 = 204500.
    qint64 sum;
    if (__builtin_add_overflow(a.m_value, b.m_value, &sum))
        currencyOverflow();
    return Currency::fromTenThousandths(sum);
}

Currency operator-(Currency a, Currency b)
{
    qint64 difference;
    if (__builtin_sub_overflow(a.m_value, b.m_value, &difference))
        currencyOverflow();
    return Currency::fromTenThousandths(difference);
}

Currency operator*(Currency a, qint64 n)
{
    qint64 product;
    if (__builtin_mul_overflow(a.m_value, n, &product))
        currencyOverflow();
    return Currency::fromTenThousandths(product);
}

// Rounding to the nearest count absorbs the binary error of the double, so 19.95 becomes 199500
// even if the product falls a hair short.
Currency Currency::fromDouble(double v)
{
    return fromTenThousandths(roundHalfEven(v * 10000.0));
}

// Commas and dollar signs are dropped wherever they stand, so "$1,234.5" is read as 1234.5 and
// stored as 12345000. On failure out is left as it was.
bool Currency::parse(const QString &text, Currency &out)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char('$'));
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    // At 9.0e14 the count is 9.0e18, still under the limit in roundHalfEven, so a huge amount
    // returns false here instead of throwing there.
    if (!ok || !std::isfinite(d) || std::fabs(d) > 9.0e14)
        return false;
    out = fromDouble(d);
    return true;
}

QString Currency::toString(int decimals) const
{
    // Work on the integer count so that no binary rounding creeps in.
    qint64 scale = 1;
    // Expects decimals from 0 to 4. With 2, scale is 100: a count of 199500 rounds to 1995, and
    // unit 100 splits that into 19 and 95. A half goes to the even digit, so 0.125 shows as 0.12.
    for (int i = decimals; i < 4; ++i)
        scale *= 10;
    const qint64 rounded = roundHalfEven(double(m_value) / double(scale));
    // The sign is taken after rounding, so -0.001 at two decimals shows as "0.00" without a minus.
    const bool negative = rounded < 0;
    const quint64 magnitude = negative ? quint64(-rounded) : quint64(rounded);
    qint64 unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    QString s = QString::number(magnitude / unit);
    // The padding keeps leading zeros of the fraction: 19.05 leaves a remainder of 5, which must
    // print as "05".
    if (decimals > 0)
        s += QLatin1Char('.') + QString::number(magnitude % unit).rightJustified(decimals, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + s : s;
}

// Fractions of a second are not stored.
QString dateToStorage(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime dateFromStorage(const QString &text)
{
    const QString t = text.trimmed();
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return {};
    // A valid date needs all ten characters, so past this test the text is longer and at(10) is in
    // range.
    if (t.size() == 10)
        return QDateTime(d, QTime(0, 0), Qt::UTC);
    if (t.at(10) != QLatin1Char(' ') && t.at(10) != QLatin1Char('T'))
        return {};
    // A final Z changes nothing, as the fields are kept as UTC anyway. A numeric offset such as
    // +02:00 matches none of the three forms and gives an invalid result.
    QString clock = t.mid(11);
    if (clock.endsWith(QLatin1Char('Z')))
        clock.chop(1);
    QTime tm = QTime::fromString(clock, QStringLiteral("HH:mm:ss"));
    if (!tm.isValid())
        tm = QTime::fromString(clock, QStringLiteral("HH:mm:ss.zzz"));
    if (!tm.isValid())
        tm = QTime::fromString(clock, QStringLiteral("HH:mm"));
    return tm.isValid() ? QDateTime(d, tm, Qt::UTC) : QDateTime();
}

// No variant type maps to Currency here: an amount stored as a number arrives as a double or an
// integer, and toCurrency turns it back. Types not listed are kept as text.
Value Value::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return Value(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QDateTime:
        return Value(v.toDateTime());
    case QMetaType::QDate:
        return Value(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
    default:
        return Value(v.toString());
    }
}

// Amounts keep all four decimals, as in "19.9500", so none are lost. Fifteen significant digits
// let a double such as 0.1 print without its binary tail.
QString Value::toText() const
{
    struct Visitor
    {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(bool v) const { return v ? QStringLiteral("True") : QStringLiteral("False"); }
        QString operator()(const QString &v) const { return v; }
        QString operator()(const QDateTime &v) const { return dateToStorage(v); }
        QString operator()(Currency v) const { return v.toString(4); }
        QString operator()(double v) const { return QString::number(v, 'g', 15); }
    };
    return std::visit(Visitor{}, m_v);
}

qint64 Value::toInt64() const
{
    struct Visitor
    {
        qint64 operator()(std::monostate) const { return 0; }
        qint64 operator()(qint64 v) const { return v; }
        qint64 operator()(bool v) const { return v ? 1 : 0; }
        // Text may hold a fraction, which is rounded: "2.5" gives 2. Empty text is not a missing
        // value and throws, where monostate gives 0.
        qint64 operator()(const QString &v) const
        {
            bool ok = false;
            const double d = v.trimmed().toDouble(&ok);
            if (!ok)
                throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch: '%1' is not a number").arg(v));
            return roundHalfEven(d);
        }
        qint64 operator()(const QDateTime &) const
        {
            throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch: a date is not a number"));
        }
        qint64 operator()(Currency v) const { return roundHalfEven(v.toDouble()); }
        qint64 operator()(double v) const { return roundHalfEven(v); }
    };
    return std::visit(Visitor{}, m_v);
}

qint32 Value::toLong() const
{
    // The range is tested after rounding: 2147483647.4 fits, but 2147483647.5 rounds to 2147483648
    // and throws.
    const qint64 v = toInt64();
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        overflow(QString::number(v));
    return qint32(v);
}

qint16 Value::toShort() const
{
    const qint64 v = toInt64();
    if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        overflow(QString::number(v));
    return qint16(v);
}

// The words and the empty text must be handled before toInt64, which would throw on them. Other
// text has to be a number. Fractions are rounded first, so 0.4 counts as false.
bool Value::toBool() const
{
    if (const auto *b = std::get_if<bool>(&m_v))
        return *b;
    if (const auto *s = std::get_if<QString>(&m_v)) {
        if (s->compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (s->compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || s->isEmpty())
            return false;
    }
    if (isNull())
        return false;
    return toInt64() != 0;
}

QDateTime Value::toDate() const
{
    if (const auto *d = std::get_if<QDateTime>(&m_v))
        return *d;
    if (const auto *s = std::get_if<QString>(&m_v))
        return dateFromStorage(*s);
    return {};
}

Currency Value::toCurrency() const
{
    if (const auto *c = std::get_if<Currency>(&m_v))
        return *c;
    // An integer is whole units: 20 becomes 10000 * 20 = 200000 counts. The checked multiplication
    // throws when the amount is too large.
    if (const auto *i = std::get_if<qint64>(&m_v))
        return Currency::fromTenThousandths(10000) * *i;
    if (const auto *d = std::get_if<double>(&m_v))
        return Currency::fromDouble(*d);
    if (const auto *s = std::get_if<QString>(&m_v)) {
        Currency c;
        if (Currency::parse(*s, c))
            return c;
        throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch: '%1' is not an amount").arg(*s));
    }
    return {};
}

// Doubles, amounts and text are read directly because toInt64 would round off their fractions. The
// other types go through it, so a date throws.
double Value::toDouble() const
{
    if (const auto *d = std::get_if<double>(&m_v))
        return *d;
    if (const auto *c = std::get_if<Currency>(&m_v))
        return c->toDouble();
    if (const auto *s = std::get_if<QString>(&m_v)) {
        bool ok = false;
        const double d = s->trimmed().toDouble(&ok);
        if (!ok)
            throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch: '%1' is not a number").arg(*s));
        return d;
    }
    return double(toInt64());
}

QVariant Value::toVariant() const
{
    struct Visitor
    {
        QVariant operator()(std::monostate) const { return {}; }
        QVariant operator()(qint64 v) const { return QVariant(v); }
        QVariant operator()(bool v) const { return QVariant(v); }
        QVariant operator()(const QString &v) const { return QVariant(v); }
        QVariant operator()(const QDateTime &v) const { return QVariant(v); }
        // The amount leaves as a plain number; reading it back with fromVariant gives a double,
        // not a Currency.
        QVariant operator()(Currency v) const { return QVariant(v.toDouble()); }
        QVariant operator()(double v) const { return QVariant(v); }
    };
    return std::visit(Visitor{}, m_v);
}

} // namespace db
