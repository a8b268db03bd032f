#pragma once

#include <QString>

// Making a file written whole under a temporary name, and its rename into place, last
// on the disk: the file is synced before the rename, its folder after it. Each answers
// 0 when done, else the system's error number; the caller says what it means. A file
// system that cannot sync a folder at all counts as synced.
int syncFile(const QString &path);
int syncFolder(const QString &folder);
