#pragma once

#include <QString>
#include <QStringList>

// Brings older files to the current schema (UpgradeDatabases), then opens the three
// databases and the library recordset; empties the current patient's
// and program's keys. Never creates a file.
void OpenDatabases();
// Closes the three databases and the workspace.
void CloseDatabases();
// Closes them for a task that works on the files (backup, compacting, repairing), which
// opens them again with OpenDatabases: the handles stay, closed, and any use of one in
// between raises an error that names its file.
void CloseDatabasesForMaintenance();
// Opens the databases again after such a task (OpenDatabases empties the patient's and
// program's keys; the caller shows that). When a file cannot be opened: a message naming
// it, no current patient, and every command of the main window disabled but "E&xit".
// False then.
bool ReopenDatabases();

// The start-up's look at the files before anything opens them: refuses a program folder
// that cannot be written, removes what a start cut short while creating files left
// behind, checks that the present files can be read and are ours, and creates the
// missing ones (with their schema, the library with the sample library), each built whole
// under a temporary name in the folder and then renamed into place. Returns the names of
// the files it created; throws an error naming the file or folder it cannot use.
QStringList PrepareDatabaseFiles(const QString &folder);

// The library recordset's source.
QString LibrarySql();
