// The order's money and the tape content's CHECKSUM: totals of the order form, the
// texts of its order column, the code reader and the locale's currency texts.

#include "core/AppError.h"
#include "core/model/modGlobals.h"
#include "core/printing/OrderTotals.h"
#include "support/TestEnvironment.h"

#include <QtTest>

#include <limits>

namespace {

// Amounts in these tests are whole counts of ten-thousandths of a dollar, so 199500 stands for
// $19.95 and comparisons stay exact integer ones.
Currency money(qint64 tenThousandths)
{
    return Currency::fromTenThousandths(tenThousandths);
}

// Slot k holds quantity qty[k] at price[k] (ten-thousandths).
void setItems(const QList<int> &qty, const QList<qint64> &price)
{
    // The fill clears what an earlier call left, so slots past the end of qty hold default items.
    // columnTexts depends on this when it calls setItems a second time.
    gProgram.Items.fill(OrderItem());
    // The length of qty drives the loop: price needs at least as many entries, and qty must not be
    // longer than Items, since neither is checked here.
    for (int k = 0; k < qty.size(); ++k)
        gProgram.Items[size_t(k)] = {QStringLiteral("P00%1").arg(k + 1), QStringLiteral("Item %1").arg(k + 1),
                                     qint16(qty[k]), money(price[k])};
}

} // namespace

using Amounts = QList<qint64>;

