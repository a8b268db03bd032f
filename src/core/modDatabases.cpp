/*
 * Opens, closes and prepares the three database files the program works on, sharing them through
 * global handles. At start-up PrepareDatabaseFiles has to run before OpenDatabases, since opening
 * a database never creates its file. CloseDatabases undoes the opening and keeps the workspace
 * object for a later one.
 */
#include "core/modDatabases.h"

#include "core/ProgramFolder.h"
#include "core/Schema.h"
#include "core/modGlobals.h"

#include <QDir>
#include <QFileInfo>

QString LibrarySql()
{
    return QStringLiteral("SELECT * FROM ExerciseLibrary ORDER BY AbbrevDesc ASC");
}

void OpenDatabases()
{
    if (!gWorkspace)
        gWorkspace = std::make_unique<db::Workspace>();
    const QDir folder(ProgramFolder());
    gMainDbPath = folder.filePath(Schema::kMainFile);
    gLibraryDbPath = folder.filePath(Schema::kLibraryFile);
    gPicklistDbPath = folder.filePath(Schema::kPicklistFile);
    // Files of older schemas are not read: the start-up has checked that each file holds
    // the tables of the current one.
    gMainDb = gWorkspace->OpenDatabase(gMainDbPath);
    gLibraryDb = gWorkspace->OpenDatabase(gLibraryDbPath);
    gLibraryRs = gLibraryDb->OpenRecordset(LibrarySql());
    gPicklistDb = gWorkspace->OpenDatabase(gPicklistDbPath);
    // Identifiers from an earlier session may not exist in the files just opened.
    gProgram.PatientID.reset();
    gProgram.InvoiceID.reset();
}

// Each handle is tested first, so this also works after an opening that stopped halfway, or when
// called twice.
void CloseDatabases()
{
    if (gMainDb)
        gMainDb->Close();
    gMainDb.reset();
    if (gPicklistDb)
        gPicklistDb->Close();
    gPicklistDb.reset();
    // The recordset reads from the library database, so it is released before that is closed.
    gLibraryRs.reset();
    if (gLibraryDb)
        gLibraryDb->Close();
    gLibraryDb.reset();
    if (gWorkspace)
        gWorkspace->Close();
}

QStringList PrepareDatabaseFiles(const QString &folder)
{
    const QDir dir(folder);
    const QList<Schema::File> files{Schema::File::Main, Schema::File::Library, Schema::File::Picklist};
    QList<Schema::File> missing;
    // All existing files are checked before any is created, so if a check throws, no new file is
    // left behind.
    for (Schema::File f : files) {
        const QString path = dir.filePath(Schema::fileName(f));
        if (QFileInfo::exists(path)) {
            Schema::checkFile(f, path);
            Schema::addMissingIndexes(f, path);
        } else
            missing << f;
    }
    QStringList created;
    for (Schema::File f : missing) {
        Schema::createFile(f, dir.filePath(Schema::fileName(f)));
        created << Schema::fileName(f);
    }
    // Empty when all three files were already there.
    return created;
}
