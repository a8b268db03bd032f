#pragma once

// The user's options between runs, in the per-user settings store (organisation and
// application "Corvane", group "Options"), and the start-up state built from them.

#include <QString>
#include <QVariant>

namespace Settings {
inline const QString kOrganisation = QStringLiteral("Corvane");
inline const QString kApplication = QStringLiteral("Corvane");
inline const QString kGroup = QStringLiteral("Options");
inline const QString kDefaultCdDrive = QStringLiteral("/media/cdrom");

// Reads a stored truth value: "True" and "False" in any case; anything else gives the default.
bool toTruth(const QVariant &stored, bool defaultValue);
QString fromTruth(bool value);
} // namespace Settings

void LoadSettings();
void InitGlobals();
void InitOrderInfo();
QString ReadCoverText();
// Writes the options; false when the store could not be written.
bool SaveSettings();
