#include "core/schema/modDatabases.h"

#include "core/ErrorGuard.h"
#include "core/files/FileSync.h"
#include "core/files/ProgramFolder.h"
#include "core/model/modGlobals.h"
#include "core/model/modProgram.h"
#include "core/schema/Schema.h"
#include "core/schema/modUpgradeDB.h"
#include "core/services/Dialogs.h"
#include "core/services/MainWindowServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <unistd.h>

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
    UpgradeDatabases();
    gMainDb = gWorkspace->OpenDatabase(gMainDbPath);
    gLibraryDb = gWorkspace->OpenDatabase(gLibraryDbPath);
    gLibraryRs = gLibraryDb->OpenRecordset(LibrarySql());
    gPicklistDb = gWorkspace->OpenDatabase(gPicklistDbPath);
    gProgram.PatientID.reset();
    gProgram.InvoiceID.reset();
}

void CloseDatabases()
{
    if (gMainDb)
        gMainDb->Close();
    gMainDb.reset();
    if (gPicklistDb)
        gPicklistDb->Close();
    gPicklistDb.reset();
    gLibraryRs.reset();
    if (gLibraryDb)
        gLibraryDb->Close();
    gLibraryDb.reset();
    if (gWorkspace)
        gWorkspace->Close();
}

void CloseDatabasesForMaintenance()
{
    // The handles stay, closed: a window that uses one while the files are closed gets
    // an error that names the file, never a null handle. The library recordset keeps
    // its copied rows.
    if (gMainDb)
        gMainDb->Close();
    if (gPicklistDb)
        gPicklistDb->Close();
    if (gLibraryDb)
        gLibraryDb->Close();
    if (gWorkspace)
        gWorkspace->Close();
}

bool ReopenDatabases()
{
    try {
        OpenDatabases();
        return true;
    } catch (const std::exception &e) {
        MsgBox(ErrorBoxText(e) + QStringLiteral("\r\n\r\nThe databases are closed. Use E&xit to end the program."),
               MsgButtons::OK, MsgIcon::Critical);
    }
    ClearCurrentPatient();
    // Nothing may use the closed databases; only "E&xit" stays.
    mainWindow().UpdateToolbar(ToolbarState::HelpOnly);
    mainWindow().UpdateMenu(MenuState::CommandsLocked);
    return false;
}

namespace {

const QList<Schema::File> kFiles{Schema::File::Main, Schema::File::Library, Schema::File::Picklist};

// The name a new file is built under, beside the name it will have: a start cut short
// leaves at most this name behind (with its journal), never a half-made database.
QString buildingPath(const QDir &dir, Schema::File f)
{
    return dir.filePath(QStringLiteral("~%1.new").arg(Schema::fileName(f)));
}

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The folder must take new files: SQLite writes its journal beside each database.
void requireWritableFolder(const QString &folder)
{
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        throw db::Error(ErrorNumber::ReadOnlyDatabase,
                        QStringLiteral("The program folder '%1' cannot be written, so the database files in it "
                                       "cannot be changed (%2).")
                            .arg(folder, systemReason(errno)));
}

void removeFile(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw db::Error(ErrorNumber::FileAccess,
                        QStringLiteral("The file '%1' could not be removed: %2").arg(path, systemReason(errno)));
}

void removeBuilding(const QDir &dir, Schema::File f)
{
    removeFile(buildingPath(dir, f));
    removeFile(buildingPath(dir, f) + QStringLiteral("-journal"));
}

void raiseUnlessSynced(int err, const QString &path)
{
    if (err != 0)
        throw db::Error(ErrorNumber::FileAccess,
                        QStringLiteral("'%1' could not be written to the disk: %2").arg(path, systemReason(err)));
}

// Builds a new file whole under its building name, checks and syncs it.
void build(const QDir &dir, Schema::File f)
{
    const QString path = buildingPath(dir, f);
    Schema::createFile(f, path);
    {
        db::Workspace ws;
        auto built = ws.OpenDatabase(path);
        Schema::checkCurrent(f, *built);
        const QString check = built->scalar(QStringLiteral("PRAGMA quick_check")).toText();
        if (check != QLatin1String("ok"))
            throw db::Error(ErrorNumber::NotOurDatabase,
                            QStringLiteral("The new file '%1' did not come out whole: %2").arg(path, check));
        ws.Close();
    }
    raiseUnlessSynced(syncFile(path), path);
}

// Creates the missing files: each is built whole first, and only then do they take their
// names, so a start cut short at any point leaves no half-made file under a database's
// name.
void createFiles(const QDir &dir, const QList<Schema::File> &missing)
{
    if (missing.isEmpty())
        return;
    try {
        for (Schema::File f : missing)
            build(dir, f);
        for (Schema::File f : missing) {
            const QString target = dir.filePath(Schema::fileName(f));
            if (::rename(QFile::encodeName(buildingPath(dir, f)).constData(), QFile::encodeName(target).constData())
                != 0)
                throw db::Error(
                    ErrorNumber::FileAccess,
                    QStringLiteral("The new file '%1' could not be put in place: %2").arg(target, systemReason(errno)));
        }
    } catch (...) {
        for (Schema::File f : missing) {
            try {
                removeBuilding(dir, f);
            } catch (const db::Error &) {
            }
        }
        throw;
    }
    raiseUnlessSynced(syncFolder(dir.path()), dir.path());
}

} // namespace

QStringList PrepareDatabaseFiles(const QString &folder)
{
    const QDir dir(folder);
    requireWritableFolder(dir.path());
    // What a start cut short while it built a new file left behind.
    for (Schema::File f : kFiles)
        removeBuilding(dir, f);
    QList<Schema::File> missing;
    for (Schema::File f : kFiles) {
        const QString path = dir.filePath(Schema::fileName(f));
        if (QFileInfo::exists(path)) {
            Schema::checkFile(f, path);
            Schema::addMissingIndexes(f, path);
        } else
            missing << f;
    }
    createFiles(dir, missing);
    QStringList created;
    for (Schema::File f : missing)
        created << Schema::fileName(f);
    return created;
}
