#include "platform/InstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool privateFolder(const QByteArray &path)
{
    struct stat st{};
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

InstanceLock::InstanceLock(const QString &programFolder)
{
    const QString folder = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (privateFolder(runtime)) {
        const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
        m_path = QString::fromLocal8Bit(runtime) + QStringLiteral("/corvane-") + QString::fromLatin1(hash) + QStringLiteral(".lock");
    } else {
        m_path = folder + QStringLiteral("/.corvane-") + QString::number(::getuid()) + QStringLiteral(".lock");
    }
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::acquire()
{
    const mode_t old = ::umask(077);
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0);
    const bool ok = m_lock->tryLock(0);
    ::umask(old);
    if (!ok)
        m_lock.reset();
    return ok;
}
