// The zip writer: archives that the Info-ZIP tools accept, whole and split across
// volumes, with its volume requests, replace questions and aborts; files that cannot be
// read or are too large, the staging room, fixed folders that keep their old archive,
// volumes that refuse writing or give back other bytes; the check of a read-back stream.

#include "platform/ZipFormat.h"
#include "platform/ZipWriter.h"
#include "support/ExternalTools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Runs the zip writer on four small source files, with temporary folders in place of volumes, and
// compares its result codes, messages and the files left behind with what each case calls for.
// Recorder notes the writer's callbacks as strings and disk numbers, and lets a test act from
// inside a callback: abort, answer a question, limit writing or alter a byte. The sources are
// written once in initTestCase() and their bytes kept in a map, which later is the yardstick for
// the extracted files. A test sets up the writer before it calls zip(), and Recorder needs its
// writer pointer wherever a cancel is planned.
struct Recorder : ZipWriter::Observer
{
    ZipWriter *writer = nullptr;
    QStringList events;
    QList<int> disks;
    // Minus one means no cancel. Zero could not serve for that, because the request for the last
    // piece of a split set arrives as 0.
    int cancelAtDisk = -1;
    // The answer handed back for a piece that already exists: 1 replaces it, 0 keeps it and ends
    // the run with PieceKept.
    int replaceReply = 1;
    std::function<void(int)> onInsertDisk;
    std::function<void(const QString &)> onTesting;
    void addingFile(QString &name, qint64 size, const QString &dt) override
    {
        // Name and size go into one string, so a test can look for an exact line such as "add
        // Picklist.MDB 5000".
        events << QStringLiteral("add %1 %2").arg(name).arg(size);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d$")).match(dt).hasMatch());
    }
    void fileProgress(int) override {}
    void testingFile(const QString &name, qint64) override
    {
        events << QStringLiteral("test %1").arg(name);
        if (onTesting)
            onTesting(name);
    }
    void globalProgress(int) override {}
    void insertDisk(int n) override
    {
        // The request is noted before the abort or the hook runs, so the disk at which a run was
        // stopped still appears in the list.
        disks << n;
        if (n == cancelAtDisk)
            writer->requestAbort();
        if (onInsertDisk)
            onInsertDisk(n);
    }
    void replaceFile(const QString &name, int &reply) override
    {
        events << QStringLiteral("replace %1").arg(name);
        reply = replaceReply;
    }
    void skippingFile(const QString &name, int reason) override
    {
        events << QStringLiteral("skip %1 %2").arg(name).arg(reason);
    }
};

// Text of random words: compresses, but not to nothing.
QByteArray wordyData(int bytes, quint32 seed)
{
    // A fixed seed gives the same bytes in every run, so a failure can be repeated and the archive
    // sizes stay the same.
    QRandomGenerator rng(seed);
    static const char *words[] = {"knee", "hold", "ten",  "seconds", "repeat", "slowly", "stretch", "shoulder",
                                  "lift", "band", "wall", "heel",    "toe",    "raise",  "bend",    "straight"};
    QByteArray out;
    while (out.size() < bytes) {
        out += words[rng.bounded(16)];
        // The separator is character 32 or 32 + 10 = 42, that is, a space or an asterisk. The mix
        // and the odd number below keep the text from compressing too well, which the split tests
        // depend on to get several pieces.
        out += char(' ' + rng.bounded(2) * 10);
        if (rng.bounded(9) == 0)
            out += QByteArray::number(rng.bounded(100000));
    }
    // The last word or number may run past the end, so the excess is cut and the size is exactly
    // what the caller asked for.
    out.truncate(bytes);
    return out;
}

