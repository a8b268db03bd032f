#pragma once

#include <QList>
#include <QString>

#include <exception>
#include <string>

// An error that carries a number and a description, as every failure of the system
// is reported: "Error: " & number & " " & description.
class AppError : public std::exception
{
public:
    struct Item
    {
        int number = 0;
        QString description;
    };

    AppError(int number, const QString &description)
    {
        m_items.append({number, description});
        m_what = text().toStdString();
    }
    explicit AppError(QList<Item> items) : m_items(std::move(items)) { m_what = text().toStdString(); }

    int number() const { return m_items.isEmpty() ? 0 : m_items.first().number; }
    QString description() const { return m_items.isEmpty() ? QString() : m_items.first().description; }
    // Every error of the failure, first to last (an engine failure may carry several).
    const QList<Item> &items() const { return m_items; }
    QString text() const { return QString::number(number()) + QLatin1Char(' ') + description(); }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QList<Item> m_items;
    std::string m_what;
};

// Error numbers the program raises itself (the engine's own are SQLite's extended codes).
namespace ErrorNumber {
constexpr int Overflow = 6;
constexpr int SubscriptOutOfRange = 9;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int FileAccess = 75;
constexpr int InvalidUse = 94;
constexpr int FieldTooLong = 3163;
constexpr int NoCurrentRecord = 3021;
constexpr int ItemNotFound = 3265;
constexpr int NotUpdatable = 3027;
constexpr int RecordDeleted = 3167;
constexpr int NotOurDatabase = 3343;
constexpr int ReadOnlyDatabase = 3051;
} // namespace ErrorNumber
