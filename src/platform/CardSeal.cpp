/*
 * Turns a card number into sealed text that can be stored, and turns it back, using libsodium's
 * secretbox and one key file per user. Sealing takes the key through keyForSealing, which makes
 * the file on first use; unsealing goes straight to readKey and never makes one. Failures differ
 * by direction: seal throws AppError, unseal returns nothing. Nothing is cached but the library's
 * start-up result, so the key is read from disk at each call.
 */
#include "platform/CardSeal.h"

#include "core/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

namespace CardSeal {

namespace {

// The static runs sodium_init once and keeps the answer; a result of 1 means already initialised,
// so only negative values count as failure.
bool initSodium()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

std::optional<QByteArray> readKey()
{
    QFile f(keyFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = f.readAll();
    if (key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

QByteArray keyForSealing()
{
    if (auto key = readKey())
        return *key;
    // A key file that exists but gave no key stops the sealing. Replacing it would leave every
    // number sealed under the old key impossible to open.
    if (QFileInfo::exists(keyFilePath()))
        throw AppError(ErrorNumber::InvalidUse,
                       QStringLiteral("The card key file %1 is damaged; card numbers cannot be stored.").arg(keyFilePath()));
    if (!initSodium())
        throw AppError(ErrorNumber::InvalidUse, QStringLiteral("The sealing library could not start"));
    const QString path = keyFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    // O_EXCL makes the open fail if the file has appeared since the check above, so an existing
    // key is never overwritten; 0600 keeps it to the owner.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw AppError(ErrorNumber::InvalidUse, QStringLiteral("The card key file %1 could not be created").arg(path));
    const bool written = ::write(fd, key.constData(), size_t(key.size())) == key.size();
    ::close(fd);
    if (!written)
        throw AppError(ErrorNumber::InvalidUse, QStringLiteral("The card key file %1 could not be written").arg(path));
    return key;
}

} // namespace

QString keyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Corvane/card.key");
}

bool isSealed(const QString &stored)
{
    return stored.startsWith(kMarker);
}

QString seal(const QString &cardNumber)
{
    if (cardNumber.isEmpty())
        return cardNumber;
    if (!initSodium())
        throw AppError(ErrorNumber::InvalidUse, QStringLiteral("The sealing library could not start"));
    const QByteArray key = keyForSealing();
    const QByteArray plain = cardNumber.toUtf8();
    // Layout: 24-byte nonce, 16-byte tag, then the ciphertext, as long as the plain text. A
    // 16-digit number makes 56 bytes, or 76 base64 characters after the marker.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.constData()),
                          quint64(plain.size()), nonce, reinterpret_cast<const unsigned char *>(key.constData()));
    return kMarker + QString::fromLatin1(out.toBase64());
}

std::optional<QString> unseal(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    if (!isSealed(stored))
        return stored;
    if (!initSodium())
        return std::nullopt;
    const auto key = readKey();
    if (!key)
        return std::nullopt;
    const QByteArray box = QByteArray::fromBase64(stored.mid(kMarker.size()).toLatin1());
    const int overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter than nonce and tag together, 40 bytes, would give a negative plain length
    // below.
    if (box.size() < overhead)
        return std::nullopt;
    QByteArray plain(box.size() - overhead, Qt::Uninitialized);
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char *>(key->constData()))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

QString masked(const QString &cardNumber)
{
    // Sixteen digits become twelve asterisks and the last four; a text of four characters or fewer
    // comes back unmasked.
    if (cardNumber.size() <= 4)
        return cardNumber;
    return QString(cardNumber.size() - 4, QLatin1Char('*')) + cardNumber.right(4);
}

} // namespace CardSeal
