/*
 * Lets one copy run per user and program folder by holding a QLockFile. The constructor only lists
 * the possible places, best first; acquire walks the list and stops at the first lock it gets or
 * finds held. The lock lasts as long as the InstanceLock object, which must therefore outlive the
 * work it protects.
 */
#include "platform/InstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Requires a folder owned by this user with no group or other rights: mode 0700 passes, 0750 does
// not.
bool privateFolder(const QByteArray &path)
{
    struct stat st
    {
    };
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

InstanceLock::InstanceLock(const QString &programFolder, const QString &configFolder)
{
    // The path is made absolute and cleaned before hashing, so "/opt/app" and "/opt/x/../app" give
    // the same lock name. Sixteen hex digits keep 64 bits of the hash.
    const QString folder = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    const QString hashed = QStringLiteral("corvane-")
                           + QString::fromLatin1(
                               QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16))
                           + QStringLiteral(".lock");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (privateFolder(runtime))
        m_candidates << QString::fromLocal8Bit(runtime) + QLatin1Char('/') + hashed;
    // This name needs no hash, since it lies in the program folder itself; the user id keeps users
    // sharing that folder apart.
    m_candidates << folder + QStringLiteral("/.corvane-") + QString::number(::getuid()) + QStringLiteral(".lock");
    const QString config = configFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                     + QStringLiteral("/Corvane")
                               : configFolder;
    m_candidates << QDir::cleanPath(config) + QLatin1Char('/') + hashed;
}

InstanceLock::~InstanceLock() = default;

InstanceLock::Result InstanceLock::acquire()
{
    const mode_t old = ::umask(077);
    Result result = Result::Failed;
    for (const QString &candidate : std::as_const(m_candidates)) {
        // Only the last place, the configuration folder, is created when missing.
        if (candidate == m_candidates.last())
            QDir().mkpath(QFileInfo(candidate).absolutePath());
        auto lock = std::make_unique<QLockFile>(candidate);
        // Zero turns off expiry by age; with QLockFile's default of 30 seconds, a long-running
        // copy's lock could be judged stale.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            m_path = candidate;
            result = Result::Acquired;
            break;
        }
        // Only a lock file that exists and is held means another copy; anything else (no
        // right to write there, a folder in the way) sends the lock to the next place.
        const QFileInfo info(candidate);
        // The search must end here: going on to the next place could give a second copy a lock of
        // its own.
        if (lock->error() == QLockFile::LockFailedError && info.exists() && !info.isDir()) {
            result = Result::HeldByAnother;
            break;
        }
    }
    ::umask(old);
    return result;
}

QString InstanceLock::failure() const
{
    return QStringLiteral("The program cannot start: its lock file could not be made in any of these places:\n%1")
        .arg(m_candidates.join(QLatin1Char('\n')));
}
