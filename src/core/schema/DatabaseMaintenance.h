#pragma once

// File operations on the database files, done while the program's own handles are
// closed: a consistent copy for the backup, compacting and repairing. Failures raise an
// AppError with a number and a description (SQLite's code and message, or the system's
// errno and its text for a rename, a delete or a copy).

#include "core/schema/Schema.h"

#include <QString>

namespace Maintenance {

// A consistent copy of a database through SQLite's backup API; the target is new and
// private (0600). False with the reason when the source cannot be read.
bool snapshotDatabase(const QString &source, const QString &target, QString *error);

// True when PRAGMA integrity_check of the file answers "ok". The file is opened
// read-write where it allows it, with a busy timeout, so a hot journal is rolled back
// first; false with the first line of the answer in *report when it finds damage, and
// false with the cause when the file cannot be checked (locked, busy, cannot be opened).
// For copies of our own that must check out; a repair tells the two failures apart.
bool integrityOk(const QString &path, QString *report = nullptr);

// Compacts mainPath through tempPath under a write lock of the main file (a hot journal
// rolled back first): a stale temporary file and its journal are deleted first, the
// compacted copy must pass an integrity check and be synced, and only then replaces the
// main file (one rename, then the folder synced). A failure leaves the main file
// untouched and no temporary file or journal behind.
void compactDatabase(const QString &mainPath, const QString &tempPath);

// What a repair did.
struct RepairReport
{
    bool wasDamaged = false;
    QString damagedCopy; // the damaged file kept beside the main file
    int rowsRecovered = 0;
    int rowsLost = 0;           // rows known to be lost: unreadable, or their parent row was
    bool lossUncounted = false; // a table lost rows that could not be counted
};

// Where a repair keeps the damaged file: "<file>.damaged", or when that is taken the
// first free "<file>.damaged.1", "<file>.damaged.2", ...; earlier copies are never
// overwritten.
QString damagedCopyName(const QString &path);

// Repairs a file of the given kind. It is opened read-write with a busy timeout (a hot
// journal is rolled back first) and held under a write lock until the end, so no other
// connection writes to it meanwhile. A file that cannot be checked (locked, busy, cannot
// be opened or written) raises an error naming the cause and changes nothing. A healthy
// file is re-indexed and vacuumed. Only a file checked as damaged is copied consistently
// (SQLite's backup API) to damagedCopyName (0600) and rebuilt in a fresh file of our
// schema from every row that can still be read (the file's tables beyond ours, such as
// the rows an upgrade set aside, go along as they were), which replaces it once it passes
// an integrity check, is synced, and no journal of either file exists.
RepairReport repairDatabase(const QString &path, Schema::File kind);

} // namespace Maintenance
