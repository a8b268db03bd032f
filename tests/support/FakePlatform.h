#pragma once

// Stand-ins for the system services the core asks for: each installs itself while it lives.

#include "core/services/CardSealer.h"
#include "core/services/Registry.h"
#include "core/services/Shell.h"
#include "support/InstalledAs.h"

#include <QHash>
#include <QStringList>

#include <functional>

// Seals reversibly under its own marker; loseKey() makes every sealed value unreadable.
class FakeCardSealer final : public CardSealer
{
public:
    static inline const QString kMarker = QStringLiteral("FAKESEAL:");

    QString seal(const QString &cardNumber) override;
    std::optional<QString> unseal(const QString &stored) override;
    void loseKey() { m_keyLost = true; }

private:
    bool m_keyLost = false;
    InstalledAs<CardSealer> m_installed{*this};
};

// Records what was opened, started and printed; answer decides what each call returns.
class FakeShell final : public Shell
{
public:
    bool openDocument(const QString &path) override;
    bool startProgram(const QString &program, const QStringList &arguments = {}) override;
    bool printDocument(const QString &path) override;

    QStringList opened;
    QStringList started;
    QStringList printed;
    std::function<bool(const QString &)> answer = [](const QString &) { return true; };

private:
    InstalledAs<Shell> m_installed{*this};
};

// Values by "key\value"; absent ones are not found.
class FakeRegistry final : public Registry
{
public:
    bool read(const QString &root, const QString &keyName, const QString &valueName, QString &value) override;

    QHash<QString, QString> values;

private:
    InstalledAs<Registry> m_installed{*this};
};
