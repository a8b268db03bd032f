/*
 * Answers two lookups, each with a fallback: the installed archive writer factory or one that
 * makes nothing, and the installed space probe or the file system.
 */
#include "core/services/ArchiveWriter.h"

#include "core/services/Services.h"

#include <QStorageInfo>

namespace {
class NoArchiveWriterFactory final : public ArchiveWriterFactory
{
public:
    std::unique_ptr<ArchiveWriter> make() override { return nullptr; }
};

std::function<qint64(const QString &)> &freeSpaceProbe()
{
    // Built on first use, so even a call during static initialisation finds it ready.
    static std::function<qint64(const QString &)> probe;
    return probe;
}
} // namespace

ArchiveWriterFactory &archiveWriterFactory()
{
    static NoArchiveWriterFactory none;
    return ServiceSlots::currentOr<ArchiveWriterFactory>(none);
}

qint64 freeDiskSpace(const QString &folder)
{
    if (freeSpaceProbe())
        return freeSpaceProbe()(folder);
    const QStorageInfo info(folder);
    // -1 keeps an unknown amount apart from 0, a full disk.
    return info.isValid() && info.isReady() ? info.bytesAvailable() : -1;
}

void setFreeDiskSpaceProbe(std::function<qint64(const QString &)> probe)
{
    freeSpaceProbe() = std::move(probe);
}
