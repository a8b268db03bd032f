#pragma once

// Finds files by name without regard to case ("cover.txt" finds "Cover.Txt"). Each
// folder's listing is cached and read again when the folder changes, so thousands of
// look-ups cost no folder scans.

#include <QString>

namespace FileResolver {

// The path of the file in the folder whose name matches without regard to case; the
// exact-case path when none does (so the caller can still report or create it).
QString resolve(const QString &folder, const QString &name);
// True when an ordinary file of that name (any case) exists in the folder.
bool exists(const QString &folder, const QString &name);

// A media name from the databases, confined to its folder: a name with a folder part,
// ".." or a URL counts as missing (empty result). Otherwise the resolved path.
QString mediaFile(const QString &folder, const QString &name);
bool isPlainFileName(const QString &name);

// The sub-folder of parent whose name matches without regard to case ("Picture" finds
// "PICTURE" or "picture"), with a trailing "/"; the exact-case path when none does.
QString resolveFolder(const QString &parent, const QString &name);

// Forget every cached listing (after the program itself wrote files, for example).
void invalidate();

} // namespace FileResolver
