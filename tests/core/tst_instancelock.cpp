// The single-instance lock: where it goes, and what ends a copy.

#include "platform/InstanceLock.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class InstanceLockTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_program;
    QTemporaryDir m_config;

private slots:
    void init() { qunsetenv("XDG_RUNTIME_DIR"); }

    void secondLockOnTheSameFolderIsHeldByAnother()
    {
        InstanceLock first(m_program.path(), m_config.path());
        QCOMPARE(first.acquire(), InstanceLock::Result::Acquired);
        QVERIFY(first.path().startsWith(m_program.path()));
        InstanceLock second(m_program.path(), m_config.path());
        QCOMPARE(second.acquire(), InstanceLock::Result::HeldByAnother);
    }

    // A place that cannot hold the lock file (here: a folder in its way, as a folder the
    // user cannot write would be) sends it to the next place; only a held lock ends a copy.
    void lockThatCannotBeMadeFallsBackThenFails()
    {
        InstanceLock probe(m_program.path(), m_config.path());
        const QStringList places = probe.candidates();
        QCOMPARE(places.size(), 2);
        QVERIFY(QDir().mkpath(places[0]));
        {
            InstanceLock lock(m_program.path(), m_config.path());
            QCOMPARE(lock.acquire(), InstanceLock::Result::Acquired);
            QCOMPARE(lock.path(), places[1]);
            InstanceLock second(m_program.path(), m_config.path());
            QCOMPARE(second.acquire(), InstanceLock::Result::HeldByAnother);
        }
        QVERIFY(QDir().mkpath(places[1]));
        InstanceLock lock(m_program.path(), m_config.path());
        QCOMPARE(lock.acquire(), InstanceLock::Result::Failed);
        for (const QString &place : places)
            QVERIFY(lock.failure().contains(place));
        QVERIFY(QDir(places[0]).removeRecursively());
        QVERIFY(QDir(places[1]).removeRecursively());
    }

    void privateRuntimeFolderComesFirst()
    {
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        InstanceLock lock(m_program.path(), m_config.path());
        QCOMPARE(lock.candidates().size(), 3);
        QCOMPARE(lock.acquire(), InstanceLock::Result::Acquired);
        QVERIFY(lock.path().startsWith(runtime.path()));
    }
};

QTEST_GUILESS_MAIN(InstanceLockTest)
#include "tst_instancelock.moc"