// A failed QVERIFY leaves only this helper: the test is marked as failed, but its remaining lines
// still run. The file is flushed and closed when f goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, the same as an empty file. Callers therefore
// compare with contents that are not empty, or test for existence separately.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A limit on the size of every file the process writes, as a full medium imposes; writes
// beyond it fail (the signal it raises is ignored) until the limit goes.
class FileSizeLimit
{
public:
    // A second call while the limit stands does nothing; otherwise m_old would take up the lowered
    // limit and clear() could not bring back the first one.
    void set(rlim_t bytes)
    {
        if (m_set)
            return;
        getrlimit(RLIMIT_FSIZE, &m_old);
        // The signal is ignored before the limit drops, because its default action ends the
        // process. Ignored, it leaves the write to fail with an error that the writer can report.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit changes. The hard limit stays as it was, so an ordinary process may
        // raise the soft one again in clear().
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    void clear()
    {
        if (!m_set)
            return;
        // The limit goes back before the signal handler does, so there is no moment at which a
        // long write could meet the default action.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
        m_set = false;
    }
    // Lifts the limit also when a failed check returns from the test early; the tests after it
    // would otherwise run under it.
    ~FileSizeLimit() { clear(); }

private:
    bool m_set = false;
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

} // namespace

class ZipWriterTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_sources;
    // Stored name to expected bytes. The map is sorted by name, so sources() and keys() agree on
    // one order: Corvane, Empty, Exercise Library, Picklist.
    QMap<QString, QByteArray> m_data;

    // Builds the list anew from the map at each call, with no staging function for any file. A
    // test may therefore change its own list, as the unreadable file test does, without touching
    // the others.
    QList<ZipWriter::Source> sources()
    {
        QList<ZipWriter::Source> list;
        for (auto it = m_data.cbegin(); it != m_data.cend(); ++it)
            list << ZipWriter::Source{m_sources.filePath(it.key()), it.key(), {}};
        return list;
    }

    // Puts the archive through unzip three times: a test of the checksums, a listing that must
    // show each name, and an extraction into the folder "out" under dir, whose files are compared
    // byte by byte with m_data. The exit code is checked as well as the text, since either alone
    // could miss a failure.
    void checkExtracted(const QString &archive, const QString &dir)
    {
        int code = -1;
        const QString test = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive}, dir, &code);
        QVERIFY2(code == 0, qPrintable(test));
        QVERIFY(test.contains(QLatin1String("No errors detected")));
        const QString list = runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), archive}, dir);
        for (const QString &name : m_data.keys())
            QVERIFY2(list.contains(name), qPrintable(list));
        const QString out = QDir(dir).filePath(QStringLiteral("out"));
        runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-d"), out, archive}, dir, &code);
        QCOMPARE(code, 0);
        for (auto it = m_data.cbegin(); it != m_data.cend(); ++it) {
            QFile f(QDir(out).filePath(it.key()));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == it.value());
        }
    }

