// The "Database" menu's maintenance: the backup window writing its archive (whole and
// across volumes, checked with the Info-ZIP tools), compacting and repairing the main
// database, a damaged copy included.

#include "core/files/ProgramFolder.h"
#include "core/modSettings.h"
#include "core/model/modGlobals.h"
#include "core/schema/DatabaseMaintenance.h"
#include "core/schema/Schema.h"
#include "core/schema/modDatabases.h"
#include "core/services/Services.h"
#include "gui/RecordList.h"
#include "maintenance/DatabaseTasks.h"
#include "maintenance/frmBackup.h"
#include "platform/ZipWriter.h"
#include "programs/frmListPrograms.h"
#include "support/ExternalTools.h"
#include "support/GuiActions.h"
#include "support/GuiHarness.h"
#include "support/StoreFixtures.h"

#include <QDir>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <QtTest>

#include <sqlite3.h>

#include <functional>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A volume that fails to sync a folder (a disk giving out, a share that cannot): set by
// a test, for this process's own calls.
bool g_folderSyncFails = false;
int g_folderSyncErrno = EIO;

} // namespace

extern "C" int fsync(int fd)
{
    struct stat st;
    if (g_folderSyncFails && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = g_folderSyncErrno;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}

namespace {

// Scripted answers, with something done when a box with the given start comes up.
class HookedDialogs : public ScriptedDialogs
{
public:
    QString hookText;
    std::function<void()> hook;
    MsgResult messageBox(const MessageRequest &request) override
    {
        if (hook && request.text.startsWith(hookText)) {
            auto h = std::move(hook);
            hook = nullptr;
            h();
        }
        return ScriptedDialogs::messageBox(request);
    }
};

void setOption(const QString &key, const QVariant &value)
{
    QSettings s(Settings::kOrganisation, Settings::kApplication);
    s.beginGroup(Settings::kGroup);
    if (value.isValid())
        s.setValue(key, value);
    else
        s.remove(key);
    s.sync();
}

qint64 integer(const QString &sql)
{
    return gMainDb->scalar(sql).toInt64();
}

QString mainPath()
{
    return AppPathAndFName(QStringLiteral("Corvane.MDB"));
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Enough patient rows to fill the last pages of the file.
void addManyPatients(int n)
{
    db::Transaction tx(*gMainDb);
    for (int i = 0; i < n; ++i)
        addPatient(QStringLiteral("Many %1 ").arg(i) + QString(120, QLatin1Char('x')));
    tx.commit();
}

// Every patient row, in key order, as one text.
QString patientRows()
{
    return gMainDb
        ->scalar(
            "SELECT group_concat(PatientID || '=' || FullName, '|') FROM (SELECT * FROM Patient ORDER BY PatientID)")
        .toText();
}

// Another program's connection to a database file, with a tiny page cache so that a
// write transaction spills its changes into the file before it commits.
class OtherConnection
{
public:
    explicit OtherConnection(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_h, SQLITE_OPEN_READWRITE, nullptr);
        run("PRAGMA cache_size = 1");
    }
    ~OtherConnection() { sqlite3_close_v2(m_h); }
    OtherConnection(const OtherConnection &) = delete;
    OtherConnection &operator=(const OtherConnection &) = delete;
    bool run(const char *sql) { return sqlite3_exec(m_h, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3 *m_h = nullptr;
};

// Changes of an unfinished write transaction, spilled into the file.
constexpr const char *kHalfWritten = "BEGIN EXCLUSIVE; UPDATE Patient SET FullName = 'half-written ' || PatientID; "
                                     "DELETE FROM Patient WHERE PatientID % 3 = 0;";

} // namespace

class tst_Maintenance : public QObject
{
    Q_OBJECT

    std::unique_ptr<GuiHarness> m_harness;
    std::unique_ptr<HookedDialogs> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_volume;
    std::unique_ptr<ServiceInstaller> m_installed;

    frmBackup *openBackup()
    {
        auto *form = WindowRegistry::show<frmBackup>();
        return form;
    }

    // An archive of an earlier backup on the volume, for a failed one to keep.
    QString plantOldArchive()
    {
        const QString path = QDir(m_volume->path()).filePath("Corvane Backup.ZIP");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("the previous backup");
        return path;
    }

    // A failed backup as the user sees it: one box, the failure and its cause; the old
    // archive as it was and nothing else on the volume; nothing staged left behind.
    void expectFailedBackup(const QString &oldArchive, int code, const QString &causeStart, const QString &causeEnd)
    {
        const QStringList boxes = m_dialogs->messages();
        QVERIFY(!boxes.isEmpty());
        const QString text = boxes.last();
        const QString first = QStringLiteral("An error occurred during the backup procedure\r");
        QVERIFY2(text.startsWith(first + causeStart) && text.endsWith(causeEnd), qPrintable(text));
        QCOMPARE(m_dialogs->asked().last().request.title, QStringLiteral("Backup Error: %1").arg(code));
        QVERIFY(!boxes.contains(QStringLiteral("Backup completed")));
        QCOMPARE(QDir(m_volume->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Corvane Backup.ZIP"});
        QFile old(oldArchive);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the previous backup"));
        QCOMPARE(QDir(ProgramFolder()).entryList({"~Backup-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
        QVERIFY(gMainDb->isOpen() && gLibraryDb->isOpen() && gPicklistDb->isOpen());
    }

private slots:
    void init()
    {
        m_installed = std::make_unique<ServiceInstaller>();
        m_installed->install<ArchiveWriterFactory>(std::make_unique<ArchiveWriterFactoryOf<ZipWriter>>());
        m_harness = std::make_unique<GuiHarness>(QSize(1000, 700));
        m_dialogs = std::make_unique<HookedDialogs>();
        m_volume = std::make_unique<QTemporaryDir>();
        setOption(QStringLiteral("Backup Folder"), m_volume->path());
        setOption(QStringLiteral("Backup Volume Size"), QVariant());
        db::Transaction tx(*gMainDb);
        for (int i = 0; i < 30; ++i)
            addProgram(addPatient(QStringLiteral("Patient %1").arg(i)),
                       QDateTime(QDate(2024, 1, 1 + i % 28), QTime(9, 0)), 3);
        tx.commit();
    }
    void cleanup()
    {
        setFreeDiskSpaceProbe({});
        m_dialogs.reset();
        m_harness.reset();
        m_installed.reset();
    }

    void calculateK_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0K";
        QTest::newRow("1023") << 1023 << "0K";
        QTest::newRow("1024") << 1024 << "1K";
        QTest::newRow("5000") << 5000 << "4K";
        QTest::newRow("max") << int(INT32_MAX) << "2097151K";
    }
    void calculateK()
    {
        QFETCH(int, bytes);
        QFETCH(QString, text);
        QCOMPARE(frmBackup::CalculateK(bytes), text);
    }

    void backupWritesArchiveOfTheThreeFiles()
    {
        gProgram.PatientID = 1;
        auto *form = openBackup();
        QCOMPARE(form->caption(), QStringLiteral("Backup CRN Database"));
        QVERIFY(!form->cmdAbort->isEnabled());
        click(form->cmdBackup);

        QCOMPARE(m_dialogs->messages(), QStringList{"Backup completed"});
        QCOMPARE(m_dialogs->asked().last().request.title, QStringLiteral("Backup Status"));
        const QString archive = QDir(m_volume->path()).filePath("Corvane Backup.ZIP");
        int code = -1;
        const QString test = runTool("unzip", {"-t", archive}, m_volume->path(), &code);
        QVERIFY2(code == 0, qPrintable(test));
        const QString list = runTool("unzip", {"-l", archive}, m_volume->path());
        for (const QString &name : {Schema::kMainFile, Schema::kLibraryFile, Schema::kPicklistFile})
            QVERIFY2(list.contains(name), qPrintable(list));
        // The rows, in name order, sizes right-aligned in twelve characters.
        QCOMPARE(form->lstMain->topLevelItemCount(), 3);
        QCOMPARE(form->lstMain->topLevelItem(0)->text(0), Schema::kMainFile);
        QCOMPARE(form->lstMain->topLevelItem(1)->text(0), Schema::kLibraryFile);
        QCOMPARE(form->lstMain->topLevelItem(2)->text(0), Schema::kPicklistFile);
        const QString size = form->lstMain->topLevelItem(0)->text(3);
        QCOMPARE(size.size(), 12);
        QCOMPARE(size.trimmed().toLongLong(), QFileInfo(m_harness->env.path(Schema::kMainFile)).size());
        QVERIFY(QRegularExpression("^\\d\\d/\\d\\d/\\d\\d$").match(form->lstMain->topLevelItem(0)->text(1)).hasMatch());
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d$").match(form->lstMain->topLevelItem(0)->text(2)).hasMatch());
        QCOMPARE(form->prbMain->value(), 100);

        // The status texts as the writer's events make them; the databases open again and
        // no current patient.
        const QStringList &status = m_harness->main.statusTexts;
        QVERIFY(status.contains(
            QStringLiteral(" Adding file: Corvane.MDB (%1,   0%)")
                .arg(frmBackup::CalculateK(qint32(QFileInfo(m_harness->env.path(Schema::kMainFile)).size())))));
        QVERIFY(std::any_of(status.begin(), status.end(), [](const QString &s) {
            return s.startsWith(" Adding file: Picklist.MDB (") && s.endsWith(", 100%)");
        }));
        QVERIFY(std::any_of(status.begin(), status.end(),
                            [](const QString &s) { return s.startsWith(" Testing file: "); }));
        QCOMPARE(status.last(), QStringLiteral("Ready"));
        QVERIFY(gMainDb->isOpen());
        QVERIFY(!gProgram.PatientID);
        QCOMPARE(m_harness->main.toolbarStates, (QList<ToolbarState>{ToolbarState::HelpOnly, ToolbarState::NoPatient}));
        QVERIFY(form->cmdBackup->isEnabled() && form->cmdOK->isEnabled() && !form->cmdAbort->isEnabled());
    }

    void splitBackupAsksForEachVolume()
    {
        setOption(QStringLiteral("Backup Volume Size"), 4096);
        auto *form = openBackup();
        click(form->cmdBackup);
        const QStringList asked = m_dialogs->messages();
        QVERIFY2(asked.size() >= 3, qPrintable(asked.join('|')));
        QCOMPARE(asked.first(), QStringLiteral("Please insert disk #2 of the set."));
        for (int i = 0; i + 2 < asked.size(); ++i)
            QCOMPARE(asked[i], QStringLiteral("Please insert disk #%1 of the set.").arg(i + 2));
        QCOMPARE(asked[asked.size() - 2], QStringLiteral("Please insert the last disk of the set."));
        QCOMPARE(asked.last(), QStringLiteral("Backup completed"));
        QVERIFY(QFileInfo::exists(QDir(m_volume->path()).filePath("Corvane Backup.z01")));
        int code = -1;
        const QString joined = runTool("zip", {"-s", "0", "Corvane Backup.ZIP", "--out", "joined.zip"},
                                       m_volume->path(), &code);
        QVERIFY2(code == 0, qPrintable(joined));
        const QString test = runTool("unzip", {"-t", "joined.zip"}, m_volume->path(), &code);
        QVERIFY2(code == 0 && test.contains("No errors detected"), qPrintable(test));
    }

    void cancelAtVolumeRequestGivesErrorBox()
    {
        setOption(QStringLiteral("Backup Volume Size"), 4096);
        m_dialogs->answer(MsgResult::Cancel);
        auto *form = openBackup();
        click(form->cmdBackup);
        QCOMPARE(m_dialogs->messages(),
                 (QStringList{"Please insert disk #2 of the set.", "An error occurred during the backup procedure"}));
        QCOMPARE(m_dialogs->asked().last().request.title,
                 QStringLiteral("Backup Error: %1").arg(int(ZipWriter::Aborted)));
        QVERIFY(gMainDb->isOpen() && gLibraryDb->isOpen() && gPicklistDb->isOpen());
        // The aborted set's first piece is not left on the volume.
        QCOMPARE(QDir(m_volume->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The program folder has no room for the staged copy of the patient database: the
    // backup fails before anything is staged, naming the file.
    void backupWithoutRoomToStageFails()
    {
        const QString old = plantOldArchive();
        const QString program = ProgramFolder();
        setFreeDiskSpaceProbe(
            [program](const QString &folder) { return folder == program ? qint64(64 * 1024) : qint64(1) << 40; });
        auto *form = openBackup();
        click(form->cmdBackup);
        QCOMPARE(m_dialogs->messages().size(), 1);
        expectFailedBackup(old, ZipWriter::StagingFailed,
                           QStringLiteral("There is no room to stage 'Corvane.MDB' in '%1': needs ").arg(program),
                           QStringLiteral(" KB, 64 KB free"));
        QCOMPARE(form->lstMain->topLevelItemCount(), 0);
    }

    // The patient database cannot be read (another program holds it locked): a failed
    // backup, never an archive of the other two.
    void unreadableDatabaseFailsTheBackup()
    {
        const QString old = plantOldArchive();
        sqlite3 *holder = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_harness->env.path(Schema::kMainFile)).constData(), &holder,
                                 SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        m_dialogs->hookText = QStringLiteral("Can't process 'Corvane.MDB', unable to open file.");
        m_dialogs->hook = [&] {
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
            holder = nullptr;
        };
        auto *form = openBackup();
        click(form->cmdBackup);
        sqlite3_close(holder);
        QCOMPARE(m_dialogs->messages().size(), 2);
        QCOMPARE(m_dialogs->messages().first(), QStringLiteral("Can't process 'Corvane.MDB', unable to open file."));
        expectFailedBackup(old, ZipWriter::StagingFailed, QStringLiteral("'Corvane.MDB' could not be read: "),
                           QStringLiteral("database is locked"));
    }

    // A fixed folder without room for the archive: an error before anything there is
    // touched, no volume request, no piece.
    void fixedFolderWithoutRoomKeepsTheOldArchive()
    {
        const QString old = plantOldArchive();
        const QString volume = m_volume->path();
        QVERIFY(!frmBackup::isRemovableVolume(volume));
        setFreeDiskSpaceProbe(
            [volume](const QString &folder) { return folder == volume ? qint64(8 * 1024) : qint64(1) << 40; });
        auto *form = openBackup();
        click(form->cmdBackup);
        QCOMPARE(m_dialogs->messages().size(), 1);
        expectFailedBackup(old, ZipWriter::VolumeTooSmall,
                           QStringLiteral("The folder '%1' has too little room for the archive: needs ").arg(volume),
                           QStringLiteral(" KB, 8 KB free"));
    }

    void removableFolders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QVariant>("volumeSize");
        QTest::addColumn<bool>("removable");
        QTest::newRow("default") << "/media/floppy" << QVariant() << true;
        QTest::newRow("mnt") << "/mnt/usb/backups" << QVariant() << true;
        QTest::newRow("run-media") << "/run/media/clinic/STICK" << QVariant() << true;
        QTest::newRow("mediaeval") << "/mediaeval" << QVariant() << false;
        QTest::newRow("home") << "/home/clinic/backups" << QVariant() << false;
        QTest::newRow("size given") << "/home/clinic/backups" << QVariant(1457664) << true;
    }
    void removableFolders()
    {
        QFETCH(QString, folder);
        QFETCH(QVariant, volumeSize);
        QFETCH(bool, removable);
        setOption(QStringLiteral("Backup Volume Size"), volumeSize);
        QCOMPARE(frmBackup::isRemovableVolume(folder), removable);
    }

    // Abort takes input while the archive is written, asks, and stops the writer.
    void abortAsksThenStops()
    {
        setOption(QStringLiteral("Backup Volume Size"), 4096);
        auto *form = openBackup();
        m_dialogs->hookText = QStringLiteral("Please insert disk #2 of the set.");
        m_dialogs->hook = [&] {
            QVERIFY(form->cmdAbort->isEnabled() && !form->cmdBackup->isEnabled() && !form->cmdOK->isEnabled());
            click(form->cmdAbort);
        };
        m_dialogs->answer(MsgResult::Yes); // the abort question
        m_dialogs->answer(MsgResult::OK);  // the volume request
        click(form->cmdBackup);
        QCOMPARE(m_dialogs->messages(),
                 (QStringList{"Are you sure you want to abort the current operation?",
                              "Please insert disk #2 of the set.", "An error occurred during the backup procedure"}));
        QCOMPARE(m_dialogs->asked().first().request.title, QStringLiteral("Abort"));
        QCOMPARE(m_dialogs->asked().last().request.title,
                 QStringLiteral("Backup Error: %1").arg(int(ZipWriter::Aborted)));
        QVERIFY(gMainDb->isOpen());
    }

    // A database that cannot be opened again: a message naming it, no patient, and only
    // "E&xit" left.
    void failedReopenLeavesOnlyExit()
    {
        gProgram.PatientID = 2;
        CloseDatabasesForMaintenance();
        QVERIFY(QFile::remove(m_harness->env.path(Schema::kPicklistFile)));
        QVERIFY(!ReopenDatabases());
        QCOMPARE(m_dialogs->messages().size(), 1);
        QVERIFY(m_dialogs->messages().first().contains(m_harness->env.path(Schema::kPicklistFile)));
        QVERIFY(!gProgram.PatientID);
        QCOMPARE(m_harness->main.toolbarStates.last(), ToolbarState::HelpOnly);
        QCOMPARE(m_harness->main.menuStates.last(), MenuState::CommandsLocked);
    }

    void missingVolumeAsksForDiskette()
    {
        setOption(QStringLiteral("Backup Folder"), m_volume->filePath("not-mounted"));
        m_dialogs->answer(MsgResult::Cancel);
        auto *form = openBackup();
        click(form->cmdBackup);
        QCOMPARE(m_dialogs->messages(), QStringList{"Please insert a formatted diskette to continue."});
        QCOMPARE(m_dialogs->asked().first().request.title, QStringLiteral("No Diskette Error"));
        QCOMPARE(form->lstMain->topLevelItemCount(), 0);
        QVERIFY(gMainDb->isOpen());
        // OK after the diskette is in goes on.
        m_dialogs->clear();
        m_dialogs->hookText = QStringLiteral("Please insert a formatted diskette to continue.");
        m_dialogs->hook = [this] { QDir(m_volume->path()).mkdir("not-mounted"); };
        m_dialogs->answer(MsgResult::OK);
        click(form->cmdBackup);
        QCOMPARE(m_dialogs->messages().last(), QStringLiteral("Backup completed"));
        // An old archive is replaced without a question.
        m_dialogs->clear();
        click(form->cmdBackup);
        QCOMPARE(m_dialogs->messages(), QStringList{"Backup completed"});
    }

    // While the archive is written, the databases are closed: the stored-programs list
    // takes no input, and a use of a closed database is an error that names it.
    void windowsStayOutWhileDatabasesAreClosed()
    {
        setOption(QStringLiteral("Backup Volume Size"), 4096);
        auto *list = WindowRegistry::show<frmListPrograms>();
        const int programs = count(QStringLiteral("Invoice"));
        auto *form = openBackup();
        bool checked = false;
        m_dialogs->hookText = QStringLiteral("Please insert disk #2 of the set.");
        m_dialogs->hook = [&] {
            QTreeWidgetItem *row = list->lstPatients->topLevelItem(0);
            QTest::mouseClick(list->lstPatients->viewport(), Qt::LeftButton, {},
                              list->lstPatients->visualItemRect(row).center());
            click(button(list, 2));
            QVERIFY(!list->lstPatients->currentItem() || !button(list, 2)->isEnabled());
            try {
                gMainDb->OpenRecordset(QStringLiteral("SELECT * FROM Invoice"));
            } catch (const db::Error &e) {
                checked = e.description().contains(Schema::kMainFile);
            }
            // The close box of the backup window is ignored meanwhile.
            QVERIFY(!form->unloadForm());
        };
        click(form->cmdBackup);
        QVERIFY(checked);
        QCOMPARE(m_dialogs->messages().last(), QStringLiteral("Backup completed"));
        QCOMPARE(count(QStringLiteral("Invoice")), programs);
        QVERIFY(WindowRegistry::find<frmBackup>());
    }

    void compressKeepsRowsAndLeavesNoTemporaryFile()
    {
        const QString tempPath = AppPathAndFName(QStringLiteral("~TEMP.MDB"));
        const QString tempJournal = tempPath + QStringLiteral("-journal");
        for (const QString &path : {tempPath, tempJournal}) {
            QFile stale(path);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("stale");
        }
        gMainDb->Execute(QStringLiteral("DELETE FROM Invoice WHERE InvoiceID > 10"));
        const qint64 patients = integer("SELECT count(*) FROM Patient");
        const qint64 exercises = integer("SELECT count(*) FROM Exercise");
        gProgram.PatientID = 3;

        // No: nothing happens.
        m_dialogs->answer(MsgResult::No);
        CompressMainDatabase();
        QCOMPARE(gProgram.PatientID, OptionalKey(3));
        QVERIFY(QFileInfo::exists(tempPath));

        m_dialogs->clear();
        CompressMainDatabase();
        QCOMPARE(m_dialogs->messages(), (QStringList{"Compress the CRN database?", "Compression completed!"}));
        QVERIFY(!QFileInfo::exists(tempPath));
        QVERIFY(!QFileInfo::exists(tempJournal));
        QVERIFY(!QFileInfo::exists(mainPath() + QStringLiteral("-journal")));
        QCOMPARE(integer("SELECT count(*) FROM Patient"), patients);
        QCOMPARE(integer("SELECT count(*) FROM Exercise"), exercises);
        QCOMPARE(gMainDb->scalar("PRAGMA integrity_check").toText(), QStringLiteral("ok"));
        QCOMPARE(gMainDb->scalar("PRAGMA freelist_count").toInt64(), 0);
        QVERIFY(!gProgram.PatientID);
        QCOMPARE(m_harness->main.toolbarStates.last(), ToolbarState::NoPatient);
        QCOMPARE(m_harness->main.menuStates.last(), MenuState::AllEnabled);
    }

    // A file system that cannot sync a folder at all (EINVAL) does not fail the rename.
    void compressOnAFileSystemThatCannotSyncFolders()
    {
        m_dialogs->clear();
        g_folderSyncFails = true;
        g_folderSyncErrno = EINVAL;
        CompressMainDatabase();
        g_folderSyncFails = false;
        g_folderSyncErrno = EIO;
        QCOMPARE(m_dialogs->messages(), (QStringList{"Compress the CRN database?", "Compression completed!"}));
        QCOMPARE(gMainDb->scalar("PRAGMA integrity_check").toText(), QStringLiteral("ok"));
    }

    // Compressing a file that another connection holds locked mid-write: the reason,
    // the rows as committed, and no temporary file or journal left.
    void compressOfALockedFileChangesNothing()
    {
        addManyPatients(400);
        const QString rows = patientRows();
        const QString tempPath = AppPathAndFName(QStringLiteral("~TEMP.MDB"));
        for (const QString &path : {tempPath, tempPath + QStringLiteral("-journal")}) {
            QFile stale(path);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("stale");
        }
        CloseDatabases();
        auto other = std::make_unique<OtherConnection>(mainPath());
        QVERIFY(other->run(kHalfWritten));
        m_dialogs->hookText = QStringLiteral("Compression unsuccessful!");
        m_dialogs->hook = [&] { other.reset(); };

        CompressMainDatabase();
        QCOMPARE(m_dialogs->messages(),
                 (QStringList{"Compress the CRN database?",
                              QStringLiteral("Compression unsuccessful!\rError number: 5\r'%1' could not be compacted: "
                                             "database is locked. Nothing was changed.")
                                  .arg(mainPath())}));
        QCOMPARE(patientRows(), rows);
        QVERIFY(!QFileInfo::exists(tempPath));
        QVERIFY(!QFileInfo::exists(tempPath + QStringLiteral("-journal")));
    }

    void compressFailureShowsOneBoxAndKeepsTheFile()
    {
        // A temporary path that cannot be deleted: the system's error, then the databases again.
        QVERIFY(QDir(ProgramFolder()).mkdir(QStringLiteral("~TEMP.MDB")));
        QFile marker(AppPathAndFName(QStringLiteral("~TEMP.MDB")) + QStringLiteral("/x"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        const qint64 patients = integer("SELECT count(*) FROM Patient");
        gProgram.PatientID = 3;
        CompressMainDatabase();
        const QStringList boxes = m_dialogs->messages();
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[1].startsWith(QStringLiteral("Compression unsuccessful!\rError number: ")),
                 qPrintable(boxes[1]));
        QCOMPARE(boxes[1].count(QLatin1Char('\r')), 2);
        QVERIFY(gMainDb->isOpen());
        QCOMPARE(integer("SELECT count(*) FROM Patient"), patients);
        QVERIFY(!gProgram.PatientID);
    }

    // A page of the patient rows overwritten in the file; the patients left, counted
    // once the file is open again.
    qint64 damagePatientPage()
    {
        addManyPatients(400);
        const qint64 maxKey = integer("SELECT max(PatientID) FROM Patient");
        gMainDb->Execute("DELETE FROM Patient WHERE PatientID = ?1", {maxKey}); // the sequence stays above the rows
        const qint64 patients = integer("SELECT count(*) FROM Patient");
        const qint64 pageSize = integer("PRAGMA page_size");
        const qint64 pages = integer("PRAGMA page_count");
        CloseDatabases();
        QFile f(mainPath());
        if (!f.open(QIODevice::ReadWrite) || !f.seek(pageSize * (pages - 6))
            || f.write(QByteArray(int(pageSize), '\x5a')) != pageSize)
            qFatal("cannot damage the file");
        f.close();
        ReopenDatabases();
        return patients;
    }

    static QString lostRowsText(qint64 lost, const QString &kept)
    {
        return QStringLiteral(
                   "Repair completed!\r\n\r\n%1 records could not be read and are not in the repaired database. "
                   "The damaged database is kept beside the program as \"%2\".")
            .arg(lost)
            .arg(kept);
    }

    void repairHealthyAndDamagedFiles()
    {
        // A healthy file: repaired in place, once.
        CompressMainDatabase(); // settles the pages so the damage below hits table pages
        m_dialogs->clear();
        RepairMainDatabase();
        QCOMPARE(m_dialogs->messages(), (QStringList{"Repair the CRN database?", "Repair completed!"}));
        QVERIFY(!QFileInfo::exists(AppPathAndFName("Corvane.MDB.damaged")));

        // A damaged one: a page in the middle of the patient rows overwritten. The user
        // learns how many rows were lost and where the damaged file is.
        const qint64 sequence = integer("SELECT seq FROM sqlite_sequence WHERE name = 'Patient'") + 400;
        // Rows an upgrade set aside in a table of their own stay in the file.
        gMainDb->Execute("CREATE TABLE InvoiceOrphans AS SELECT * FROM Invoice WHERE InvoiceID <= 2");
        gMainDb->Execute("CREATE INDEX InvoiceOrphansKey ON InvoiceOrphans (InvoiceID)");
        const QString setAside =
            gMainDb->scalar("SELECT group_concat(InvoiceID || Provider) FROM InvoiceOrphans").toText();
        const qint64 before = damagePatientPage();
        const qint64 maxKey = integer("SELECT max(PatientID) FROM Patient");
        CloseDatabases();
        QVERIFY(!Maintenance::integrityOk(mainPath()));
        ReopenDatabases();
        m_dialogs->clear();
        RepairMainDatabase();
        const qint64 after = integer("SELECT count(*) FROM Patient");
        QVERIFY2(after > 0 && after < before, qPrintable(QStringLiteral("%1 of %2").arg(after).arg(before)));
        QCOMPARE(m_dialogs->messages(),
                 (QStringList{"Repair the CRN database?", lostRowsText(before - after, "Corvane.MDB.damaged")}));
        const QString damaged = AppPathAndFName("Corvane.MDB.damaged");
        QVERIFY(QFileInfo::exists(damaged));
        QCOMPARE(QFile::permissions(damaged) & 0x0077, QFile::Permissions());
        QCOMPARE(gMainDb->scalar("PRAGMA integrity_check").toText(), QStringLiteral("ok"));
        QCOMPARE(gMainDb->scalar("SELECT group_concat(InvoiceID || Provider) FROM InvoiceOrphans").toText(), setAside);
        QCOMPARE(integer("SELECT count(*) FROM sqlite_master WHERE name = 'InvoiceOrphansKey'"), 1);
        // Rows on both sides of the damage were read.
        QCOMPARE(integer("SELECT count(*) FROM Patient WHERE PatientID = 1"), 1);
        QCOMPARE(gMainDb->scalar("SELECT count(*) FROM Patient WHERE PatientID = ?1", {maxKey}).toInt64(), 1);
        const qint32 fresh = addPatient(QStringLiteral("After the repair"));
        QVERIFY(fresh > sequence);
        QVERIFY(!gProgram.PatientID);

        // A second repair keeps the first damaged file and numbers its own.
        const QByteArray firstDamaged = contents(damaged);
        const qint64 again = damagePatientPage();
        m_dialogs->clear();
        RepairMainDatabase();
        QCOMPARE(m_dialogs->messages().last(),
                 lostRowsText(again - integer("SELECT count(*) FROM Patient"), "Corvane.MDB.damaged.1"));
        QCOMPARE(contents(damaged), firstDamaged);
        QVERIFY(QFileInfo::exists(AppPathAndFName("Corvane.MDB.damaged.1")));
    }

    // The rebuilt file has taken the main file's name when its folder fails to sync: the
    // user learns that, and the damaged file is still kept beside the program.
    void repairKeepsTheDamagedFileWhenTheFolderFailsToSync()
    {
        CompressMainDatabase();
        damagePatientPage();
        CloseDatabases();
        const QByteArray damagedBytes = contents(mainPath());
        ReopenDatabases();
        m_dialogs->clear();
        g_folderSyncFails = true;
        RepairMainDatabase();
        g_folderSyncFails = false;
        const QStringList boxes = m_dialogs->messages();
        QVERIFY2(boxes.size() == 2
                     && boxes[1].startsWith(
                         QStringLiteral("Repair unsuccessful!\rError number: 5\r'%1' could not be synced")
                             .arg(QFileInfo(mainPath()).absolutePath())),
                 qPrintable(boxes.join('|')));
        // Page for page as it was (only the file header's counters differ).
        QCOMPARE(contents(AppPathAndFName("Corvane.MDB.damaged")).mid(100), damagedBytes.mid(100));
        QCOMPARE(gMainDb->scalar("PRAGMA integrity_check").toText(), QStringLiteral("ok"));
    }

    // Another connection holds the file locked, in the middle of a write that has reached
    // the file: the repair cannot check it, says so and why, and changes nothing.
    void repairOfALockedFileChangesNothing()
    {
        addManyPatients(400);
        const qint32 kept = addPatient(QStringLiteral("Committed patient"));
        const QString rows = patientRows();
        CloseDatabases();
        const QByteArray committed = contents(mainPath());
        auto other = std::make_unique<OtherConnection>(mainPath());
        QVERIFY(other->run(kHalfWritten));
        QVERIFY(contents(mainPath()) != committed);
        m_dialogs->hookText = QStringLiteral("Repair unsuccessful!");
        m_dialogs->hook = [&] { other.reset(); }; // the other program rolls back and ends

        RepairMainDatabase();
        QCOMPARE(m_dialogs->messages(),
                 (QStringList{"Repair the CRN database?",
                              QStringLiteral(
                                  "Repair unsuccessful!\rError number: 5\r'%1' could not be checked: database is "
                                  "locked. Nothing was changed.")
                                  .arg(mainPath())}));
        QVERIFY(!other);
        QVERIFY(gMainDb->isOpen());
        QCOMPARE(patientRows(), rows);
        QCOMPARE(count(QStringLiteral("Patient"), QStringLiteral("PatientID = ?1"), {kept}), 1);
        QVERIFY(!QFileInfo::exists(mainPath() + QStringLiteral(".damaged")));
        QVERIFY(!gProgram.PatientID);
    }

    // A writer that died in the middle of a transaction left a hot journal: it is rolled
    // back first, the file then checks out and keeps exactly its committed rows.
    void repairRollsBackAHotJournalFirst()
    {
        addManyPatients(400);
        const QString rows = patientRows();
        const qint64 programs = count(QStringLiteral("Invoice"));
        CloseDatabases();
        const QByteArray committed = contents(mainPath());
        const QString journal = mainPath() + QStringLiteral("-journal");
        {
            // The file and its journal as a writer killed at this point leaves them.
            OtherConnection writer(mainPath());
            QVERIFY(writer.run(kHalfWritten));
            QVERIFY(QFileInfo::exists(journal));
            QVERIFY(contents(mainPath()) != committed);
            QFile::remove(mainPath() + ".hot");
            QFile::remove(journal + ".hot");
            QVERIFY(QFile::copy(mainPath(), mainPath() + ".hot"));
            QVERIFY(QFile::copy(journal, journal + ".hot"));
        }
        QVERIFY(QFile::remove(mainPath()));
        QVERIFY(QFile::rename(mainPath() + ".hot", mainPath()));
        QVERIFY(QFile::rename(journal + ".hot", journal));

        RepairMainDatabase();
        QCOMPARE(m_dialogs->messages(), (QStringList{"Repair the CRN database?", "Repair completed!"}));
        QVERIFY(!QFileInfo::exists(journal));
        QVERIFY(!QFileInfo::exists(mainPath() + QStringLiteral(".damaged")));
        QCOMPARE(gMainDb->scalar("PRAGMA integrity_check").toText(), QStringLiteral("ok"));
        QCOMPARE(patientRows(), rows);
        QCOMPARE(count(QStringLiteral("Invoice")), programs);
    }

    // Nothing readable at all: "Repair unsuccessful!" and the file as it was.
    void repairOfAnUnreadableFileFails()
    {
        const QString mainPath = AppPathAndFName("Corvane.MDB");
        CloseDatabases();
        {
            QFile f(mainPath);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(100);
            f.write(QByteArray(3900, '\x5a')); // the schema on the first page
        }
        QFile before(mainPath);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        RepairMainDatabase();
        const QStringList boxes = m_dialogs->messages();
        QVERIFY2(boxes.size() >= 2 && boxes[1].startsWith(QStringLiteral("Repair unsuccessful!\rError number: ")),
                 qPrintable(boxes.join('|')));
        QFile after(mainPath);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY(after.readAll() == bytes);
        QVERIFY(!QFileInfo::exists(mainPath + QStringLiteral(".damaged")));
    }
};

QTEST_MAIN(tst_Maintenance)
#include "tst_maintenance.moc"
