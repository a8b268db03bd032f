#pragma once

// The three database files and their tables at the current schema.

#include "core/db/Engine.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Schema {

inline const QString kCurrentVersion = QStringLiteral("3.8");
inline const QString kMainFile = QStringLiteral("Corvane.MDB");
inline const QString kLibraryFile = QStringLiteral("Exercise Library.MDB");
inline const QString kPicklistFile = QStringLiteral("Picklist.MDB");

enum class File { Main, Library, Picklist };

QString fileName(File f);
QList<db::TableDef> tables(File f);
db::TableDef versionTable();

// Creates a new file with every table and the version row; the library file gets the
// sample library and the pick-list file the sample lists. One transaction.
void createFile(File f, const QString &path);
// Throws an error naming the file when it cannot be read (with the system's reason) or
// is not one of ours (not SQLite, or without the tables this program reads).
// A file of an older schema passes (the upgrade brings it to the current one).
void checkFile(File f, const QString &path);
// Throws an error naming the file when an open one lacks a table or column of the
// current schema; run after the upgrade.
void checkCurrent(File f, db::Database &db);

// Creates the indexes of the current schema that a file made by an older version lacks.
void addMissingIndexes(File f, const QString &path);

// The sample library and pick lists shipped with the program.
void insertSampleLibrary(db::Database &db);
void insertSamplePicklists(db::Database &db);

} // namespace Schema
