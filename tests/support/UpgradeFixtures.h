#pragma once

// Database files of an older schema version, made from the table definitions of the
// files of that version (never from today's), with a few rows that each upgrade step
// changes, and the two upgrade sources beside them.

#include <QString>

// version 0: before the version table existed; otherwise 3.2 to 3.7.
void makeOldDatabaseFiles(const QString &dir, double version);
