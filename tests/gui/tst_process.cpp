// The program as a process: its first run in an empty program folder, the single
// instance, its session end, and what it clears at start.

#include "core/AppError.h"
#include "core/db/Engine.h"
#include "core/schema/Schema.h"
#include "core/schema/modDatabases.h"
#include "platform/InstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

QByteArray snapshot(const QString &folder)
{
    QByteArray all;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile file(f.absoluteFilePath());
        file.open(QIODevice::ReadOnly);
        all += f.fileName().toUtf8() + ':' + file.readAll();
    }
    return all;
}

// This test program run as a child that does only the start-up's file step on a folder:
// "--create-files folder".
constexpr char kCreateFiles[] = "--create-files";

int createFilesAsChild(const char *folder)
{
    std::puts("creating");
    std::fflush(stdout);
    try {
        PrepareDatabaseFiles(QString::fromLocal8Bit(folder));
        std::puts("created");
        std::fflush(stdout);
    } catch (const AppError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

QStringList databaseNames()
{
    QStringList names;
    for (Schema::File f : {Schema::File::Main, Schema::File::Library, Schema::File::Picklist})
        names << Schema::fileName(f);
    names.sort();
    return names;
}

} // namespace

class ProcessTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_config;
    QTemporaryDir m_runtime;

    QProcessEnvironment environment(const QString &home, bool withRuntime = true) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        if (withRuntime)
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        else
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // Waits until the state is reached or the process ends, whichever comes first.
    static bool waitFor(QProcess &p, const std::function<bool()> &done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms || p.state() == QProcess::NotRunning)
                return false;
            p.waitForFinished(20);
        }
        return true;
    }

    // The start-up has written its files: the three databases exist whole, with no
    // transaction left open on any of them.
    static bool filesWritten(const QString &home)
    {
        for (Schema::File f : {Schema::File::Main, Schema::File::Library, Schema::File::Picklist}) {
            const QString path = QDir(home).filePath(Schema::fileName(f));
            if (!db::Engine::isSqliteFile(path) || QFile::exists(path + QStringLiteral("-journal")))
                return false;
        }
        return true;
    }

    // The copy has taken its lock and handles a session end: it catches SIGTERM.
    static bool catchesSessionEnd(const QProcess &p)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
        return false;
    }

    // Starts a copy and waits until its start-up has created the files.
    void startFirst(QProcess &p, const QString &home, bool withRuntime = true)
    {
        p.setProcessEnvironment(environment(home, withRuntime));
        p.start(QStringLiteral(CORVANE_TEST_BINARY), {});
        QVERIFY(p.waitForStarted());
        QVERIFY2(waitFor(
                     p, [&] { return catchesSessionEnd(p) && filesWritten(home); }, 20000),
                 p.readAllStandardError().constData());
        QCOMPARE(p.state(), QProcess::Running);
    }

    static void stop(QProcess &p)
    {
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        QDir(m_config.path()).mkpath(QStringLiteral("Corvane"));
        QFile conf(m_config.filePath(QStringLiteral("Corvane/Corvane.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[Options]\nShowTips=False\n");
    }

    void firstRunSecondCopyAndSessionEnd()
    {
        QProcess first;
        startFirst(first, m_home.path());

        // A second copy ends at once, silently, changing nothing.
        const auto secondCopyLeavesSilently = [&](bool withRuntime) {
            const QByteArray before = snapshot(m_home.path());
            QProcess second;
            second.setProcessEnvironment(environment(m_home.path(), withRuntime));
            second.start(QStringLiteral(CORVANE_TEST_BINARY), {});
            QVERIFY(second.waitForFinished(5000));
            QCOMPARE(second.exitCode(), 0);
            QCOMPARE(second.readAllStandardOutput(), QByteArray());
            QCOMPARE(second.readAllStandardError(), QByteArray());
            QCOMPARE(snapshot(m_home.path()), before);
        };
        secondCopyLeavesSilently(true);

        // A copy with another program folder runs beside it.
        QTemporaryDir otherHome;
        QProcess beside;
        startFirst(beside, otherHome.path());
        stop(beside);

        stop(first);

        // Without a runtime folder the lock lies in the program folder, for both copies.
        {
            QProcess noRuntime;
            startFirst(noRuntime, m_home.path(), false);
            secondCopyLeavesSilently(false);
            stop(noRuntime);
        }

        for (Schema::File f : {Schema::File::Main, Schema::File::Library, Schema::File::Picklist}) {
            const QString path = QDir(m_home.path()).filePath(Schema::fileName(f));
            QVERIFY(db::Engine::isSqliteFile(path));
            db::Workspace ws;
            auto db = ws.OpenDatabase(path);
            QCOMPARE(db->scalar(QStringLiteral("SELECT Version FROM Version")).toText(), QStringLiteral("3.8"));
            for (const db::TableDef &t : Schema::tables(f))
                QCOMPARE(db->tableDef(t.name()).fields().size(), t.fields().size());
            QCOMPARE(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        }
        QSettings s(m_config.filePath(QStringLiteral("Corvane/Corvane.conf")), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("Options"));
        QStringList keys = s.childKeys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"Icon", "Movie", "Picture", "PrintCallCRN", "PrintPatientCover", "Provider",
                                    "ShowTips"}));
        for (const char *k : {"PrintCallCRN", "PrintPatientCover", "ShowTips"}) {
            const QString v = s.value(QString::fromLatin1(k)).toString();
            QVERIFY2(v == QLatin1String("True") || v == QLatin1String("False"), qPrintable(v));
        }
        QVERIFY(!s.contains(QStringLiteral("CDRom Drive")));
    }

    // A session end while the tip of the day waits for the user closes the tip as its
    // close box would and shuts the program down as usual, at once.
    void sessionEndWhileTheTipIsShown()
    {
        QTemporaryDir home;
        QTemporaryDir config;
        QDir(config.path()).mkpath(QStringLiteral("Corvane"));
        QFile conf(config.filePath(QStringLiteral("Corvane/Corvane.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[Options]\nShowTips=True\nPrintCallCRN=True\n");
        conf.close();
        QFile tips(QDir(home.path()).filePath(QStringLiteral("TIPOFDAY.TXT")));
        QVERIFY(tips.open(QIODevice::WriteOnly));
        tips.write("A tip\n");
        tips.close();
        // The tip window reads its file as it opens; the file is watched for that.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(tips.fileName()).constData(), IN_CLOSE_NOWRITE) >= 0);

        QProcess p;
        QProcessEnvironment env = environment(home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(CORVANE_TEST_BINARY), {});
        QVERIFY(p.waitForStarted());
        pollfd read{watch, POLLIN, 0};
        const int ready = ::poll(&read, 1, 30000);
        ::close(watch);
        QVERIFY2(ready == 1, p.readAllStandardError().constData());
        QTest::qWait(300); // the tip is up and waits
        QCOMPARE(p.state(), QProcess::Running);
        ::kill(pid_t(p.processId()), SIGTERM);
        const bool ended = p.waitForFinished(5000);
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        QVERIFY2(ended, "the session end waited for the tip");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // The normal shut-down: the settings are written, the tips option as it was.
        QSettings s(conf.fileName(), QSettings::IniFormat);
        QCOMPARE(s.value(QStringLiteral("Options/ShowTips")).toString(), QStringLiteral("True"));
        QVERIFY(s.contains(QStringLiteral("Options/Picture")));
        QVERIFY(filesWritten(home.path()));
    }

    // A first start killed at any moment while it creates the database files leaves a
    // folder the next start opens: no half-made file ever stands under a database's name.
    // The kills are spread over the whole of that step; the child runs only the
    // start-up's file step (no splash before it), and one folder a kill left unfinished
    // is then started by the program itself.
    void firstStartKilledWhileCreatingTheFilesLeavesAFolderTheNextStartOpens()
    {
        const auto startCreating = [](QProcess &p, const QString &home) {
            p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kCreateFiles), home});
            return p.waitForStarted() && p.waitForReadyRead(10000);
        };
        qint64 windowNs = 0;
        qint64 libraryRows = 0;
        {
            QTemporaryDir home;
            QProcess whole;
            QVERIFY(startCreating(whole, home.path()));
            QElapsedTimer t;
            t.start();
            QByteArray said = whole.readAllStandardOutput();
            while (!said.contains("created") && whole.waitForReadyRead(20000))
                said += whole.readAllStandardOutput();
            QVERIFY2(said.contains("created"), whole.readAllStandardError().constData());
            windowNs = t.nsecsElapsed();
            QVERIFY(whole.waitForFinished(20000));
            QCOMPARE(whole.exitCode(), 0);
            db::Workspace ws;
            libraryRows = ws.OpenDatabase(QDir(home.path()).filePath(Schema::kLibraryFile))
                              ->scalar(QStringLiteral("SELECT count(*) FROM ExerciseLibrary"))
                              .toInt64();
            QVERIFY(libraryRows >= 40);
        }

        constexpr int kKills = 16;
        int unfinished = 0;
        bool programStarted = false;
        for (int i = 0; i < kKills; ++i) {
            QTemporaryDir home;
            QProcess p;
            QVERIFY(startCreating(p, home.path()));
            QThread::usleep(quint64(windowNs * i / kKills / 1000));
            ::kill(pid_t(p.processId()), SIGKILL);
            QVERIFY(p.waitForFinished(5000));
            const QStringList left = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
            if (left != databaseNames())
                ++unfinished;

            const bool onlyBuildingFiles = !left.isEmpty()
                                           && std::none_of(left.begin(), left.end(), [](const QString &n) {
                                                  return databaseNames().contains(n);
                                              });
            if (onlyBuildingFiles && !programStarted) {
                // The program's own next start: a first run, silent, that opens its files.
                QProcess next;
                startFirst(next, home.path());
                stop(next);
                programStarted = true;
            } else {
                try {
                    PrepareDatabaseFiles(home.path());
                } catch (const AppError &e) {
                    QFAIL(qPrintable(QStringLiteral("kill %1 of %2, leaving %3: %4")
                                         .arg(i)
                                         .arg(kKills)
                                         .arg(left.join(QStringLiteral(", ")), e.description())));
                }
            }
            QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), databaseNames());
            db::Workspace ws;
            for (Schema::File f : {Schema::File::Main, Schema::File::Library, Schema::File::Picklist}) {
                auto db = ws.OpenDatabase(QDir(home.path()).filePath(Schema::fileName(f)));
                QCOMPARE(db->scalar(QStringLiteral("SELECT Version FROM Version")).toText(), Schema::kCurrentVersion);
                if (f == Schema::File::Library)
                    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM ExerciseLibrary")).toInt64(), libraryRows);
            }
        }
        // The kills did land while the files were being made.
        QVERIFY(unfinished > 0);
        QVERIFY(programStarted);
    }

    // With no place for its lock the program says so (here: a folder in the way of each
    // lock file) instead of ending silently as a second copy would.
    void lockThatCannotBeMadeIsReported()
    {
        QTemporaryDir home;
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        const QStringList places = InstanceLock(home.path(), m_config.filePath(QStringLiteral("Corvane"))).candidates();
        qputenv("XDG_RUNTIME_DIR", runtime);
        QCOMPARE(places.size(), 2);
        for (const QString &place : places)
            QVERIFY(QDir().mkpath(place));
        QProcess p;
        p.setProcessEnvironment(environment(home.path(), false));
        p.start(QStringLiteral(CORVANE_TEST_BINARY), {});
        QVERIFY(p.waitForStarted());
        QByteArray err;
        // The message box waits for an answer; what it says is also written to stderr.
        QVERIFY(waitFor(
                    p, [&] { return (err += p.readAllStandardError()).contains("lock file could not be made"); }, 20000)
                || p.exitCode() == 1);
        err += p.readAllStandardError();
        for (const QString &place : places)
            QVERIFY2(err.contains(place.toLocal8Bit()), err.constData());
        p.kill();
        p.waitForFinished();
        for (const QString &place : places)
            QVERIFY(QDir(place).removeRecursively());
    }

    // What a killed backup staged beside the databases goes when the program starts.
    void startRemovesWhatAKilledBackupStaged()
    {
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("~Backup-K1lled")));
        QFile staged(home.filePath(QStringLiteral("~Backup-K1lled/source_0")));
        QVERIFY(staged.open(QIODevice::WriteOnly));
        staged.write("half a snapshot");
        staged.close();
        QProcess p;
        startFirst(p, home.path());
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("~Backup-K1lled"))));
        stop(p);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kCreateFiles) == 0)
        return createFilesAsChild(argv[2]);
    ProcessTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_process.moc"
