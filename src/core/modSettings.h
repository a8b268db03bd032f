#pragma once

// The user's options between runs, in the per-user settings store (organisation and
// application "Corvane", group "Options"), and the start-up state built from them. Every
// key is named here, and only this unit reads and writes the store.

#include <QString>
#include <QVariant>

namespace Settings {
inline const QString kOrganisation = QStringLiteral("Corvane");
inline const QString kApplication = QStringLiteral("Corvane");
inline const QString kGroup = QStringLiteral("Options");
inline const QString kDefaultCdDrive = QStringLiteral("/media/cdrom");

// The keys of the group.
inline const QString kCdRomDrive = QStringLiteral("CDRom Drive");
inline const QString kIcon = QStringLiteral("Icon");
inline const QString kMovie = QStringLiteral("Movie");
inline const QString kPicture = QStringLiteral("Picture");
inline const QString kPrintPatientCover = QStringLiteral("PrintPatientCover");
inline const QString kPrintCallLine = QStringLiteral("PrintCallCRN");
inline const QString kShowTips = QStringLiteral("ShowTips");
inline const QString kProvider = QStringLiteral("Provider");
inline const QString kSiteNumber = QStringLiteral("SiteNumber");
inline const QString kBackupFolder = QStringLiteral("Backup Folder");
inline const QString kBackupVolumeSize = QStringLiteral("Backup Volume Size");
inline const QString kImageEditor = QStringLiteral("Image Editor");

// Reads a stored truth value: "True" and "False" in any case; anything else gives the default.
bool toTruth(const QVariant &stored, bool defaultValue);
QString fromTruth(bool value);

// The folder the backup writes to, without trailing slashes; /media/floppy when none is set.
QString backupFolder();
// The size in bytes the backup takes every volume to offer; 0 when none is set.
qint64 backupVolumeSize();
// The image editor program as configured, trimmed; empty when none is set.
QString imageEditor();
} // namespace Settings

void LoadSettings();
void InitGlobals();
void InitOrderInfo();
QString ReadCoverText();
// Writes the options; false when the store could not be written.
bool SaveSettings();
