#pragma once

// Stand-ins for the system services the core asks for: each installs itself while it lives.

#include "core/services/CardSealer.h"
#include "core/services/Registry.h"
#include "core/services/Services.h"
#include "core/services/Shell.h"

#include <QHash>
#include <QStringList>

#include <functional>

// Seals reversibly under its own marker; loseKey() makes every sealed value unreadable.
class FakeCardSealer final : public CardSealer
{
public:
    static inline const QString kMarker = QStringLiteral("FAKESEAL:");

    FakeCardSealer() { m_installed.install<CardSealer>(*this); }
    FakeCardSealer(const FakeCardSealer &) = delete;
    FakeCardSealer &operator=(const FakeCardSealer &) = delete;

    QString seal(const QString &cardNumber) override;
    std::optional<QString> unseal(const QString &stored) override;
    void loseKey() { m_keyLost = true; }

private:
    bool m_keyLost = false;
    ServiceInstaller m_installed;
};

// Records what was opened, started and printed; answer decides what each call returns.
class FakeShell final : public Shell
{
public:
    FakeShell() { m_installed.install<Shell>(*this); }
    FakeShell(const FakeShell &) = delete;
    FakeShell &operator=(const FakeShell &) = delete;

    bool openDocument(const QString &path) override;
    bool startProgram(const QString &program, const QStringList &arguments = {}) override;
    bool printDocument(const QString &path) override;

    QStringList opened;
    QStringList started;
    QStringList printed;
    std::function<bool(const QString &)> answer = [](const QString &) { return true; };

private:
    ServiceInstaller m_installed;
};

// Values by "key\value"; absent ones are not found.
class FakeRegistry final : public Registry
{
public:
    FakeRegistry() { m_installed.install<Registry>(*this); }
    FakeRegistry(const FakeRegistry &) = delete;
    FakeRegistry &operator=(const FakeRegistry &) = delete;

    bool read(const QString &root, const QString &keyName, const QString &valueName, QString &value) override;

    QHash<QString, QString> values;

private:
    ServiceInstaller m_installed;
};
