// The options between runs and the start-up state built from them.

#include "core/AppInfo.h"
#include "core/files/ProgramFolder.h"
#include "core/modSettings.h"
#include "core/model/modGlobals.h"
#include "core/schema/modDatabases.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

// Each test sets up a fresh environment, puts raw values or a cover file in place, runs a loading
// function and compares the globals it filled. The environment must exist before anything is
// stored or loaded. Saving is checked from both sides: the raw keys are read with QSettings, then
// the globals are reset and loaded again. The last tests cover the order details and the opening
// of the databases.
class SettingsTest : public QObject
{
    Q_OBJECT

    static void store(const QList<QPair<QString, QString>> &values)
    {
        QSettings s(Settings::kOrganisation, Settings::kApplication);
        s.beginGroup(Settings::kGroup);
        for (const auto &v : values)
            s.setValue(v.first, v.second);
        // Writes the values out before the code under test reads the store.
        s.sync();
    }

private slots:
    void emptyStoreGivesTheDefaults()
    {
        TestEnvironment env(false);
        LoadSettings();
        QCOMPARE(gCdDrive, QStringLiteral("/media/cdrom"));
        // The icons default to the program's folder, while the movie and picture defaults hang off
        // the medium.
        QCOMPARE(gIconPath, ProgramFolder() + QStringLiteral("/ICON/"));
        QCOMPARE(gMoviePath, QStringLiteral("/media/cdrom/MOVIE/"));
        QCOMPARE(gPicturePath, QStringLiteral("/media/cdrom/PICTURE/"));
        QVERIFY(gPrintPatientCover);
        QVERIFY(!gPrintCallLine);
        QVERIFY(gShowTips);
        QCOMPARE(gProvider, QString());
        QCOMPARE(gBaseFontSize, 10.0f);
        QCOMPARE(gSiteNumber, 0);
    }

