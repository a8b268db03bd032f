#pragma once

// A private world for one test: a temporary program folder (CORVANE_HOME) with fresh
// database files, a temporary settings folder, and the globals reset.

#include "support/FakePlatform.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TestEnvironment
{
public:
    // withDatabases: create the three files (sample library included) and open them.
    explicit TestEnvironment(bool withDatabases = true);
    ~TestEnvironment();

    QString programDir() const { return m_program.path(); }
    QString configDir() const { return m_config.path(); }
    QString path(const QString &name) const;

    // Close and open the databases again (as a restart would).
    void reopen();

    // The card sealer installed while this environment lives.
    FakeCardSealer &sealer() { return m_sealer; }

    // Set CORVANE_HOME, XDG_CONFIG_HOME and friends before a QApplication exists.
    static void prepareProcess();

private:
    QTemporaryDir m_program;
    QTemporaryDir m_config;
    FakeCardSealer m_sealer;
};
