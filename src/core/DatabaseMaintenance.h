#pragma once

// File operations on the database files, done while the program's own handles are
// closed: a consistent copy for the backup, compacting and repairing. Failures raise an
// AppError with a number and a description (SQLite's code and message, or the system's
// errno and its text for a rename, a delete or a copy).

#include "core/Schema.h"

#include <QString>

namespace Maintenance {

// A consistent copy of a database through SQLite's backup API; the target is new and
// private (0600). False with the reason when the source cannot be read.
bool snapshotDatabase(const QString &source, const QString &target, QString *error);

// True when PRAGMA integrity_check of the file answers "ok"; the answer's first line
// goes to *report otherwise.
bool integrityOk(const QString &path, QString *report = nullptr);

// Compacts mainPath through tempPath: a stale temporary file is deleted first, the
// compacted copy must pass an integrity check, and only then replaces the main file
// (one rename). A failure leaves the main file untouched and no temporary file behind.
void compactDatabase(const QString &mainPath, const QString &tempPath);

// What a repair did.
struct RepairReport
{
    bool wasDamaged = false;
    QString damagedCopy; // the damaged file kept beside the main file
    int rowsRecovered = 0;
    int rowsLost = 0; // rows whose rowid lies in a stretch that could not be read (unknown when 0)
};

// Repairs a file of the given kind: a healthy file is re-indexed and vacuumed; a damaged
// one is kept beside it (".damaged", 0600) and rebuilt in a fresh file of our schema from
// every row that can still be read, which replaces it once it passes an integrity check.
RepairReport repairDatabase(const QString &path, Schema::File kind);

} // namespace Maintenance
