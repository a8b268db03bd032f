/*
 * Keeps one process-wide factory for archive writers; until one is set, makeArchiveWriter()
 * returns a null pointer.
 */
#include "core/ArchiveWriter.h"

namespace {
ArchiveWriterFactory &factory()
{
    static ArchiveWriterFactory f;
    return f;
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
