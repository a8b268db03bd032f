#include "core/services/ArchiveWriter.h"

#include <QStorageInfo>

namespace {
ArchiveWriterFactory &factory()
{
    static ArchiveWriterFactory f;
    return f;
}

std::function<qint64(const QString &)> &freeSpaceProbe()
{
    static std::function<qint64(const QString &)> probe;
    return probe;
}
} // namespace

void setArchiveWriterFactory(ArchiveWriterFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<ArchiveWriter> makeArchiveWriter()
{
    return factory() ? factory()() : nullptr;
}

qint64 freeDiskSpace(const QString &folder)
{
    if (freeSpaceProbe())
        return freeSpaceProbe()(folder);
    const QStorageInfo info(folder);
    return info.isValid() && info.isReady() ? info.bytesAvailable() : -1;
}

void setFreeDiskSpaceProbe(std::function<qint64(const QString &)> probe)
{
    freeSpaceProbe() = std::move(probe);
}
