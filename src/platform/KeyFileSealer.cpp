/*
 * Seals card numbers for storage with libsodium's secretbox and manages the key file behind it.
 * seal obtains the key through keyForSealing, which falls to newKey only when no key file exists;
 * newKey writes a temporary file and putInPlace gives it the final name without replacing another.
 * unseal only reads the key. Sealing problems are thrown as AppError, while unseal reports failure
 * as an empty optional. All sealed values depend on the one key file, so the code refuses to
 * overwrite it.
 */
#include "platform/KeyFileSealer.h"

#include "core/AppError.h"
#include "core/files/FileSync.h"
#include "core/services/CardSealer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace CardSeal {

namespace {

// Runs sodium_init once per process and remembers the outcome; 0 and 1 both mean the library is
// ready.
bool initSodium()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Returns nothing alike for a missing, unreadable or wrongly sized file (the key is 32 bytes);
// keyForSealing tells these apart with its own existence check.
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

// Takes the error number as an argument, because building the message could change errno.
[[noreturn]] void keyNotWritten(const QString &path, int err)
{
    throw AppError(ErrorNumber::InvalidUse, QStringLiteral("The card key file %1 could not be written: %2")
                                                .arg(path, QString::fromLocal8Bit(std::strerror(err))));
}

// Gives the whole, synced temporary file the key file's name, unless a key file exists
// by then; false in that case.
bool putInPlace(const QString &temp, const QString &path)
{
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(path);
    // A plain rename would silently replace a key made by another copy since the check in
    // keyForSealing, and numbers already sealed with that key could no longer be opened.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system without that kind of rename: a hard link never replaces either.
    if (errno == EINVAL && ::link(from.constData(), to.constData()) == 0)
        return true;
    // Either call may have set this: rename or link found the name taken. Other errors throw.
    if (errno == EEXIST)
        return false;
    keyNotWritten(path, errno);
}

// A new key is written whole under a temporary name and synced before it takes the key
// file's name, so a kill or a full disk never leaves a short key behind.
QByteArray newKey(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    // The temporary file sits beside the key file because neither a rename nor a hard link can
    // cross file systems. Its destructor removes the temporary name, which also clears the extra
    // name left after a hard link.
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX")); // private: mode 0600
    if (!temp.open())
        throw AppError(ErrorNumber::InvalidUse,
                       QStringLiteral("The card key file %1 could not be created: %2").arg(path, temp.errorString()));
    // Cleared first so that a failure that sets no errno is reported as EIO and not with an older,
    // unrelated error.
    errno = 0;
    if (temp.write(key) != key.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        keyNotWritten(path, errno ? errno : EIO);
    temp.close();
    // The file is flushed, synced and closed by now, so whoever finds the final name finds all 32
    // bytes.
    if (!putInPlace(temp.fileName(), path)) {
        // Another copy of the program made the key meanwhile: that one holds.
        if (auto existing = readKey())
            return *existing;
        throw AppError(ErrorNumber::InvalidUse,
                       QStringLiteral("The card key file %1 is damaged; card numbers cannot be stored.").arg(path));
    }
    syncFolder(QFileInfo(path).absolutePath()); // the key is in place either way
    return key;
}

QByteArray keyForSealing()
{
    if (auto key = readKey())
        return *key;
    // Reached when no usable key was read. If the file exists, making a new key is refused, since
    // the stored numbers may still depend on the old one.
    if (QFileInfo::exists(keyFilePath()))
        throw AppError(
            ErrorNumber::InvalidUse,
            QStringLiteral("The card key file %1 is damaged; card numbers cannot be stored.").arg(keyFilePath()));
    if (!initSodium())
        throw AppError(ErrorNumber::InvalidUse, QStringLiteral("The sealing library could not start"));
    return newKey(keyFilePath());
}

} // namespace

QString keyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Corvane/card.key");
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
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // A fresh random nonce for each call means that sealing the same number twice gives different
    // texts, so sealed values cannot be compared to find equal numbers. The nonce is not secret
    // and travels in front.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    // Writes the 16-byte tag and then the ciphertext right after the 24-byte nonce. For 16 digits
    // that is 24 + 16 + 16 = 56 bytes.
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()), quint64(plain.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    return kMarker + QString::fromLatin1(out.toBase64());
}

std::optional<QString> unseal(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    // Text without the marker passes through before the library or the key is needed, so plain
    // values stay readable even with no key file.
    if (!isSealed(stored))
        return stored;
    if (!initSodium())
        return std::nullopt;
    const auto key = readKey();
    if (!key)
        return std::nullopt;
    // fromBase64 skips characters outside its alphabet, so damaged text is caught by the length
    // check or the tag, not here.
    const QByteArray box = QByteArray::fromBase64(stored.mid(kMarker.size()).toLatin1());
    const int overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (box.size() < overhead)
        return std::nullopt;
    QByteArray plain(box.size() - overhead, Qt::Uninitialized);
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    // The tag is checked before anything is decrypted; a wrong key or a single changed byte gives
    // a nonzero result. The length passed covers tag and ciphertext, without the nonce.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char *>(key->constData()))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

QString masked(const QString &cardNumber)
{
    return MaskedCardNumber(cardNumber);
}

} // namespace CardSeal
