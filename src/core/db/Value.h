#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <variant>

namespace db {

// A fixed-point amount with four decimals, kept as a count of ten-thousandths.
class Currency
{
public:
    constexpr Currency() = default;
    static constexpr Currency fromTenThousandths(qint64 v)
    {
        Currency c;
        c.m_value = v;
        return c;
    }
    static Currency fromDouble(double v);
    // Reads "19.95", "-3", "1,234.5"; returns false on anything else.
    static bool parse(const QString &text, Currency &out);

    constexpr qint64 tenThousandths() const { return m_value; }
    double toDouble() const { return double(m_value) / 10000.0; }
    // Fixed two decimals, as money is shown ("19.95").
    QString toString(int decimals = 2) const;

    // An amount beyond the 64-bit count raises "Overflow"; it never wraps.
    friend Currency operator+(Currency a, Currency b);
    friend Currency operator-(Currency a, Currency b);
    friend Currency operator*(Currency a, qint64 n);
    friend constexpr bool operator==(Currency a, Currency b) { return a.m_value == b.m_value; }
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.m_value <=> b.m_value; }

private:
    qint64 m_value = 0;
};

// The declared kind of a column, as the database files use them.
enum class FieldType { Text, Long, Integer, YesNo, DateTime, Currency, AutoNumber, Unknown };

// One value read from or written to a database: empty (no value) or a typed value.
class Value
{
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : m_v(qint64(v)) {}
    Value(qint64 v) : m_v(v) {}
    Value(bool v) : m_v(v) {}
    Value(const QString &v) : m_v(v) {}
    Value(const char *v) : m_v(QString::fromUtf8(v)) {}
    // Dates are wall-clock values without a time zone: kept with the fields given.
    Value(const QDateTime &v) : m_v(v.isValid() ? QDateTime(v.date(), v.time(), Qt::UTC) : QDateTime()) {}
    Value(Currency v) : m_v(v) {}
    Value(double v) : m_v(v) {}

    static Value fromVariant(const QVariant &v);

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    bool isText() const { return std::holds_alternative<QString>(m_v); }
    bool isInteger() const { return std::holds_alternative<qint64>(m_v); }
    bool isBool() const { return std::holds_alternative<bool>(m_v); }
    bool isDate() const { return std::holds_alternative<QDateTime>(m_v); }
    bool isCurrency() const { return std::holds_alternative<Currency>(m_v); }
    bool isReal() const { return std::holds_alternative<double>(m_v); }

    // Conversions. A missing value gives the empty text, 0 or false. Narrowing outside
    // the target range throws db::Error; it never wraps.
    QString toText() const;
    qint64 toInt64() const;
    qint32 toLong() const;
    qint16 toShort() const;
    bool toBool() const;
    QDateTime toDate() const; // invalid QDateTime when empty or not a date
    Currency toCurrency() const;
    double toDouble() const;

    QVariant toVariant() const;

    bool operator==(const Value &o) const { return m_v == o.m_v; }

private:
    std::variant<std::monostate, qint64, bool, QString, QDateTime, Currency, double> m_v;
};

// Date storage form in the files: "YYYY-MM-DD HH:MM:SS", the wall-clock fields as given,
// without a time zone. Read back as such (a QDateTime in UTC holding those fields), so
// every stored date reads back as it was written, also one at a local time that does
// not exist where the program runs (clocks moved at midnight).
QString dateToStorage(const QDateTime &dt);
QDateTime dateFromStorage(const QString &text);

} // namespace db