// QtTest pairs each slot with the slot of the same name plus _data and runs it once per row. The
// functions under test take their input largely from globals, so a test first fills gProgram and
// its counters, then calls. The expected texts assume the US English locale, which is why a test
// that changes the default puts it back before comparing.
class tst_OrderTotals : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and every data row, so a tax, method or
    // exercise set by one row can't leak into the next.
    void init() { ResetGlobals(); }

    // Sub-total, shipping, tax and total in ten-thousandths; the tax keeps four decimals
    // and only the form's three method texts set the shipping.
    void totals_data()
    {
        QTest::addColumn<QList<int>>("qty");
        QTest::addColumn<Amounts>("price");
        QTest::addColumn<int>("tax");
        QTest::addColumn<QString>("method");
        QTest::addColumn<qint64>("shippingIn");
        QTest::addColumn<Amounts>("expected"); // sub-total, shipping, tax, total

        // Tax is taken on the sub-total alone: 5% of 199500 is 9975, kept unrounded as $0.9975.
        // The total is 199500 + 40000 + 9975 = 249475.
        QTest::newRow("video, tax, ground") << QList<int>{1} << Amounts{199500} << 5 << "UPS Ground" << qint64(0)
                                            << Amounts{199500, 40000, 9975, 249475};
        QTest::newRow("video and ball, tax, next day")
            << QList<int>{1, 1} << Amounts{199500, 200000} << 5 << "UPS Next Day" << qint64(0)
            << Amounts{399500, 140000, 19975, 559475};
        QTest::newRow("two bands, no tax, 2-Day")
            << QList<int>{2} << Amounts{100000} << 0 << "UPS 2-Day" << qint64(0) << Amounts{200000, 80000, 0, 280000};
        // Prices without quantities give a sub-total and tax of 0, yet the shipping for the chosen
        // method is still charged.
        QTest::newRow("quantities 0 with prices, tax") << QList<int>{0, 0, 0} << Amounts{199500, 100000, 200000} << 5
                                                       << "UPS Ground" << qint64(0) << Amounts{0, 40000, 0, 40000};
        // The form's text has a hyphen, "UPS 2-Day". Without it no method matches, and shipping
        // stays at the 0 passed in.
        QTest::newRow("clinic's \"UPS 2 Day\" matches nothing")
            << QList<int>{1} << Amounts{100000} << 0 << "UPS 2 Day" << qint64(0) << Amounts{100000, 0, 0, 100000};
        // The match is case-sensitive. Shipping is both input and output, so the caller's 70000
        // survives and is added to the total.
        QTest::newRow("other text leaves the caller's shipping")
            << QList<int>{1} << Amounts{100000} << 0 << "ups ground" << qint64(70000)
            << Amounts{100000, 70000, 0, 170000};
        QTest::newRow("empty method") << QList<int>{} << Amounts{} << 1 << "" << qint64(0) << Amounts{0, 0, 0, 0};
    }
    void totals()
    {
        QFETCH(QList<int>, qty);
        QFETCH(Amounts, price);
        QFETCH(int, tax);
        QFETCH(QString, method);
        QFETCH(qint64, shippingIn);
        QFETCH(Amounts, expected);
        setItems(qty, price);
        gProgram.Tax = qint16(tax);
        gProgram.ShipMethod = method;
        gNumItems = 0; // all three slots count, whatever the count says
        Currency sub, ship = money(shippingIn), taxAmount, total;

        ComputeOrderTotals(sub, ship, taxAmount, total);

        QCOMPARE((Amounts{sub.tenThousandths(), ship.tenThousandths(), taxAmount.tenThousandths(),
                          total.tenThousandths()}),
                 expected);
    }

    // Money beyond the 64-bit count raises "Overflow" as other arithmetic does, instead of
    // wrapping into a small or negative amount.
    void amountsBeyondTheirRangeRaiseOverflow_data()
    {
        QTest::addColumn<QList<int>>("qty");
        QTest::addColumn<Amounts>("price");
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        // kMax / 2 + 1 is 2^62, and twice that is 2^63, exactly one more than the largest qint64.
        QTest::newRow("price times quantity") << QList<int>{2} << Amounts{kMax / 2 + 1};
        // Half the minimum is -2^62. Doubling it would still fit, so the quantity has to be 3 to
        // leave the range.
        QTest::newRow("negative price times quantity")
            << QList<int>{3} << Amounts{std::numeric_limits<qint64>::min() / 2};
        // Each line fits by itself; adding 10 to kMax - 5 goes 5 past the end, so the failure
        // comes from the summing.
        QTest::newRow("sum of the lines") << QList<int>{1, 1} << Amounts{kMax - 5, 10};
        // The sub-total fits with room for just 10 more units, so it is the later addition of
        // shipping that must be checked.
        QTest::newRow("shipping on top") << QList<int>{1} << Amounts{kMax - 10};
    }
    void amountsBeyondTheirRangeRaiseOverflow()
    {
        QFETCH(QList<int>, qty);
        QFETCH(Amounts, price);
        setItems(qty, price);
        gProgram.ShipMethod = QStringLiteral("UPS Ground");
        Currency sub, ship, taxAmount, total;
        try {
            ComputeOrderTotals(sub, ship, taxAmount, total);
            // Reached only if nothing was thrown. QFAIL records the failure and leaves the
            // function, and the message shows the total that came out instead.
            QFAIL(qPrintable(QStringLiteral("computed %1").arg(total.tenThousandths())));
        } catch (const AppError &e) {
            QCOMPARE(e.number(), ErrorNumber::Overflow);
            QCOMPARE(e.description(), QStringLiteral("Overflow"));
        }
    }

    void currencyArithmeticChecksEveryStep()
    {
        const Currency max = money(std::numeric_limits<qint64>::max());
        const Currency min = money(std::numeric_limits<qint64>::min());
        QVERIFY_THROWS_EXCEPTION(AppError, min - money(1));
        // The minimum has no positive counterpart: 0 - min would be 2^63, one past the maximum.
        // The multiplication by -1 below meets the same limit by another route.
        QVERIFY_THROWS_EXCEPTION(AppError, Currency() - min);
        QVERIFY_THROWS_EXCEPTION(AppError, min * -1);
        // 2^60 fits as a plain integer, but converting to currency scales it by 10000, and that
        // step overflows.
        QVERIFY_THROWS_EXCEPTION(AppError, db::Value(qint64(1) << 60).toCurrency());
        // Right up to the ends of the range the sums are exact.
        QCOMPARE((max - money(1) + money(1)).tenThousandths(), std::numeric_limits<qint64>::max());
        QCOMPARE((min * 1 + max).tenThousandths(), qint64(-1));
        // This is the largest whole amount that converts: one more would scale to
        // 9223372036854780000, above the maximum of 9223372036854775807.
        QCOMPARE(db::Value(qint64(922337203685477)).toCurrency().tenThousandths(), qint64(9223372036854770000));
    }

    void columnTexts()
    {
        setItems({1}, {199500});
        gProgram.Items[0].Description = QStringLiteral("Exercise Video");
        // Each of the three slots yields a line ending in CR LF even when it is empty, which keeps
        // the descriptions level with the quantities column.
        QCOMPARE(OrderItemDescriptions(), QStringLiteral("Exercise Video\r\n\r\n\r\n"));
        QCOMPARE(OrderItemQuantities(),
                 QStringLiteral("  1  x $19.95 = $19.95\r\n___x $0.00 = $_____\r\n___x $0.00 = $_____\r\n"));

        // A slot with quantity 0 still shows its price, but its quantity and line total become
        // blanks to write on.
        setItems({3, 0}, {100000, 200000});
        QCOMPARE(OrderItemQuantities(),
                 QStringLiteral("  3  x $10.00 = $30.00\r\n___x $20.00 = $_____\r\n___x $0.00 = $_____\r\n"));
        // The blank's dollar sign is fixed text, whatever the locale's symbol.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString german = OrderItemQuantities();
        // Restored before the check, because a failing QVERIFY2 returns at once and would leave
        // the German locale set for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(german.contains(QStringLiteral("20,00\u00A0\u20AC = $_____")), qPrintable(german));
    }

    void codeValues_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::newRow("digits") << "101" << 101.0;
        QTest::newRow("blanks, tabs, line feeds anywhere") << " 1 0\t1\n" << 101.0;
        QTest::newRow("sign") << "-5" << -5.0;
        QTest::newRow("plus sign") << "+7" << 7.0;
        QTest::newRow("fraction") << "12.5" << 12.5;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("second point ends it") << "1.2.3" << 1.2;
        QTest::newRow("E exponent") << "1E2" << 100.0;
        // D works as an exponent letter like E, in either case: 25 times 10^-1 is 2.5.
        QTest::newRow("D exponent with sign") << "25d-1" << 2.5;
        QTest::newRow("exponent without digits") << "12E" << 12.0;
        QTest::newRow("letters after digits") << "12A" << 12.0;
        QTest::newRow("hexadecimal") << "&H1F" << 31.0;
        // Up to four hexadecimal digits are read as a signed 16-bit number, so FFFF is 65535 -
        // 65536 = -1. The next row needs more than 16 bits and stays positive.
        QTest::newRow("hexadecimal, 16 bits") << "&HFFFF" << -1.0;
        QTest::newRow("hexadecimal, 32 bits") << "&H10000" << 65536.0;
        QTest::newRow("octal") << "&o17" << 15.0;
        QTest::newRow("ampersand alone") << "&X1" << 0.0;
        QTest::newRow("starts with a letter") << "A12" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // A value too small for a double becomes 0 and raises no error, unlike the too large code
        // in the checksum rows.
        QTest::newRow("below double's range") << "1E-400" << 0.0;
    }
    void codeValues()
    {
        QFETCH(QString, code);
        QFETCH(double, value);
        // QCOMPARE allows doubles a tiny relative difference, which shrinks to nothing at 0, so
        // the rows expecting 0 need exactly 0.
        QCOMPARE(CodeValue(code), value);
    }

    // The checksum rounds at every step, halves to even; out of range is an error.
    void checksum_data()
    {
        QTest::addColumn<int>("site");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QList<bool>>("video");
        QTest::addColumn<QString>("line"); // empty: overflow
        QTest::newRow("site and two codes")
            << 1000 << QStringList{"101", "205"} << QList<bool>{true, true} << "CHECKSUM: 1306";
        // 1000 + 12.5 is 1012.5, and the even neighbour is 1012. In the next row 1001 + 12.5 is
        // 1013.5, which goes up to 1014.
        QTest::newRow("half rounds to even, down")
            << 1000 << QStringList{"12.5"} << QList<bool>{true} << "CHECKSUM: 1012";
        QTest::newRow("half rounds to even, up")
            << 1001 << QStringList{"12.5"} << QList<bool>{true} << "CHECKSUM: 1014";
        // 1000.5 rounds back to 1000 after each code. Adding both halves first and rounding once
        // would give 1001.
        QTest::newRow("rounded at each step")
            << 1000 << QStringList{"0.5", "0.5"} << QList<bool>{true, true} << "CHECKSUM: 1000";
        QTest::newRow("slots without video add nothing")
            << 10 << QStringList{"5", "700", "7"} << QList<bool>{true, false, true} << "CHECKSUM: 22";
        QTest::newRow("letter codes add 0") << 40 << QStringList{"K12"} << QList<bool>{true} << "CHECKSUM: 40";
        // A checksum of 0 prints as a blank to fill in by hand instead of as a number.
        QTest::newRow("no site, no video")
            << 0 << QStringList{} << QList<bool>{} << "CHECKSUM (to be filled by CRN):____";
        QTest::newRow("negative site") << -5 << QStringList{"10"} << QList<bool>{true} << "CHECKSUM: 5";
        QTest::newRow("leaves 32 bits") << 2147483647 << QStringList{"1"} << QList<bool>{true} << "";
        QTest::newRow("code beyond every range") << 1 << QStringList{"9E999"} << QList<bool>{true} << "";
    }
    void checksum()
    {
        QFETCH(int, site);
        QFETCH(QStringList, codes);
        QFETCH(QList<bool>, video);
        QFETCH(QString, line);
        gSiteNumber = site;
        for (int i = 0; i < codes.size(); ++i) {
            gProgram.Exercises[size_t(i)].code = codes[i];
            gProgram.Exercises[size_t(i)].HasVideo = video[i];
        }
        // A stale slot past the count is never counted.
        gProgram.Exercises[size_t(codes.size())] = {};
        gProgram.Exercises[size_t(codes.size())].code = QStringLiteral("9999");
        gProgram.Exercises[size_t(codes.size())].HasVideo = true;
        // The count is what bounds the sum. Here it stops just short of the stale slot, whose 9999
        // would otherwise show in the result.
        gNumExercises = qint16(codes.size());

        if (line.isEmpty()) {
            // The error names the code that leaves the range and its exercise.
            try {
                OrderChecksum();
                QFAIL("no overflow");
            } catch (const AppError &e) {
                QCOMPARE(e.number(), int(ErrorNumber::Overflow));
                // Exercises are numbered from 1 in the message. Both overflow rows have a single
                // code, so the last code is the one at fault and the list's size is its number.
                const QString named = QStringLiteral("code %1 of exercise %2 is too large for its CHECKSUM")
                                          .arg(codes.last())
                                          .arg(codes.size());
                QVERIFY2(e.description().startsWith(
                             QStringLiteral("Overflow: the order form cannot be printed because ")),
                         qPrintable(e.description()));
                QVERIFY2(e.description().contains(named), qPrintable(e.description()));
            }
            return;
        }
        QCOMPARE(ChecksumLine(OrderChecksum()), line);
    }

    void currencyTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("symbol") << "en_US"
                                << "$19.95" << qint64(199500);
        QTest::newRow("group separator") << "en_US"
                                         << "$1,019.95" << qint64(10199500);
        QTest::newRow("plain number") << "en_US"
                                      << "20" << qint64(200000);
        QTest::newRow("negative") << "en_US"
                                  << "-$4.00" << qint64(-40000);
        QTest::newRow("accounting negative") << "en_US"
                                             << "($4.00)" << qint64(-40000);
        QTest::newRow("empty") << "en_US"
                               << "" << qint64(0);
        // Text that holds no amount reads as 0, the same as empty text, and not as an error.
        QTest::newRow("no amount") << "en_US"
                                   << "n/a" << qint64(0);
        QTest::newRow("another locale") << "de_DE"
                                        << "1.019,95\u00A0\u20AC" << qint64(10199500);
    }
    void currencyTexts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QLocale::setDefault(QLocale(locale));
        const Currency read = ReadCurrencyText(text);
        const QString shown = CurrencyText(money(value));
        // The value goes out as text and is read back in the same locale. This can only match for
        // whole cents, as the text drops the finer decimals, so new rows need values divisible by
        // 100.
        const Currency back = ReadCurrencyText(shown);
        // The default locale is put back before the comparisons, since a failing QCOMPARE returns
        // immediately.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(read.tenThousandths(), value);
        QCOMPARE(back.tenThousandths(), value);
    }

    void currencyTextRoundsToCents()
    {
        // $0.9975 shows as $1.00 and, below, $55.9475 as $55.95. Both amounts occur in the totals
        // rows, where the unrounded values are what gets added up.
        QCOMPARE(CurrencyText(money(9975)), QStringLiteral("$1.00"));
        QCOMPARE(CurrencyText(money(559475)), QStringLiteral("$55.95"));
        QCOMPARE(CurrencyText(money(40000)), QStringLiteral("$4.00"));
    }
};

int main(int argc, char **argv)
{
    TestEnvironment::prepareProcess();
    QCoreApplication app(argc, argv);
    tst_OrderTotals t;
    // qExec returns the number of failed tests, so the process exits with 0 only when all of them
    // pass.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ordertotals.moc"
