#pragma once

// The engine's default workspace, which opens and creates database files.

#include "core/db/Database.h"

#include <QString>

#include <memory>
#include <vector>

namespace db {

enum class Access { ReadWrite, ReadOnly };

// The engine's default workspace: opens databases (never creating a file).
class Workspace
{
public:
    // A read-write open refuses a file that can only be read (permissions, a read-only
    // medium) with a message naming it, before anything is read or stored.
    std::shared_ptr<Database> OpenDatabase(const QString &path, Access access = Access::ReadWrite);
    // Creates a new, empty database file (mode 0600); fails when the file exists.
    std::shared_ptr<Database> CreateDatabase(const QString &path);
    void Close();

private:
    std::vector<std::weak_ptr<Database>> m_open;
};

} // namespace db
