#pragma once

// The database engine layer over SQLite: workspaces, databases, recordsets, table
// definitions and transactions, and the file-level operations below.

#include "core/db/Database.h"
#include "core/db/Error.h"
#include "core/db/Recordset.h"
#include "core/db/TableDef.h"
#include "core/db/Transaction.h"
#include "core/db/Workspace.h"

#include <QString>

namespace db {

namespace Engine {
// Copies a database into a new, compacted file; fails when the target exists.
void CompactDatabase(const QString &source, const QString &target);
// True when the file is an SQLite database (not the same as one of ours).
bool isSqliteFile(const QString &path);
} // namespace Engine

} // namespace db