private slots:
    void initTestCase()
    {
        // Two files of text give the archive its bulk, 5000 equal bytes are a member that shrinks
        // to very little, and the empty file is a member without data. The split tests need this
        // bulk to fill at least three volumes of 20000 bytes.
        m_data.insert(QStringLiteral("Corvane.MDB"), wordyData(120000, 1));
        m_data.insert(QStringLiteral("Exercise Library.MDB"), wordyData(90000, 2));
        m_data.insert(QStringLiteral("Picklist.MDB"), QByteArray(5000, 'x'));
        m_data.insert(QStringLiteral("Empty.MDB"), QByteArray());
        for (auto it = m_data.cbegin(); it != m_data.cend(); ++it) {
            QFile f(m_sources.filePath(it.key()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(it.value());
        }
    }

    void wholeArchiveOnOneVolume()
    {
        QTemporaryDir volume;
        ZipWriter w;
        Recorder rec;
        rec.writer = &w;
        // The second argument is asked for the free space on the volume, here 100 MiB, far more
        // than the 215000 bytes of all the sources.
        w.setVolume(volume.path(), [] { return qint64(100) << 20; });
        w.setArchiveName(QStringLiteral("Corvane Backup.ZIP"));
        w.setFiles(sources());
        w.setObserver(&rec);
        QCOMPARE(w.zip(), int(ZipWriter::Ok));
        // A set that fits on the first volume asks for no disk; requests begin with the second
        // one.
        QVERIFY(rec.disks.isEmpty());
        QCOMPARE(QDir(volume.path()).entryList(QDir::Files), QStringList{"Corvane Backup.ZIP"});
        // The mask 0x0077 covers the group and other bits of QFile's permissions. None may be set:
        // the backup is readable to its owner alone.
        QCOMPARE(QFile::permissions(volume.filePath("Corvane Backup.ZIP")) & 0x0077, QFile::Permissions());
        // Every file was added, then tested when read back.
        for (const QString &name : m_data.keys()) {
            QVERIFY(rec.events.contains(QStringLiteral("add %1 %2").arg(name).arg(m_data[name].size())));
            QVERIFY(rec.events.contains(QStringLiteral("test %1").arg(name)));
        }
        checkExtracted(volume.filePath("Corvane Backup.ZIP"), volume.path());
    }

    void splitArchiveJoinsAndTests()
    {
        QTemporaryDir volume;
        ZipWriter w;
        Recorder rec;
        rec.writer = &w;
        // The answer is 20000 at each call, however many pieces the folder already holds, so that
        // the one folder plays a new empty disk each time.
        w.setVolume(volume.path(), [] { return qint64(20000); });
        w.setArchiveName(QStringLiteral("Corvane Backup.ZIP"));
        w.setFiles(sources());
        w.setObserver(&rec);
        QCOMPARE(w.zip(), int(ZipWriter::Ok));
        const QStringList pieces = QDir(volume.path()).entryList(QDir::Files, QDir::Name);
        QVERIFY2(pieces.size() >= 3, qPrintable(pieces.join(',')));
        QStringList names = w.pieceNames(int(pieces.size())); // "Corvane Backup.z01" ... "Corvane Backup.ZIP"
        QCOMPARE(names.first(), QStringLiteral("Corvane Backup.z01"));
        QCOMPARE(names.last(), QStringLiteral("Corvane Backup.ZIP"));
        // pieceNames() gives the order of writing, with the .ZIP piece last. The directory listing
        // is sorted with regard to case, where 'Z' comes before 'z', so the names must be sorted
        // before the two are compared.
        names.sort();
        QCOMPARE(pieces, names);
        QList<int> expected;
        // The first volume is in place from the start and is not asked for. The last piece is
        // announced as 0 instead of its number: four pieces give the requests 2, 3, 0.
        for (int n = 2; n < pieces.size(); ++n)
            expected << n;
        expected << 0;
        QCOMPARE(rec.disks, expected);
        for (const QString &p : pieces)
            QVERIFY(QFileInfo(volume.filePath(p)).size() <= 20000);
        int code = -1;
        // unzip does not read split archives, so zip first joins the set: a split size of 0 means
        // one whole file. The names are relative, hence the volume as the working folder.
        const QString joined = runTool(QStringLiteral("zip"),
                                       {QStringLiteral("-s"), QStringLiteral("0"), QStringLiteral("Corvane Backup.ZIP"),
                                        QStringLiteral("--out"), QStringLiteral("joined.zip")},
                                       volume.path(), &code);
        QVERIFY2(code == 0, qPrintable(joined));
        checkExtracted(volume.filePath("joined.zip"), volume.path());
    }

    void volumeRequestsReplaceAndAbort()
    {
        // Cancel at the second volume's request: aborted, and nothing of it written.
        {
            QTemporaryDir volume;
            ZipWriter w;
            Recorder rec;
            rec.writer = &w;
            // The abort is requested from inside the callback for disk 2, when the first piece is
            // already on the volume. That is why the run has something to take away again.
            rec.cancelAtDisk = 2;
            w.setVolume(volume.path(), [] { return qint64(20000); });
            w.setArchiveName(QStringLiteral("B.ZIP"));
            w.setFiles(sources());
            w.setObserver(&rec);
            QCOMPARE(w.zip(), int(ZipWriter::Aborted));
            QCOMPARE(rec.disks, QList<int>{2});
            // The aborted set's first piece goes with it.
            QCOMPARE(QDir(volume.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        // The old archive goes without a question; a piece of the same name on the volume
        // is asked about, and No keeps it and stops.
        for (int reply : {0, 1}) {
            QTemporaryDir volume;
            writeFile(volume.filePath("B.ZIP"), "old archive");
            writeFile(volume.filePath("B.z01"), "old");
            ZipWriter w;
            Recorder rec;
            rec.writer = &w;
            rec.replaceReply = reply;
            w.setVolume(volume.path(), [] { return qint64(20000); });
            w.setArchiveName(QStringLiteral("B.ZIP"));
            w.setFiles(sources());
            w.setObserver(&rec);
            // With the answer 0 the run stops at the first piece, and by then the old B.ZIP is
            // gone; with 1 it goes on to write a new B.ZIP. The checks below follow both cases
            // through.
            QCOMPARE(w.zip(), reply ? int(ZipWriter::Ok) : int(ZipWriter::PieceKept));
            // Exactly one question is expected. B.ZIP is missing from the list because a removable
            // volume gives up its old archive unasked.
            QCOMPARE(rec.events.filter(QStringLiteral("replace ")), QStringList{"replace B.z01"});
            QCOMPARE(readFile(volume.filePath("B.z01")) == "old", reply == 0);
            QCOMPARE(QFileInfo::exists(volume.filePath("B.ZIP")), reply == 1);
        }
        // A volume too small for any piece.
        {
            QTemporaryDir volume;
            ZipWriter w;
            // There is no observer here: the writer has to report the result without one.
            w.setVolume(volume.path(), [] { return qint64(100); });
            w.setFiles(sources());
            QCOMPARE(w.zip(), int(ZipWriter::VolumeTooSmall));
        }
    }

    // A file that cannot be read fails the backup: no archive without it, and the
    // volume's old archive and every other file there as they were.
    void unreadableFileFailsTheBackup_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("stageError");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("cause");
        // The digit that ends the event is the reason passed to skippingFile(): 0 for the file
        // that does not exist, 4 for the one whose staging function failed.
        QTest::newRow("missing") << "Missing.MDB" << false << QString() << "skip Missing.MDB 0"
                                 << "'Missing.MDB' could not be read: it does not exist";
        QTest::newRow("snapshot fails") << "Unreadable.MDB" << true << "database or disk is full"
                                        << "skip Unreadable.MDB 4"
                                        << "'Unreadable.MDB' could not be read: database or disk is full";
    }
    void unreadableFileFailsTheBackup()
    {
        QFETCH(QString, storedName);
        QFETCH(bool, exists);
        QFETCH(QString, stageError);
        QFETCH(QString, event);
        QFETCH(QString, cause);
        QTemporaryDir volume;
        QTemporaryDir staging;
        writeFile(volume.filePath("S.ZIP"), "old archive");
        QList<ZipWriter::Source> list = sources();
        // In the second row the path leads to a real file under another stored name, so the
        // staging function is the one thing that can fail.
        ZipWriter::Source bad{m_sources.filePath(exists ? "Picklist.MDB" : "Missing.MDB"), storedName, {}};
        if (!stageError.isEmpty())
            bad.stage = [stageError](const QString &, QString *why) {
                *why = stageError;
                return false;
            };
        // The bad file goes second, with good files on both sides, so the run has to fail as a
        // whole and not merely drop an entry at the end.
        list.insert(1, bad);
        ZipWriter w;
        Recorder rec;
        rec.writer = &w;
        w.setVolume(volume.path(), [] { return qint64(100) << 20; });
        w.setStagingFolder(staging.path());
        w.setArchiveName(QStringLiteral("S.ZIP"));
        w.setFiles(list);
        w.setObserver(&rec);
        QCOMPARE(w.zip(), int(ZipWriter::StagingFailed));
        QVERIFY(rec.events.contains(event));
        QCOMPARE(w.lastError(), cause);
        QCOMPARE(QDir(volume.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"S.ZIP"});
        QCOMPARE(readFile(volume.filePath("S.ZIP")), QByteArray("old archive"));
        // Nothing may stay in the staging folder after a failure, hidden entries and subfolders
        // included.
        QCOMPARE(QDir(staging.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // The room for the staged copies is checked before anything is staged; what a killed
    // run staged goes at the next one.
    void stagingRoomIsCheckedFirstAndLeftoversGo()
    {
        QTemporaryDir volume;
        QTemporaryDir staging;
        // The folder imitates what a killed run leaves, with a subfolder so that removal must go
        // deeper than one level. Keep.MDB lies beside it and has to survive.
        QVERIFY(QDir(staging.path()).mkpath("~Backup-k1ll3d/inner"));
        writeFile(staging.filePath("~Backup-k1ll3d/inner/source_0"), "left by a killed run");
        writeFile(staging.filePath("Keep.MDB"), "not ours");
        qint64 room = 1000;
        // The probe reads room by reference, so the later change to 1 GiB takes effect without
        // setting a new probe. The volume itself is reported with 1 TiB, which leaves staging as
        // the only place short of room.
        setFreeDiskSpaceProbe([&](const QString &folder) { return folder == staging.path() ? room : qint64(1) << 40; });
        // The probe is global and refers to locals of this test. The guard takes it out on every
        // way out of the function, a failed check included, and before room goes out of scope.
        struct Restore
        {
            ~Restore() { setFreeDiskSpaceProbe({}); }
        } restore;
        bool staged = false;
        QList<ZipWriter::Source> list = sources();
        // The function reads the path through the local list, which therefore has to outlive both
        // runs. The flag shows whether staging was begun at all.
        list.first().stage = [&](const QString &target, QString *) {
            staged = true;
            return QFile::copy(list.first().path, target);
        };
        ZipWriter w;
        w.setVolume(volume.path(), [] { return qint64(100) << 20; });
        w.setStagingFolder(staging.path());
        w.setArchiveName(QStringLiteral("R.ZIP"));
        w.setFiles(list);
        QCOMPARE(w.zip(), int(ZipWriter::StagingFailed));
        QVERIFY(!staged);
        // The amount needed is left open, since it depends on the sources. The free amount is
        // fixed: 1000 bytes are less than one KB and show as 0.
        QVERIFY2(w.lastError().startsWith(QStringLiteral("There is no room to stage '%1' in '%2': needs ")
                                              .arg(list.first().storedName, staging.path()))
                     && w.lastError().endsWith(QLatin1String(" KB, 0 KB free")),
                 qPrintable(w.lastError()));
        QCOMPARE(QDir(staging.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Keep.MDB"});
        QVERIFY(QDir(volume.path()).isEmpty());

        // The same writer runs again with its settings unchanged; only the room has grown. The
        // staged copy must be gone afterwards just as after the failure.
        room = qint64(1) << 30;
        QCOMPARE(w.zip(), int(ZipWriter::Ok));
        QVERIFY(staged);
        QCOMPARE(QDir(staging.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Keep.MDB"});
    }

    // A fixed folder: too little room fails before anything there changes; a whole new
    // archive replaces the old one only once it is written, and the pieces of an older
    // set and a killed run's temporary piece go with it.
    void fixedFolderKeepsTheOldArchiveUntilTheNewOneIsWhole()
    {
        QTemporaryDir volume;
        writeFile(volume.filePath("F.ZIP"), "old archive");
        writeFile(volume.filePath("F.z01"), "old piece");
        writeFile(volume.filePath("F.z02.tmp"), "killed");
        writeFile(volume.filePath("Other.txt"), "the user's");
        qint64 room = 4096;
        ZipWriter w;
        Recorder rec;
        rec.writer = &w;
        // The room is read through a reference at each call, so one writer can go from 4096 bytes
        // to 100 MiB between runs.
        w.setVolume(volume.path(), [&] { return room; });
        w.setRemovableVolume(false);
        w.setArchiveName(QStringLiteral("F.ZIP"));
        w.setFiles(sources());
        w.setObserver(&rec);
        QCOMPARE(w.zip(), int(ZipWriter::VolumeTooSmall));
        // 4096 bytes show as 4 KB. Folder and amount needed vary, so the pattern leaves them open.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^The folder '.*' has too little room for the archive: needs \\d+ KB, 4 KB free$"))
                     .match(w.lastError())
                     .hasMatch(),
                 qPrintable(w.lastError()));
        QVERIFY(rec.disks.isEmpty());
        QCOMPARE(readFile(volume.filePath("F.ZIP")), QByteArray("old archive"));
        QCOMPARE(readFile(volume.filePath("F.z01")), QByteArray("old piece"));
        // The old set is complete, but F.z02.tmp is already gone: the failed run clears a killed
        // run's leftovers too. This listing ignores case, so "F.z01" comes before "F.ZIP".
        QCOMPARE(QDir(volume.path()).entryList(QDir::Files), QStringList({"F.z01", "F.ZIP", "Other.txt"}));

        // A piece that cannot be written under its temporary name: the old one stays.
        room = qint64(100) << 20;
        // A folder that bears the temporary name makes opening that file fail. It has to be
        // removed again below, or the last run would fail in the same way.
        QVERIFY(QDir(volume.path()).mkdir("F.ZIP.tmp"));
        QCOMPARE(w.zip(), int(ZipWriter::WriteFailed));
        QVERIFY2(w.lastError().contains(QLatin1String("F.ZIP.tmp' could not be written")), qPrintable(w.lastError()));
        QCOMPARE(readFile(volume.filePath("F.ZIP")), QByteArray("old archive"));
        QVERIFY(QDir(volume.path()).rmdir("F.ZIP.tmp"));

        rec.events.clear();
        QCOMPARE(w.zip(), int(ZipWriter::Ok));
        QVERIFY(!rec.events.contains(QStringLiteral("replace F.ZIP")));
        // The new set is one file, so the old F.z01 has no place in it and is removed, without a
        // question. Other.txt is not part of a set and stays.
        QCOMPARE(QDir(volume.path()).entryList(QDir::Files), QStringList({"F.ZIP", "Other.txt"}));
        QCOMPARE(readFile(volume.filePath("Other.txt")), QByteArray("the user's"));
        checkExtracted(volume.filePath("F.ZIP"), volume.path());
    }

    // A volume that stops taking bytes in the middle of the second piece: the run fails
    // and takes its first piece off the volume again, temporary file included.
    void volumeThatRefusesWritingLosesNothing()
    {
        QTemporaryDir volume;
        FileSizeLimit limit;
        ZipWriter w;
        Recorder rec;
        rec.writer = &w;
        // The limit comes down between the first piece and the second. The first is written in
        // full at up to 20000 bytes; the second fails once it passes 4096.
        rec.onInsertDisk = [&](int n) {
            if (n == 2)
                limit.set(4096);
        };
        w.setVolume(volume.path(), [] { return qint64(20000); });
        w.setArchiveName(QStringLiteral("W.ZIP"));
        w.setFiles(sources());
        w.setObserver(&rec);
        const int result = w.zip();
        // The limit holds for each file of the process, a test log included, so it is lifted
        // before any check can write a message. The result is kept in a variable for that reason.
        limit.clear();
        QCOMPARE(result, int(ZipWriter::WriteFailed));
        QCOMPARE(rec.disks, QList<int>{2});
        QVERIFY2(w.lastError().contains(QLatin1String("W.z02.tmp' could not be written")), qPrintable(w.lastError()));
        QCOMPARE(QDir(volume.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A piece whose bytes change on the volume between writing and reading back.
    void pieceThatReadsBackWrongFailsTheRun()
    {
        QTemporaryDir volume;
        QTemporaryDir sources;
        // Random bytes do not compress, so the archive is about as long as the 300000 bytes of
        // source, and offset 250000 falls inside the member's data.
        QByteArray noise(300000, Qt::Uninitialized);
        QRandomGenerator rng(7);
        for (char &c : noise)
            c = char(rng.bounded(256));
        writeFile(sources.filePath("Noise.MDB"), noise);
        ZipWriter w;
        Recorder rec;
        rec.writer = &w;
        // The first member's header is read back: alter a byte the reading has not reached.
        rec.onTesting = [&](const QString &) {
            // The temporary name shows when reading back takes place: before the piece gets its
            // final name, so a bad piece never replaces a good archive.
            QFile f(volume.filePath("V.ZIP.tmp"));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(250000));
            char c = 0;
            QVERIFY(f.getChar(&c));
            // Reading the byte moved the position on by one, so the file is set back before
            // writing. XOR with a value other than zero is certain to change the byte.
            QVERIFY(f.seek(250000));
            QVERIFY(f.putChar(char(c ^ 0x5a)));
        };
        w.setVolume(volume.path(), [] { return qint64(100) << 20; });
        w.setArchiveName(QStringLiteral("V.ZIP"));
        w.setFiles({ZipWriter::Source{sources.filePath("Noise.MDB"), QStringLiteral("Noise.MDB"), {}}});
        w.setObserver(&rec);
        QCOMPARE(w.zip(), int(ZipWriter::VerifyFailed));
        QCOMPARE(rec.events.filter(QStringLiteral("test ")), QStringList{"test Noise.MDB"});
        QVERIFY2(w.lastError().endsWith(QLatin1String("V.ZIP.tmp does not check out")), qPrintable(w.lastError()));
        QCOMPARE(QDir(volume.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A member must stay under 4 GiB: the run stops before the volume changes.
    void fileOf4GiBIsRefused()
    {
        QTemporaryDir volume;
        QTemporaryDir staging;
        QTemporaryDir sources;
        writeFile(volume.filePath("L.ZIP"), "old archive");
        QFile huge(sources.filePath("Huge.MDB"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // The size is 4294967296, one more than the 32-bit size field of a zip entry can hold. The
        // sparse file takes up almost no room on the disk.
        QVERIFY(huge.resize(qint64(1) << 32)); // sparse
        huge.close();
        // With 1 PiB reported free, the check of the staging room cannot fail first and hide the
        // result this test is after.
        setFreeDiskSpaceProbe([](const QString &) { return qint64(1) << 50; });
        struct Restore
        {
            ~Restore() { setFreeDiskSpaceProbe({}); }
        } restore;
        ZipWriter w;
        Recorder rec;
        rec.writer = &w;
        w.setVolume(volume.path(), [] { return qint64(100) << 20; });
        w.setStagingFolder(staging.path());
        w.setArchiveName(QStringLiteral("L.ZIP"));
        w.setFiles({ZipWriter::Source{huge.fileName(), QStringLiteral("Huge.MDB"), {}}});
        w.setObserver(&rec);
        QCOMPARE(w.zip(), int(ZipWriter::FileTooLarge));
        QCOMPARE(w.lastError(), QStringLiteral("Huge.MDB is too large for the archive"));
        QCOMPARE(QDir(volume.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"L.ZIP"});
        QCOMPARE(readFile(volume.filePath("L.ZIP")), QByteArray("old archive"));
        QCOMPARE(QDir(staging.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // The check of a stream read back, fed in small uneven chunks as pieces come: an
    // archive of the writer's checks out whole; altered or cut short, it does not.
    void streamVerifierChecksEveryMember_data()
    {
        QTest::addColumn<int>("alterAt");   // -1: nothing altered
        QTest::addColumn<int>("keepBytes"); // -1: all of it
        QTest::addColumn<bool>("feedOk");
        QTest::addColumn<bool>("whole");
        QTest::newRow("intact") << -1 << -1 << true << true;
        // Offsets count from the start of the first local header: the method stands at 8, the CRC
        // at 14 and the name at 30. "Corvane.MDB" has 11 characters and ends at 41, so offset 60
        // lies beyond it.
        QTest::newRow("CRC field altered") << 14 << -1 << false << false;
        QTest::newRow("method altered") << 8 << -1 << false << false;
        QTest::newRow("data altered") << 60 << -1 << false << false;
        // Every byte that arrives is right, so feed() has nothing to object to. The cut shows only
        // in the directory not being reached and in the count of verified members.
        QTest::newRow("cut short") << -1 << 20000 << true << false;
    }
    void streamVerifierChecksEveryMember()
    {
        QFETCH(int, alterAt);
        QFETCH(int, keepBytes);
        QFETCH(bool, feedOk);
        QFETCH(bool, whole);
        QTemporaryDir volume;
        ZipWriter w;
        w.setVolume(volume.path(), [] { return qint64(100) << 20; });
        w.setArchiveName(QStringLiteral("Z.ZIP"));
        w.setFiles(sources());
        QCOMPARE(w.zip(), int(ZipWriter::Ok));
        QByteArray bytes = readFile(volume.filePath("Z.ZIP"));
        if (alterAt >= 0)
            bytes[alterAt] = char(bytes[alterAt] ^ 0x21);
        if (keepBytes >= 0)
            bytes.truncate(keepBytes);
        QStringList tested;
        ZipFormat::StreamVerifier verifier([&](const QString &name, qint64) { tested << name; });
        bool ok = true;
        // Steps of 997 bytes make headers and data fall across chunk borders. The last chunk is
        // shorter: 20000 bytes are 20 chunks of 997 and one of 60. The loop ends at the first
        // refusal.
        for (qsizetype at = 0; ok && at < bytes.size(); at += 997)
            ok = verifier.feed(bytes.constData() + at, qMin<qsizetype>(997, bytes.size() - at));
        QCOMPARE(ok, feedOk);
        QCOMPARE(verifier.reachedDirectory(), whole);
        QCOMPARE(verifier.verified() == int(m_data.size()), whole);
        // The names are compared for the intact archive alone, since a damaged member may have
        // been announced before its fault was found. They come in the order of the map, as
        // sources() listed them.
        if (whole)
            QCOMPARE(tested, m_data.keys());
    }
};

// A main without the GUI classes is enough here, so the test runs where there is no display.
QTEST_GUILESS_MAIN(ZipWriterTest)
#include "tst_zipwriter.moc"
