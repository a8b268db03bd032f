/*
 * Carries the user's options from the settings store into the globals and back, and fills the
 * start-up state that does not come from the store. LoadSettings settles the drive's mount point
 * first, because the default movie and picture folders are built on it. SaveSettings writes back
 * seven of the values; the drive, the site number, the backup options and the image editor are
 * only read here. The backup and editor options bypass the globals and are fetched anew at each
 * call.
 */
#include "core/modSettings.h"

#include "core/AppError.h"
#include "core/AppInfo.h"
#include "core/files/FileResolver.h"
#include "core/files/ProgramFolder.h"
#include "core/files/TextFile.h"
#include "core/model/modClinic.h"
#include "core/model/modGlobals.h"
#include "core/schema/modDatabases.h"

#include <QFileInfo>
#include <QSettings>

namespace Settings {

bool toTruth(const QVariant &stored, bool defaultValue)
{
    if (!stored.isValid())
        return defaultValue;
    const QString s = stored.toString().trimmed();
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Other texts end here as well: a stored "1" with a default of false reads as false.
    return defaultValue;
}

QString fromTruth(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

namespace {
// With no default given, a missing key comes back as an invalid QVariant, which reads as empty
// text and fails number conversion.
QVariant option(const QString &key, const QVariant &defaultValue = QVariant())
{
    QSettings s(kOrganisation, kApplication);
    s.beginGroup(kGroup);
    return s.value(key, defaultValue);
}
} // namespace

QString backupFolder()
{
    QString folder = option(kBackupFolder, QStringLiteral("/media/floppy")).toString();
    // The size test keeps a lone "/" from being cut to nothing.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

qint64 backupVolumeSize()
{
    bool ok = false;
    // A missing or unreadable number leaves ok false, and so gives 0 just as a negative one does.
    const qint64 fixed = option(kBackupVolumeSize).toLongLong(&ok);
    return ok && fixed > 0 ? fixed : 0;
}

QString imageEditor()
{
    return option(kImageEditor).toString().trimmed();
}

} // namespace Settings

namespace {

// The default is returned untouched, so callers must pass it with its trailing slash; only a
// stored path is converted and given one.
QString folderSetting(QSettings &s, const QString &key, const QString &defaultValue)
{
    const QVariant v = s.value(key);
    if (!v.isValid())
        return defaultValue;
    return WithTrailingSlash(FromWindowsPath(v.toString()));
}

} // namespace

void LoadSettings()
{
    QSettings s(Settings::kOrganisation, Settings::kApplication);
    // A store that cannot be read must not be overwritten with defaults at the end.
    if (s.status() != QSettings::NoError)
        throw AppError(ErrorNumber::FileNotFound,
                       QStringLiteral("The settings file '%1' cannot be read.").arg(s.fileName()));
    s.beginGroup(Settings::kGroup);
    // The medium's mount point, taken whole.
    QString cd = s.value(Settings::kCdRomDrive, Settings::kDefaultCdDrive).toString();
    while (cd.size() > 1 && (cd.endsWith(QLatin1Char('/')) || cd.endsWith(QLatin1Char('\\'))))
        cd.chop(1);
    gCdDrive = cd;
    gIconPath = folderSetting(s, Settings::kIcon, ProgramFolder() + QStringLiteral("/ICON/"));
    gMoviePath = folderSetting(s, Settings::kMovie, gCdDrive + QStringLiteral("/MOVIE/"));
    gPicturePath = folderSetting(s, Settings::kPicture, gCdDrive + QStringLiteral("/PICTURE/"));
    gPrintPatientCover = Settings::toTruth(s.value(Settings::kPrintPatientCover), true);
    gPrintCallLine = Settings::toTruth(s.value(Settings::kPrintCallLine), false);
    gShowTips = Settings::toTruth(s.value(Settings::kShowTips), true);
    // The base font size has no key; it starts at this value on each load.
    gBaseFontSize = 10.0f;
    gProvider = s.value(Settings::kProvider, QString()).toString();
    bool ok = false;
    const int site = s.value(Settings::kSiteNumber, 0).toInt(&ok);
    gSiteNumber = ok ? site : 0;
}

void InitGlobals()
{
    OpenDatabases();
    InitOrderInfo();
    LoadClinicInfo();
    gZoom = 1.0f;
}

void InitOrderInfo()
{
    gOrderInfo.OrderFax = AppInfo::orderFax();
    gOrderInfo.OrderPhone = AppInfo::orderPhone();
    gOrderInfo.CoverText = ReadCoverText();
}

// A missing file gives an empty text. Each line ends in CR LF, the last one too: lines A and B
// become "A\r\nB\r\n".
QString ReadCoverText()
{
    const QString folder = ProgramFolder();
    if (!FileResolver::exists(folder, QStringLiteral("cover.txt")))
        return {};
    QString text;
    for (const QString &line : ReadTextLines(FileResolver::resolve(folder, QStringLiteral("cover.txt"))))
        text += line + QStringLiteral("\r\n");
    return text;
}

bool SaveSettings()
{
    QSettings s(Settings::kOrganisation, Settings::kApplication);
    s.beginGroup(Settings::kGroup);
    s.setValue(Settings::kMovie, gMoviePath);
    s.setValue(Settings::kIcon, gIconPath);
    s.setValue(Settings::kPicture, gPicturePath);
    s.setValue(Settings::kPrintPatientCover, Settings::fromTruth(gPrintPatientCover));
    s.setValue(Settings::kPrintCallLine, Settings::fromTruth(gPrintCallLine));
    s.setValue(Settings::kShowTips, Settings::fromTruth(gShowTips));
    s.setValue(Settings::kProvider, gProvider);
    s.endGroup();
    // The write has to happen before the status is asked for, or a failure would not show in the
    // result.
    s.sync();
    return s.status() == QSettings::NoError;
}
