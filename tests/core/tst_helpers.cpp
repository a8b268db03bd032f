// The shared helpers: value conversions, captions, the comma list, placement, file
// names, sealing, registry reads and the error and busy guards.

#include "core/AppError.h"
#include "core/BusyGuard.h"
#include "core/ErrorGuard.h"
#include "core/files/FileResolver.h"
#include "core/files/ProgramFolder.h"
#include "core/modHelpers.h"
#include "core/model/modGlobals.h"
#include "core/services/Dialogs.h"
#include "platform/KeyFileSealer.h"
#include "platform/RegistryFile.h"
#include "support/ScopedTimeZone.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

// Checks the shared helpers by calling them directly and comparing results, mostly through tables:
// a slot ending in _data fills rows of input and expected output, and the slot of the same name
// runs once for each row. Several tests work through process-wide state, such as the default
// locale, the time zone, gProgram, gLines and the registry path, so they set that state up first,
// and scope objects put some of it back. The guard tests at the end depend on the event loop,
// because deferred actions run from there once the last guard is gone. The metatype declaration
// lets db::Value travel through the QVariant storage of those tables.
Q_DECLARE_METATYPE(db::Value)

namespace {

// The locale's date forms for one test; the tests' own locale comes back afterwards.
struct LocaleScope
{
    explicit LocaleScope(const QString &name) { QLocale::setDefault(QLocale(name)); }
    ~LocaleScope() { QLocale::setDefault(m_before); }
    // Initialised before the constructor body runs, and a default-constructed QLocale is a copy of
    // the current default. It therefore holds the locale from before the switch; setting the new
    // locale in an initialiser placed ahead of it would lose that.
    QLocale m_before;
};

} // namespace

