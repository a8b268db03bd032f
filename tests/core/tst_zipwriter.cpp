// The zip writer: archives that the Info-ZIP tools accept, whole and split across
// volumes, with its volume requests, replace questions, skipped files and aborts.

#include "platform/ZipWriter.h"
#include "support/ExternalTools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Recorder : ZipWriter::Observer
{
    ZipWriter *writer = nullptr;
    QStringList events;
    QList<int> disks;
    int cancelAtDisk = -1;
    int replaceReply = 1;
    void addingFile(QString &name, qint64 size, const QString &dt) override
    {
        events << QStringLiteral("add %1 %2").arg(name).arg(size);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d$")).match(dt).hasMatch());
    }
    void fileProgress(int) override {}
    void testingFile(const QString &name, qint64) override { events << QStringLiteral("test %1").arg(name); }
    void globalProgress(int) override {}
    void insertDisk(int n) override
    {
        disks << n;
        if (n == cancelAtDisk)
            writer->requestAbort();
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
    QRandomGenerator rng(seed);
    static const char *words[] = {"knee", "hold", "ten", "seconds", "repeat", "slowly", "stretch", "shoulder",
                                  "lift", "band", "wall", "heel", "toe", "raise", "bend", "straight"};
    QByteArray out;
    while (out.size() < bytes) {
        out += words[rng.bounded(16)];
        out += char(' ' + rng.bounded(2) * 10);
        if (rng.bounded(9) == 0)
            out += QByteArray::number(rng.bounded(100000));
    }
    out.truncate(bytes);
    return out;
}

} // namespace

class ZipWriterTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_sources;
    QMap<QString, QByteArray> m_data;

    QList<ZipWriter::Source> sources()
    {
        QList<ZipWriter::Source> list;
        for (auto it = m_data.cbegin(); it != m_data.cend(); ++it)
            list << ZipWriter::Source{m_sources.filePath(it.key()), it.key(), {}};
        return list;
    }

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
        w.setVolume(volume.path(), [] { return qint64(100) << 20; });
        w.setArchiveName(QStringLiteral("Corvane Backup.ZIP"));
        w.setFiles(sources());
        w.setObserver(&rec);
        QCOMPARE(w.zip(), int(ZipWriter::Ok));
        QVERIFY(rec.disks.isEmpty());
        QCOMPARE(QDir(volume.path()).entryList(QDir::Files), QStringList{"Corvane Backup.ZIP"});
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
        names.sort();
        QCOMPARE(pieces, names);
        QList<int> expected;
        for (int n = 2; n < pieces.size(); ++n)
            expected << n;
        expected << 0;
        QCOMPARE(rec.disks, expected);
        for (const QString &p : pieces)
            QVERIFY(QFileInfo(volume.filePath(p)).size() <= 20000);
        int code = -1;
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
            rec.cancelAtDisk = 2;
            w.setVolume(volume.path(), [] { return qint64(20000); });
            w.setArchiveName(QStringLiteral("B.ZIP"));
            w.setFiles(sources());
            w.setObserver(&rec);
            QCOMPARE(w.zip(), int(ZipWriter::Aborted));
            QCOMPARE(rec.disks, QList<int>{2});
            QCOMPARE(QDir(volume.path()).entryList(QDir::Files), QStringList{"B.z01"});
        }
        // A piece of the same name on the volume: asked; No keeps it and stops.
        for (int reply : {0, 1}) {
            QTemporaryDir volume;
            QFile old(volume.filePath("B.ZIP"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            ZipWriter w;
            Recorder rec;
            rec.writer = &w;
            rec.replaceReply = reply;
            w.setVolume(volume.path(), [] { return qint64(100) << 20; });
            w.setArchiveName(QStringLiteral("B.ZIP"));
            w.setFiles(sources());
            w.setObserver(&rec);
            QCOMPARE(w.zip(), reply ? int(ZipWriter::Ok) : int(ZipWriter::PieceKept));
            QVERIFY(rec.events.contains(QStringLiteral("replace B.ZIP")));
            QCOMPARE(QFileInfo(volume.filePath("B.ZIP")).size() == 3, reply == 0);
        }
        // A volume too small for any piece.
        {
            QTemporaryDir volume;
            ZipWriter w;
            w.setVolume(volume.path(), [] { return qint64(100); });
            w.setFiles(sources());
            QCOMPARE(w.zip(), int(ZipWriter::VolumeTooSmall));
        }
    }

    void skippedFilesAreReportedAndLeftOut()
    {
        QTemporaryDir volume;
        ZipWriter w;
        Recorder rec;
        rec.writer = &w;
        QList<ZipWriter::Source> list = sources();
        list << ZipWriter::Source{m_sources.filePath("Missing.MDB"), QStringLiteral("Missing.MDB"), {}};
        list << ZipWriter::Source{m_sources.filePath("Picklist.MDB"), QStringLiteral("Unreadable.MDB"),
                                  [](const QString &, QString *why) {
                                      *why = QStringLiteral("locked");
                                      return false;
                                  }};
        w.setVolume(volume.path(), [] { return qint64(100) << 20; });
        w.setArchiveName(QStringLiteral("S.ZIP"));
        w.setFiles(list);
        w.setObserver(&rec);
        QCOMPARE(w.zip(), int(ZipWriter::SkippedFiles));
        QVERIFY(rec.events.contains(QStringLiteral("skip Missing.MDB 0")));
        QVERIFY(rec.events.contains(QStringLiteral("skip Unreadable.MDB 4")));
        checkExtracted(volume.filePath("S.ZIP"), volume.path());
        QVERIFY(!runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), volume.filePath("S.ZIP")}, volume.path())
                     .contains(QLatin1String("Unreadable")));

        // Nothing left to store at all.
        ZipWriter none;
        none.setVolume(volume.path(), [] { return qint64(100) << 20; });
        none.setFiles({ZipWriter::Source{m_sources.filePath("Missing.MDB"), QStringLiteral("Missing.MDB"), {}}});
        QCOMPARE(none.zip(), int(ZipWriter::NothingToDo));
    }
};

QTEST_GUILESS_MAIN(ZipWriterTest)
#include "tst_zipwriter.moc"
