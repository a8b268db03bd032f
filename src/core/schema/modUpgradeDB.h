#pragma once

// Brings the three database files of an older installation, step by step, to the
// current schema before the program opens them. Each step and its version stamp are one
// transaction, so an interrupted upgrade leaves a file at its last completed step and
// the next open goes on from there. Two older files beside the program serve as sources:
// "Video.MDB" (the video columns) and "CRN Exercise Library.MDB" (the library's texts).
// The last step of each file, and every open of a file at the current version whose
// tables are not exactly ours, rebuilds each table that differs from a fresh file's
// (through the engine's one rebuild routine, foreign keys off); rows that the fresh form
// cannot keep (a value its column cannot hold, a repeated unique key, a reference to a
// missing row) go to a table of their own in the same file, and the user is told once.

#include "core/db/Engine.h"

#include <QString>

// The whole upgrade of the three files (paths from the globals); raises an error that
// names the file on any failure. Asks one question ("Update Text") at most.
void UpgradeDatabases();

// True when the file's version row, as a number, is at least the version asked. A
// missing Version table, no row or a value that is not a number count as older; any
// other failure of the engine is raised.
bool IsVersionAtLeast(db::Database &db, const QString &version);
// The Version table holds exactly one row with the version.
void SetVersion(db::Database &db, const QString &version);

// The steps' parts, each on an open database (inside the step's transaction).
void AddVideoColumns(db::Database &db, const QString &table); // the two below, in this order
void CreateVideoFields(db::Database &db, const QString &table);
void CopyVideoSettings(db::Database &db, const QString &table);
void RebuildRankOnTape(db::Database &db, const QString &table);
void ConvertPictureNamesToJPG(db::Database &db, const QString &table);
void AllowEmptyProtocolInstruction(db::Database &db);
void ResizeInstructionFields(db::Database &db, const QString &table);
void ResizeTextFieldTruncate(db::Database &db, const QString &table, const QString &field, int size);
void RefreshFromNewLibrary(db::Database &db, const QString &table);
void DropFourthPicture(db::Database &db, const QString &table);