// QtTest finds the private slots through the meta-object and runs them in declaration order, so a
// new test only has to be declared here. A data slot must keep the exact name of its test plus
// _data, or the test runs without rows and its QFETCH fails.
class HelpersTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test. The expected texts with month first and AM or
    // PM rely on it, whatever locale the machine has.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void nullToInt_data()
    {
        QTest::addColumn<db::Value>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing") << db::Value() << 0;
        QTest::newRow("number") << db::Value(3) << 3;
        QTest::newRow("digit text") << db::Value(QStringLiteral("3")) << 3;
        // Halves go to the even neighbour: 3.5 lies between 3 and 4 and gives 4, while 2.5 in the
        // next row gives 2. Ordinary rounding away from zero would give 3 there.
        QTest::newRow("half rounds to even, up") << db::Value(QStringLiteral("3.5")) << 4;
        QTest::newRow("half rounds to even, down") << db::Value(QStringLiteral("2.5")) << 2;
        // Leading blanks are skipped and reading stops at the first character that can't belong to
        // the number, so " 12x" is 12. Text with no number at its start gives 0 rather than an
        // error.
        QTest::newRow("number at the start") << db::Value(QStringLiteral(" 12x")) << 12;
        QTest::newRow("negative") << db::Value(QStringLiteral("-7")) << -7;
        QTest::newRow("no number") << db::Value(QStringLiteral("abc")) << 0;
    }
    void nullToInt()
    {
        QFETCH(db::Value, value);
        QFETCH(int, expected);
        QCOMPARE(int(NullToInt(value)), expected);
    }

    void nullToIntBeyondSixteenBitsIsAnError()
    {
        // The result has to fit a signed 16-bit integer, -32768 to 32767. 40000 is well above that
        // and -32769 is one below it; both must throw instead of wrapping round, for numbers and
        // for text alike.
        QVERIFY_THROWS_EXCEPTION(AppError, NullToInt(db::Value(40000)));
        QVERIFY_THROWS_EXCEPTION(AppError, NullToInt(db::Value(QStringLiteral("-32769"))));
    }

    // Dates are wall-clock: the stored "no date" is no date whatever the machine's zone
    // (a clinic is rarely on UTC), and so is what a box left empty gives.
    void noDateIsKnownInEveryTimeZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArrayLiteral("UTC");
        // The zones on either side of UTC catch conversions in either direction. Midnight of 1
        // January 1990 in Auckland is 11:00 on 31 December 1989 in UTC, so a helper that went
        // through UTC would see another day.
        QTest::newRow("behind UTC") << QByteArrayLiteral("America/New_York");
        QTest::newRow("ahead of UTC") << QByteArrayLiteral("Pacific/Auckland");
    }

    void noDateIsKnownInEveryTimeZone()
    {
        QFETCH(QByteArray, zone);
        const ScopedTimeZone inZone(zone);
        const QDateTime stored = NullToDate(db::Value(QStringLiteral("1990-01-01 00:00:00")));
        QVERIFY(IsNoDate(stored));
        QVERIFY(IsNoDate(NullToDate(db::Value())));
        // An empty text counts the same as a missing value; both become the 1 January 1990 marker.
        QVERIFY(IsNoDate(NullToDate(db::Value(QString()))));
        QVERIFY(IsNoDate(DefaultDate()));
        QCOMPARE(DateBoxText(stored), QString());
        // Only a day separates this value from the marker, so it shows that early dates in general
        // aren't swallowed as "no date".
        QVERIFY(!IsNoDate(NullToDate(db::Value(QStringLiteral("1990-01-02 00:00:00")))));
        // What is stored now reads back as the same date and time.
        const QDateTime now = NowToTheSecond();
        QCOMPARE(NullToDate(db::Value(now)), now);
    }

    void nullToDateAndStr()
    {
        const QDateTime when(QDate(2026, 5, 6), QTime(7, 8, 9));
        QCOMPARE(NullToDate(db::Value()), QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
        // Text that can't be read falls back to the marker without an error, so a caller of
        // NullToDate can't tell a bad date from an empty one. ReadCardExpiry keeps the two apart.
        QCOMPARE(NullToDate(db::Value(QStringLiteral("not a date"))), QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
        QCOMPARE(NullToDate(db::Value(when)), when);
        QCOMPARE(NullToDate(db::Value(QStringLiteral("2026-05-06 07:08:09"))), when);
        QCOMPARE(NullToStr(db::Value()), QString());
        QCOMPARE(NullToStr(db::Value(42)), QStringLiteral("42"));
        // Booleans become the capitalised word, not Qt's own lower-case "true".
        QCOMPARE(NullToStr(db::Value(true)), QStringLiteral("True"));
        QCOMPARE(NullToStr(db::Value(when)), QStringLiteral("5/6/2026 7:08:09 AM"));
        // A time of exactly midnight is left out of the text, so a date without a time shows as
        // the date alone.
        QCOMPARE(GeneralDate(QDateTime(QDate(2026, 5, 6), QTime(0, 0))), QStringLiteral("5/6/2026"));
        // The 16-bit type on the right matches what the helper returns; QCOMPARE wants both sides
        // alike.
        QCOMPARE(MinInt(3, -2), qint16(-2));
        QCOMPARE(MaxInt(3, -2), qint16(3));
    }

    // Dates typed into the windows keep their century, and a shown date reads back.
    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime none(QDate(1990, 1, 1), QTime(0, 0));
        QTest::newRow("four-digit year") << "5/6/2026" << QDateTime(QDate(2026, 5, 6), QTime(0, 0));
        QTest::newRow("two digits, this century") << "5/6/26" << QDateTime(QDate(2026, 5, 6), QTime(0, 0));
        // Two-digit years fall in the window 1950 to 2049: 49 becomes 2049, and 50 in the next row
        // becomes 1950.
        QTest::newRow("two digits, window's last year") << "12/31/49" << QDateTime(QDate(2049, 12, 31), QTime(0, 0));
        QTest::newRow("two digits, window's first year") << "1/1/50" << QDateTime(QDate(1950, 1, 1), QTime(0, 0));
        // This date exists only if 00 is taken as 2000, since 1900 was not a leap year. A reader
        // that tries the 1900s first would reject it.
        QTest::newRow("leap day of 2000") << "2/29/00" << QDateTime(QDate(2000, 2, 29), QTime(0, 0));
        QTest::newRow("a general date with its time")
            << "6/1/2024 2:30:00 PM" << QDateTime(QDate(2024, 6, 1), QTime(14, 30));
        QTest::newRow("a typed time without seconds")
            << "6/1/2024 14:30" << QDateTime(QDate(2024, 6, 1), QTime(14, 30));
        // Neither order of day and month makes 31 a month, so no reading is left and the marker
        // comes back.
        QTest::newRow("not a date") << "31/31/99" << none;
        QTest::newRow("empty") << "" << none;
    }
    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QDateTime, expected);
        QCOMPARE(NullToDate(db::Value(typed)), expected);
        // Rows that expect no date end here, because the last check below demands a real date. The
        // others go on to be shown as text and read again.
        if (typed.isEmpty() || expected == DefaultDate())
            return;
        QCOMPARE(NullToDate(db::Value(DateBoxText(expected))), expected);
        QVERIFY(!IsNoDate(expected));
    }

    // Every date a date box shows reads back as itself, in each locale's short form,
    // with and without its time of day ("C" is what the tests' C.UTF-8 gives).
    void shownDatesReadBack_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("dateOnly");
        QTest::addColumn<QString>("withTime");
        QTest::newRow("C") << "C"
                           << "28 Dec 2028"
                           << "28 Dec 2028 14:30:05";
        QTest::newRow("en_GB") << "en_GB"
                               << "28/12/2028"
                               << "28/12/2028 14:30:05";
        QTest::newRow("en_US") << "en_US"
                               << "12/28/2028"
                               << "12/28/2028 2:30:05 PM";
        QTest::newRow("de_DE") << "de_DE"
                               << "28.12.2028"
                               << "28.12.2028 14:30:05";
        // An empty withTime skips only the comparison of the text with its time; the loop in the
        // test still reads that text back.
        QTest::newRow("ko_KR, year first") << "ko_KR"
                                           << "2028. 12. 28."
                                           << "";
    }
    void shownDatesReadBack()
    {
        QFETCH(QString, locale);
        QFETCH(QString, dateOnly);
        QFETCH(QString, withTime);
        const LocaleScope scope(locale);
        const QDateTime midnight(QDate(2028, 12, 28), QTime(0, 0), Qt::UTC);
        const QDateTime afternoon(QDate(2028, 12, 28), QTime(14, 30, 5), Qt::UTC);
        QCOMPARE(DateBoxText(midnight), dateOnly);
        if (!withTime.isEmpty())
            QCOMPARE(DateBoxText(afternoon), withTime);
        // The added value combines a leap day, a year ending in 00 and the last second of a day,
        // so a lost century, day or second shows up as a mismatch.
        for (const QDateTime &dt : {midnight, afternoon, QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59), Qt::UTC)}) {
            const QString shown = DateBoxText(dt);
            QCOMPARE(ReadDateText(shown), std::optional<QDateTime>(dt));
            QCOMPARE(NullToDate(db::Value(shown)), dt);
            // The card reader keeps the time of day when it is given a full date. It moves to the
            // end of the month only for a month and year.
            QCOMPARE(ReadCardExpiry(shown), std::optional<QDateTime>(dt));
        }
    }

    // What people type into a card's date box, read in the locale's own order first.
    void typedCardDates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected"); // invalid: no date
        const QDate endOf2028(2028, 12, 31);
        // A month with a year means the last day of that month, so "12/28" is 31 December 2028 and
        // not 28 December of some year.
        QTest::newRow("month and two-digit year") << "en_US"
                                                  << "12/28" << endOf2028;
        QTest::newRow("month and four-digit year") << "de_DE"
                                                   << "12/2028" << endOf2028;
        // The length of the month comes from the resolved year: 00 is 2000, a leap year, so the
        // day is 29.
        QTest::newRow("month and year, leap February") << "C"
                                                       << "2/00" << QDate(2000, 2, 29);
        QTest::newRow("month and year, window's first") << "en_GB"
                                                        << " 1/50 " << QDate(1950, 1, 31);
        // The German short form uses dots and puts the day first, yet the month-first form with
        // slashes is still accepted there. It comes after the locale's own order.
        QTest::newRow("month first, in any locale") << "de_DE"
                                                    << "12/31/2028" << endOf2028;
        QTest::newRow("ISO") << "en_GB"
                             << "2028-12-31" << endOf2028;
        // Both orders give a valid date here, so this row fixes the precedence: British order
        // reads 1 February, where month first would give 2 January.
        QTest::newRow("locale's order first") << "en_GB"
                                              << "1/2/2028" << QDate(2028, 2, 1);
        QTest::newRow("short form, two-digit year") << "de_DE"
                                                    << "31.12.28" << endOf2028;
        QTest::newRow("short form, one-digit day") << "de_DE"
                                                   << "1.2.49" << QDate(2049, 2, 1);
        QTest::newRow("month name, two-digit year") << "C"
                                                    << "31 Dec 28" << endOf2028;
        // Blank input is a successful read that yields the marker date. The rows below, with an
        // invalid QDate, expect no value at all, which lets a caller accept an empty box and still
        // refuse bad text.
        QTest::newRow("empty is no date") << "en_US"
                                          << "  " << QDate(1990, 1, 1);
        QTest::newRow("month 13") << "en_US"
                                  << "13/28" << QDate();
        QTest::newRow("day 31 of month 31") << "en_GB"
                                            << "31/31/99" << QDate();
        // The whole text has to be used up. Unlike NullToInt, which ignores what follows the
        // number, the card reader refuses a date with words after it.
        QTest::newRow("words after the date") << "C"
                                              << "28 Dec 2028 soon" << QDate();
        QTest::newRow("a time alone") << "en_US"
                                      << "2:30 PM" << QDate();
        QTest::newRow("no date at all") << "en_US"
                                        << "next year" << QDate();
    }
    void typedCardDates()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        const LocaleScope scope(locale);
        const std::optional<QDateTime> read = ReadCardExpiry(typed);
        // An invalid date in the table stands for an empty optional, so this checks acceptance and
        // refusal before the date itself is looked at.
        QCOMPARE(read.has_value(), expected.isValid());
        if (read)
            QCOMPARE(read->date(), expected);
    }

    void captions_data()
    {
        QTest::addColumn<int>("hold");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("summary");
        QTest::newRow("with hold") << 5 << QStringLiteral("Heel Slide\n10r/5s/2x")
                                   << QStringLiteral("Heel slide lying on back, 10 reps, 5 sec hold, 2 set");
        // A hold of 0 drops its part together with the separator: "10r/5s/2x" becomes "10r/2x",
        // with no "0s" left in between.
        QTest::newRow("no hold") << 0 << QStringLiteral("Heel Slide\n10r/2x")
                                 << QStringLiteral("Heel slide lying on back, 10 reps, 2 set");
    }
    void captions()
    {
        QFETCH(int, hold);
        QFETCH(QString, tile);
        QFETCH(QString, summary);
        // The captions are built from the global program record, so the test fills the entry there
        // instead of passing it in. Each row writes all the fields it depends on.
        ExerciseRecord &e = gProgram.Exercises[19];
        e.AbbrevDesc = QStringLiteral("Heel Slide");
        e.Desc = QStringLiteral("Heel slide lying on back");
        e.Reps = 10;
        e.Hold = qint16(hold);
        e.Sets = 2;
        QCOMPARE(ExerciseTileCaption(19), tile);
        QCOMPARE(ExerciseSummaryText(19), summary);
        // Index 19 is accepted above, while 20 and -1 must throw before the array is touched.
        QVERIFY_THROWS_EXCEPTION(AppError, ExerciseTileCaption(20));
        QVERIFY_THROWS_EXCEPTION(AppError, ExerciseSummaryText(-1));
    }

    void parseCommaList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // Each piece is trimmed and empty pieces are dropped, so the doubled comma adds no blank
        // line and the result has three entries.
        QTest::newRow("example") << QStringLiteral("Knee, Hip,,Ankle ") << QStringList{"Knee", "Hip", "Ankle"};
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("commas and blanks") << QStringLiteral(" , ,") << QStringList{};
        QTest::newRow("one word") << QStringLiteral("Shoulder") << QStringList{"Shoulder"};
        // Trimming removes spaces but not tabs, so an ordinary QString::trimmed in the helper
        // would break this row.
        QTest::newRow("only blanks are trimmed") << QStringLiteral("\tKnee") << QStringList{"\tKnee"};
    }
    void parseCommaList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        // The leftover entry and count prove that parsing replaces the previous list rather than
        // adding to it, even when the new text is empty. The list and its count must change
        // together.
        gLines = QStringList{QStringLiteral("stale")};
        gNumLines = 1;
        ParseCommaList(text);
        QCOMPARE(gLines, lines);
        QCOMPARE(int(gNumLines), int(lines.size()));
    }

    void centeredPosition_data()
    {
        QTest::addColumn<bool>("child");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("container");
        QTest::addColumn<QPoint>("pos");
        // Horizontally (9600 - 6000) / 2 = 1800. A child sits at the top of its container, so y is
        // 0 and not the 1500 that centring would give.
        QTest::newRow("child") << true << QSize(6000, 3000) << QSize(9600, 6000) << QPoint(1800, 0);
        // The difference is 3601, and its half, 1800.5, drops the fraction.
        QTest::newRow("odd difference") << true << QSize(6000, 3000) << QSize(9601, 6000) << QPoint(1800, 0);
        // The result isn't held at 0: (6000 - 9000) / 2 = -1500, so a wider child sticks out
        // equally on both sides.
        QTest::newRow("wider than the main window") << true << QSize(9000, 100) << QSize(6000, 100) << QPoint(-1500, 0);
        // A top-level window is centred both ways: (12000 - 4000) / 2 = 4000 and (9000 - 2000) / 2
        // = 3500.
        QTest::newRow("top level") << false << QSize(4000, 2000) << QSize(12000, 9000) << QPoint(4000, 3500);
    }
    void centeredPosition()
    {
        QFETCH(bool, child);
        QFETCH(QSize, window);
        QFETCH(QSize, container);
        QFETCH(QPoint, pos);
        QCOMPARE(CenteredPosition(child, window, container), pos);
    }

    void limitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("five lines untouched") << QStringLiteral("1\n2\n3\n4\n5") << QString();
        // The newline after the fifth line already opens a sixth, so the cut takes that newline
        // away as well.
        QTest::newRow("sixth line typed") << QStringLiteral("1\n2\n3\n4\n5\n") << QStringLiteral("1\n2\n3\n4\n5");
        // A CR LF pair counts as one line break, and the pairs between the kept lines stay as they
        // were.
        QTest::newRow("seven pasted, crlf")
            << QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7") << QStringLiteral("1\r\n2\r\n3\r\n4\r\n5");
    }
    void limitLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        const auto cut = LimitLines(text);
        // LimitLines returns a value only when it had to cut. An empty expectation in the table
        // therefore means the text was left alone.
        QCOMPARE(cut.value_or(QString()), kept);
    }

    void mediaFileNames()
    {
        TestEnvironment env(false);
        gPicturePath = QStringLiteral("/pictures/");
        gIconPath = QStringLiteral("/icons/");
        QCOMPARE(PictureFileName(385, 1), QStringLiteral("/pictures/385_1.JPG"));
        QCOMPARE(IconFileName(7), QStringLiteral("/icons/7.JPG"));
        QFile f(env.path(QStringLiteral("Cover.Txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The lookup ignores case and returns the name as it is spelled on disk, which matters on
        // file systems that tell case apart. The next check shows that a name with no match is
        // kept as given.
        QCOMPARE(AppPathAndFName(QStringLiteral("cover.txt")), env.path(QStringLiteral("Cover.Txt")));
        QCOMPARE(AppPathAndFName(QStringLiteral("~TEMP.MDB")), env.path(QStringLiteral("~TEMP.MDB")));
        QVERIFY(FileResolver::exists(env.programDir(), QStringLiteral("COVER.TXT")));
        // A media name must be a plain file name. Parent steps, subfolders, drive paths and URLs
        // give an empty path, even where the target exists, as with the first entry if it were
        // reduced to its last part.
        for (const char *bad : {"../Cover.Txt", "sub/x.jpg", "C:\\x.jpg", "file://x", ".."})
            QVERIFY2(FileResolver::mediaFile(env.programDir(), QString::fromLatin1(bad)).isEmpty(), bad);
        QCOMPARE(FileResolver::mediaFile(env.programDir(), QStringLiteral("cover.txt")),
                 env.path(QStringLiteral("Cover.Txt")));
        // The drive letter is dropped and the backslashes turn into slashes, leaving an absolute
        // path.
        QCOMPARE(FromWindowsPath(QStringLiteral("D:\\PICTURE\\")), QStringLiteral("/PICTURE/"));
        QCOMPARE(WithTrailingSlash(QStringLiteral("/a//")), QStringLiteral("/a/"));
    }

    void cardNumbersAreSealedAtRest()
    {
        TestEnvironment env(false);
        const QString sealed = CardSeal::seal(QStringLiteral("4111111111111111"));
        QVERIFY(CardSeal::isSealed(sealed));
        QVERIFY(!sealed.contains(QLatin1String("1111")));
        QCOMPARE(CardSeal::unseal(sealed).value(), QStringLiteral("4111111111111111"));
        // An empty number stays empty in both directions, so a record without a card doesn't gain
        // a sealed value.
        QCOMPARE(CardSeal::seal(QString()), QString());
        QCOMPARE(CardSeal::unseal(QString()).value(), QString());
        // A typed number that happens to begin with the marker is sealed like any other.
        const QString typed = CardSeal::kMarker + QStringLiteral("4111");
        const QString sealedTyped = CardSeal::seal(typed);
        QVERIFY(sealedTyped != typed);
        QCOMPARE(CardSeal::unseal(sealedTyped).value(), typed);
        // Sixteen digits give twelve stars and the last four digits, so the length is kept.
        QCOMPARE(CardSeal::masked(QStringLiteral("4111111111111111")), QStringLiteral("************1111"));
        QCOMPARE(QFile(CardSeal::keyFilePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QVERIFY(!CardSeal::keyFilePath().startsWith(env.programDir()));
        // This has to come last, as the checks above need the key. Without it, unsealing reports
        // an empty optional rather than a wrong number.
        QFile::remove(CardSeal::keyFilePath());
        QVERIFY(!CardSeal::unseal(sealed).has_value());
    }

    // A key whose writing fails part way (here the disk takes only a few bytes of it) is
    // never left under the key file's name, where it would refuse every card number for
    // good: the next seal makes a whole key.
    void aKeyThatCannotBeWrittenWholeLeavesNoKeyBehind()
    {
        TestEnvironment env(false);
        const QDir keyFolder = QFileInfo(CardSeal::keyFilePath()).absoluteDir();
        // The wildcard also matches a temporary file named after the key with something added, so
        // leftovers of a failed write are found too.
        const QStringList keyFiles{QStringLiteral("card.key*")};
        {
            // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With
            // the signal ignored the write merely fails, and the key-writing code meets an
            // ordinary error after 10 bytes.
            struct FileSizeLimit
            {
                rlimit old{};
                explicit FileSizeLimit(rlim_t bytes)
                {
                    ::signal(SIGXFSZ, SIG_IGN);
                    ::getrlimit(RLIMIT_FSIZE, &old);
                    rlimit small = old;
                    // Only the soft limit goes down. The hard limit stays, so the destructor can
                    // raise the soft one again without special rights.
                    small.rlim_cur = bytes;
                    ::setrlimit(RLIMIT_FSIZE, &small);
                }
                ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old); }
            } limit(10);
            // No key exists in this fresh environment, so sealing must first write one and hits
            // the limit. The limit is lifted when the block ends, before the second attempt; it
            // would otherwise fail in the same way.
            QVERIFY_THROWS_EXCEPTION(AppError, CardSeal::seal(QStringLiteral("4111111111111111")));
        }
        QCOMPARE(keyFolder.entryList(keyFiles, QDir::Files | QDir::Hidden), QStringList());
        const QString sealed = CardSeal::seal(QStringLiteral("4111111111111111"));
        QCOMPARE(CardSeal::unseal(sealed).value(), QStringLiteral("4111111111111111"));
        QCOMPARE(keyFolder.entryList(keyFiles, QDir::Files | QDir::Hidden), QStringList{QStringLiteral("card.key")});
        // Masking out the owner's read and write bits must leave nothing: no group or other
        // access, and no execute bit.
        QCOMPARE(QFile(CardSeal::keyFilePath()).permissions()
                     & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
    }

    void registryFileReads()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("registry.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The sections use slashes and carry no root key name, while callers pass backslashes.
        // Reading works with the root given or left empty, and quotes round a value are removed.
        f.write("[SOFTWARE/Microsoft/Shared Tools/MSINFO]\nPATH=/usr/bin/sysinfo\n"
                "[SOFTWARE/Microsoft/Shared Tools Location]\nMSINFO=\"/opt/tools\"\n");
        f.close();
        RegistryFile::setPath(ini);
        QString v = QStringLiteral("stale");
        QVERIFY(RegistryFile::read(QStringLiteral("HKEY_LOCAL_MACHINE"),
                                   QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"),
                                   v));
        QCOMPARE(v, QStringLiteral("/usr/bin/sysinfo"));
        QVERIFY(RegistryFile::read({}, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                                   QStringLiteral("MSINFO"), v));
        QCOMPARE(v, QStringLiteral("/opt/tools"));
        // A failed read also clears the output: v still held "/opt/tools" from the read before.
        // Callers can't rely on a default they put there beforehand.
        QVERIFY(!RegistryFile::read({}, QStringLiteral("SOFTWARE\\Nothing"), QStringLiteral("PATH"), v));
        QCOMPARE(v, QString());
        // The path is global and the temporary folder is deleted on return, so it is reset before
        // later tests run.
        RegistryFile::setPath({});
    }

    void errorGuardShowsOneBoxTitledAfterTheOperation()
    {
        // Has to exist before the guarded calls, since it records the boxes that they ask for;
        // there is no GUI here to show one.
        ScriptedDialogs dialogs;
        // The guard catches the exception, shows it and returns false, so the caller learns of the
        // failure without a throw. Work that finishes returns true and adds no box, hence the
        // single message below.
        QVERIFY(!guarded(QStringLiteral("cmdOK_Click"),
                         [] { throw AppError(3021, QStringLiteral("No current record.")); }));
        QVERIFY(guarded(QStringLiteral("cmdOK_Click"), [] {}));
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Error: 3021 No current record.")});
        QCOMPARE(dialogs.asked().first().request.title, QStringLiteral("Error in cmdOK_Click"));
    }

    void busyGuardDefersCloseUntilTheWorkEnds()
    {
        int closes = 0;
        {
            BusyGuard outer;
            {
                BusyGuard inner;
                BusyGuard::runWhenIdle(1, [&] { ++closes; });
                BusyGuard::runWhenIdle(1, [&] { ++closes; }); // the same close, not twice
            }
            // Guards nest: the end of the inner one doesn't release the work while the outer one
            // is alive.
            QVERIFY(BusyGuard::isBusy());
            QCOMPARE(closes, 0);
        }
        QVERIFY(!BusyGuard::isBusy());
        // Taken up from the event loop, not from the guard's destructor.
        QCOMPARE(closes, 0);
        QTRY_COMPARE(closes, 1);
        // With nothing busy, the action runs inside the call itself, so the count is 2 without any
        // turn of the event loop. It also shows that key 1 can be used again once its earlier
        // action has run.
        BusyGuard::runWhenIdle(1, [&] { ++closes; });
        QCOMPARE(closes, 2);
    }

    void deferredActionThatFailsIsReportedAndTheNextStillRuns()
    {
        ScriptedDialogs dialogs;
        bool secondRan = false;
        {
            BusyGuard busy;
            // The two actions have different keys, so both are kept. The first throws while it is
            // run from the event loop; the error must end up in a dialog and not stop the second.
            BusyGuard::runWhenIdle(1, [] { throw AppError(3021, QStringLiteral("No current record.")); });
            BusyGuard::runWhenIdle(2, [&] { secondRan = true; });
        }
        QTRY_VERIFY(secondRan);
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Error: 3021 No current record.")});
        // Work that starts again before the loop takes them up keeps them waiting.
        int runs = 0;
        {
            BusyGuard first;
            BusyGuard::runWhenIdle(1, [&] { ++runs; });
        }
        {
            // This guard starts after the first has ended but before the event loop has run. When
            // the queued action's turn comes it finds work in progress and stays queued, then runs
            // once after this block.
            BusyGuard again;
            QCoreApplication::processEvents();
            QCOMPARE(runs, 0);
        }
        QTRY_COMPARE(runs, 1);
    }

    // A window waiting for the user defers a close like work does, but a session end
    // closes it at once, and every window that comes up until the close has run.
    void sessionEndClosesWindowsThatWaitForTheUser()
    {
        QStringList events;
        {
            const UserWait tip([&] { events << QStringLiteral("tip closed"); });
            QVERIFY(BusyGuard::isBusy());
            BusyGuard::runWhenIdle(1, [&] { events << QStringLiteral("shut down"); });
            // Calls the tip's close function before returning, as the next check finds the event
            // without running the loop. The shut-down still waits, because the tip object is alive
            // until the block ends.
            UserWait::endSession();
            QCOMPARE(events, QStringList{QStringLiteral("tip closed")});
        }
        {
            // A notice after the tip closes as soon as its loop runs, before the shut-down.
            const UserWait notice([&] { events << QStringLiteral("notice closed"); });
            // The constructor doesn't call the close function itself, so a window is never closed
            // before its own loop has started. The count rises only when QTRY_COMPARE runs events.
            QCOMPARE(events.size(), 1);
            QTRY_COMPARE(events.size(), 2);
            QCOMPARE(events.last(), QStringLiteral("notice closed"));
        }
        QTRY_COMPARE(events.last(), QStringLiteral("shut down"));
        // The shut-down asks as the close box's would: its windows wait again.
        QVERIFY(!UserWait::sessionEnding());
        {
            const UserWait question([&] { events << QStringLiteral("question closed"); });
            QCoreApplication::processEvents();
        }
        // Three events are the tip, the notice and the shut-down; the question's close function
        // was not called although events were processed.
        QCOMPARE(events.size(), 3);
    }
};

// Gives the tests a QCoreApplication and so the event loop that the deferred actions need, without
// a display. The moc output is included after it because the Q_OBJECT class lives in this source
// file.
QTEST_GUILESS_MAIN(HelpersTest)
#include "tst_helpers.moc"