    // The medium is a mount point taken whole: a trailing separator is dropped, and the
    // media defaults are built from what was read.
    void mediumMountPointBuildsTheMediaDefaults_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("drive");
        QTest::newRow("mount point") << QStringLiteral("/mnt/disc") << QStringLiteral("/mnt/disc");
        QTest::newRow("trailing separator") << QStringLiteral("/mnt/disc/") << QStringLiteral("/mnt/disc");
        // The C++ literal ends in a single backslash, which is dropped just like a trailing slash.
        QTest::newRow("backslash form") << QStringLiteral("/media/cd\\") << QStringLiteral("/media/cd");
    }
    void mediumMountPointBuildsTheMediaDefaults()
    {
        QFETCH(QString, stored);
        QFETCH(QString, drive);
        TestEnvironment env(false);
        store({{QStringLiteral("CDRom Drive"), stored}});
        LoadSettings();
        QCOMPARE(gCdDrive, drive);
        // Since the separator was dropped from the drive, "/mnt/disc/" leads to "/mnt/disc/MOVIE/"
        // and not to a doubled slash.
        QCOMPARE(gMoviePath, drive + QStringLiteral("/MOVIE/"));
        QCOMPARE(gPicturePath, drive + QStringLiteral("/PICTURE/"));
    }

    void truthValuesReadAsWordsAndOtherTextGivesTheDefault_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("cover");
        QTest::newRow("False") << QStringLiteral("False") << false;
        QTest::newRow("false") << QStringLiteral("false") << false;
        QTest::newRow("True") << QStringLiteral("True") << true;
        // The default is true, so unreadable text must not be taken as false; the two False rows
        // show that case does not matter.
        QTest::newRow("garbage") << QStringLiteral("perhaps") << true;
    }
    void truthValuesReadAsWordsAndOtherTextGivesTheDefault()
    {
        QFETCH(QString, stored);
        QFETCH(bool, cover);
        TestEnvironment env(false);
        store({{QStringLiteral("PrintPatientCover"), stored}});
        LoadSettings();
        QCOMPARE(gPrintPatientCover, cover);
    }

    void roundTripWritesTheSevenKeysAndNeverTheMedium()
    {
        TestEnvironment env(false);
        // SiteNumber is stored by the test itself and accounts for the eighth key in the list
        // below, beside the seven of the test's name.
        store({{QStringLiteral("SiteNumber"), QStringLiteral("4711")}});
        LoadSettings();
        QCOMPARE(gSiteNumber, 4711);
        gPicturePath = QStringLiteral("/data/pictures/");
        gPrintPatientCover = false;
        gPrintCallLine = true;
        gShowTips = false;
        gProvider = QStringLiteral("Dr. O'Hara");
        QVERIFY(SaveSettings());
        QSettings s(Settings::kOrganisation, Settings::kApplication);
        s.beginGroup(Settings::kGroup);
        QStringList keys = s.childKeys();
        // Sorted so that the comparison does not depend on the order in which the store lists its
        // keys.
        keys.sort();
        QCOMPARE(keys, (QStringList{"Icon", "Movie", "Picture", "PrintCallCRN", "PrintPatientCover", "Provider",
                                    "ShowTips", "SiteNumber"}));
        // Truth values are stored as the words True and False; the key PrintCallCRN holds
        // gPrintCallLine.
        QCOMPARE(s.value(QStringLiteral("PrintPatientCover")).toString(), QStringLiteral("False"));
        QCOMPARE(s.value(QStringLiteral("PrintCallCRN")).toString(), QStringLiteral("True"));
        QVERIFY(!s.contains(QStringLiteral("CDRom Drive")));
        // Clears the globals so that the values checked next can only come from the store. The
        // three flags were set opposite to their defaults, so falling back to a default would show
        // too.
        ResetGlobals();
        LoadSettings();
        QCOMPARE(gPicturePath, QStringLiteral("/data/pictures/"));
        QCOMPARE(gProvider, QStringLiteral("Dr. O'Hara"));
        QVERIFY(!gPrintPatientCover && gPrintCallLine && !gShowTips);
    }

    void coverTextTakesEveryLineWithCrLf_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("two lines, no final end") << QByteArray("one\ntwo") << QStringLiteral("one\r\ntwo\r\n");
        QTest::newRow("crlf") << QByteArray("one\r\ntwo\r\n") << QStringLiteral("one\r\ntwo\r\n");
        // A lone CR ends a line as well, and the last line gets CR LF even if the file has no
        // final line end.
        QTest::newRow("cr only") << QByteArray("one\rtwo") << QStringLiteral("one\r\ntwo\r\n");
        // The byte E9 is e-acute in Windows-1252 but is not valid UTF-8 on its own, so the text
        // must be decoded as the former.
        QTest::newRow("windows-1252") << QByteArray("caf\xe9") << QStringLiteral("caf\u00e9\r\n");
        // An empty file has no lines, so no CR LF is added.
        QTest::newRow("empty file") << QByteArray() << QString();
    }
    void coverTextTakesEveryLineWithCrLf()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        TestEnvironment env(false);
        QFile f(env.path(QStringLiteral("Cover.Txt"))); // found whatever its case
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        // Closing flushes the bytes to disk before ReadCoverText opens the file itself.
        f.close();
        QCOMPARE(ReadCoverText(), text);
    }

    void orderInfoComesFromTheBuildAndAMissingCoverIsEmpty()
    {
        TestEnvironment env(false);
        InitOrderInfo();
        QCOMPARE(gOrderInfo.OrderPhone, AppInfo::orderPhone());
        QCOMPARE(gOrderInfo.OrderFax, AppInfo::orderFax());
        QVERIFY(gOrderInfo.OrderPhone.contains(QLatin1Char('-')));
        QCOMPARE(gOrderInfo.CoverText, QString());
    }

    void initGlobalsOpensTheDatabasesAndSetsTheZoom()
    {
        TestEnvironment env;
        // The environment starts with open databases; closing them first means the handles checked
        // below were set by InitGlobals.
        CloseDatabases();
        InitGlobals();
        QVERIFY(gMainDb && gLibraryDb && gPicklistDb && gLibraryRs);
        QCOMPARE(gZoom, 1.0f);
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
