/*
 * Works in memory: sealing is a reversible text change, shell calls are listed and answered by a
 * test's function, and registry reads come from a hash.
 */
#include "support/FakePlatform.h"

#include <algorithm>

QString FakeCardSealer::seal(const QString &cardNumber)
{
    if (cardNumber.isEmpty())
        return {};
    QByteArray bytes = cardNumber.toUtf8();
    // For example "12" is reversed to "21" and stored as "FAKESEAL:MjE=".
    std::reverse(bytes.begin(), bytes.end());
    return kMarker + QString::fromLatin1(bytes.toBase64());
}

std::optional<QString> FakeCardSealer::unseal(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    // Text without the marker counts as unsealed and comes back unchanged, even after the key is
    // lost.
    if (!stored.startsWith(kMarker))
        return stored;
    if (m_keyLost)
        return std::nullopt;
    QByteArray bytes = QByteArray::fromBase64(stored.mid(kMarker.size()).toLatin1());
    std::reverse(bytes.begin(), bytes.end());
    return QString::fromUtf8(bytes);
}

bool FakeShell::openDocument(const QString &path)
{
    // Recorded before answering, so refused calls are listed too.
    opened << path;
    return answer(path);
}

bool FakeShell::startProgram(const QString &program, const QStringList &)
{
    started << program;
    return answer(program);
}

bool FakeShell::printDocument(const QString &path)
{
    printed << path;
    return answer(path);
}

bool FakeRegistry::read(const QString &, const QString &keyName, const QString &valueName, QString &value)
{
    // The root is ignored, and value stays untouched when nothing is found.
    const auto it = values.constFind(keyName + QLatin1Char('\\') + valueName);
    if (it == values.constEnd())
        return false;
    value = *it;
    return true;
}
