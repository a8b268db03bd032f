#include "core/files/FileSync.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

int syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return errno;
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

} // namespace

int syncFile(const QString &path)
{
    return syncPath(path, 0);
}

int syncFolder(const QString &folder)
{
    // A file system that cannot sync a folder (EINVAL) counts as synced: the rename stands.
    const int err = syncPath(folder, O_DIRECTORY);
    return err == EINVAL ? 0 : err;
}
