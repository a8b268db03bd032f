/*
 * Redirects the program and settings folders to temporary ones through environment variables and
 * QSettings paths, then opens fresh databases there. The globals and variables are per process, so
 * two environments must not overlap in time.
 */
#include "support/TestEnvironment.h"

#include "core/files/FileResolver.h"
#include "core/model/modGlobals.h"
#include "core/schema/modDatabases.h"

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

void TestEnvironment::prepareProcess()
{
    // Static, so the folder lasts beyond this call, as the variable keeps naming it.
    static QTemporaryDir runtime;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TestEnvironment::TestEnvironment(bool withDatabases)
{
    ResetGlobals();
    qputenv("CORVANE_HOME", m_program.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    // Qt reads the settings folder once per process; point it at this test's folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    // Comes after CORVANE_HOME is set, so that files are looked up afresh in the new folder.
    FileResolver::invalidate();
    if (withDatabases) {
        PrepareDatabaseFiles(m_program.path());
        OpenDatabases();
    }
}

TestEnvironment::~TestEnvironment()
{
    // The temporary folders are removed after this body, when the members are destroyed, so the
    // databases are closed first.
    CloseDatabases();
    ResetGlobals();
    FileResolver::invalidate();
}

QString TestEnvironment::path(const QString &name) const
{
    return QDir(m_program.path()).filePath(name);
}

void TestEnvironment::reopen()
{
    CloseDatabases();
    OpenDatabases();
}
