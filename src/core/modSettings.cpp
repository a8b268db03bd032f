#include "core/modSettings.h"

#include "core/AppError.h"
#include "core/AppInfo.h"
#include "core/files/FileResolver.h"
#include "core/files/ProgramFolder.h"
#include "core/files/TextFile.h"
#include "core/model/modClinic.h"
#include "core/schema/modDatabases.h"
#include "core/model/modGlobals.h"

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
    return defaultValue;
}

QString fromTruth(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace Settings

namespace {

QString folderSetting(QSettings &s, const char *key, const QString &defaultValue)
{
    const QVariant v = s.value(QLatin1String(key));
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
        throw AppError(ErrorNumber::FileNotFound, QStringLiteral("The settings file '%1' cannot be read.").arg(s.fileName()));
    s.beginGroup(Settings::kGroup);
    // The medium's mount point, taken whole.
    QString cd = s.value(QStringLiteral("CDRom Drive"), Settings::kDefaultCdDrive).toString();
    while (cd.size() > 1 && (cd.endsWith(QLatin1Char('/')) || cd.endsWith(QLatin1Char('\\'))))
        cd.chop(1);
    gCdDrive = cd;
    gIconPath = folderSetting(s, "Icon", ProgramFolder() + QStringLiteral("/ICON/"));
    gMoviePath = folderSetting(s, "Movie", gCdDrive + QStringLiteral("/MOVIE/"));
    gPicturePath = folderSetting(s, "Picture", gCdDrive + QStringLiteral("/PICTURE/"));
    gPrintPatientCover = Settings::toTruth(s.value(QStringLiteral("PrintPatientCover")), true);
    gPrintCallLine = Settings::toTruth(s.value(QStringLiteral("PrintCallCRN")), false);
    gShowTips = Settings::toTruth(s.value(QStringLiteral("ShowTips")), true);
    gBaseFontSize = 10.0f;
    gProvider = s.value(QStringLiteral("Provider"), QString()).toString();
    bool ok = false;
    const int site = s.value(QStringLiteral("SiteNumber"), 0).toInt(&ok);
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
    s.setValue(QStringLiteral("Movie"), gMoviePath);
    s.setValue(QStringLiteral("Icon"), gIconPath);
    s.setValue(QStringLiteral("Picture"), gPicturePath);
    s.setValue(QStringLiteral("PrintPatientCover"), Settings::fromTruth(gPrintPatientCover));
    s.setValue(QStringLiteral("PrintCallCRN"), Settings::fromTruth(gPrintCallLine));
    s.setValue(QStringLiteral("ShowTips"), Settings::fromTruth(gShowTips));
    s.setValue(QStringLiteral("Provider"), gProvider);
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError;
}
