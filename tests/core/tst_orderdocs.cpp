// The patient record and the video-tape order form as the drawing operations they leave
// on the recording surface (fixed metrics: a character is 10 units per point wide, a
// line 23 units per point high), at zoom 1 on a portrait letter page.

#include "core/AppError.h"
#include "core/model/modGlobals.h"
#include "core/printing/OrderDocuments.h"
#include "core/printing/OrderTotals.h"
#include "core/printing/PainterSurface.h"
#include "core/printing/PrinterModule.h"
#include "core/printing/RecordingSurface.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Character codes in the Wingdings font. The surface records a text with its font, so a ticked box
// and an empty one differ only in this character.
const QChar kTicked(254), kEmpty(111), kArrow(231);

// Builds a record whose values follow from n: exercise(1, true) has code 101, 11 reps and no hold.
// The video values are the same for every n and differ from the plain ones, which shows which set
// a table printed.
ExerciseRecord exercise(int n, bool video)
{
    ExerciseRecord e;
    e.code = QString::number(100 + n);
    e.Desc = QStringLiteral("Exercise %1").arg(n);
    e.Reps = qint16(10 + n);
    // Even n gives a hold of 5 and odd n gives 0, so two neighbouring exercises cover both a set
    // and a zero hold.
    e.Hold = qint16(n % 2 ? 0 : 5);
    e.Sets = 3;
    e.HasVideo = video;
    e.VideoReps = 8;
    e.VideoHold = 2;
    e.VideoSets = 1;
    return e;
}

// The two lists are filtered differently: horizontals only at the full table width, verticals from
// anywhere on the page, repeats included. Both keep drawing order.
struct Lines
{
    QList<double> horizontalY; // y of lines across [from, to]
    QList<double> verticalX;
};

Lines linesOf(const std::vector<DrawOp> &ops, double from, double to)
{
    Lines out;
    for (const DrawOp &op : ops) {
        if (op.kind != DrawOp::Line)
            continue;
        // Ends are compared exactly, so callers must pass the rounded positions that the printing
        // code arrives at, such as 1080 - 68 at the preview zoom.
        if (op.y1 == op.y2 && op.x1 == from && op.x2 == to)
            out.horizontalY << op.y1;
        else if (op.x1 == op.x2)
            out.verticalX << op.x1;
    }
    return out;
}

// Gaps between neighbours: 22 rules give 21 steps, and none or one give an empty list. Callers cut
// off the first step, as the heading row has its own height.
QList<double> steps(const QList<double> &ys)
{
    QList<double> out;
    for (qsizetype i = 1; i < ys.size(); ++i)
        out << ys[i] - ys[i - 1];
    return out;
}

// Finds the first operation with exactly this text, blanks included, or nullptr. When a text is
// printed more than once, the one drawn first is meant. The pointer leads into the surface's own
// list, so use it only while that surface lives and nothing more is drawn.
const DrawOp *textOp(const std::vector<DrawOp> &ops, const QString &text)
{
    for (const DrawOp &op : ops)
        if (op.kind == DrawOp::Text && op.text == text)
            return &op;
    return nullptr;
}

QStringList texts(const std::vector<DrawOp> &ops)
{
    QStringList out;
    for (const DrawOp &op : ops)
        if (op.kind == DrawOp::Text)
            out << op.text;
    return out;
}

// Gives "x,y" as one string, so a failed comparison shows both coordinates, and a text that was
// not drawn reads "missing" rather than crashing the test.
QString at(const DrawOp *op)
{
    return op ? QStringLiteral("%1,%2").arg(op->x1).arg(op->y1) : QStringLiteral("missing");
}

} // namespace

// Each test fills the global program, clinic and order data, prints a whole document onto a
// RecordingSurface and then searches the recorded operations for texts, lines and boxes. The
// helpers above turn that list into positions that can be compared. Positions are in units of 1440
// to the inch at zoom 1, counted from the page corner. Because the input is global, init must
// reset it before every test and data row. One test prints to a real PDF instead.
class tst_OrderDocs : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetGlobals();
        gZoom = 1.0f;
        gPageWidthInches = 8.5f;
        gPageHeightInches = 11.0f;
        gClinic.Name = QStringLiteral("Clinic");
        gClinic.Phone = QStringLiteral("555-0100");
        gOrderInfo.OrderFax = QStringLiteral("800-555-0101");
        gOrderInfo.OrderPhone = QStringLiteral("800-555-0100");
        // The CHECKSUM starts from the site number, so a form without video rows prints 1000
        // itself.
        gSiteNumber = 1000;
        gProgram.PatientName = QStringLiteral("Doe, Jane");
        gProgram.Date = QDateTime(QDate(2026, 5, 6), QTime(9, 30));
    }

    // ------------------------------------------------------------ patient record

    void recordTablesAtTheirColumns()
    {
        gNumExercises = 2;
        gProgram.Exercises[0] = exercise(0, false);
        gProgram.Exercises[1] = exercise(1, false);
        gProgram.Exercises[2] = exercise(2, false); // past the count: never printed
        RecordingSurface s;

        PrintPatientRecord(s);

        const auto &ops = s.ops();
        // The table runs from 1350 to 10710: the margins at 1440 and 10800, both moved 90 to the
        // left.
        const Lines lines = linesOf(ops, 1350, 10710);
        // The program table is drawn before the log, so the first 22 rules are its own and the
        // other 17 belong to the log.
        QCOMPARE(lines.horizontalY.size(), 22 + 17);
        const QList<double> program = lines.horizontalY.mid(0, 22);
        const QList<double> log = lines.horizontalY.mid(22);
        // Rules round half to even: after the first row they stand exactly 242 apart.
        QCOMPARE(steps(program).mid(1), QList<double>(20, 242));
        QCOMPARE(steps(log).mid(1), QList<double>(15, 282));
        // Seven verticals for the program table, then three for the log. Cell text starts 90 to
        // the right of its vertical, which gives the 1440, 2160, 2880, 8640 and 9360 checked
        // below.
        QCOMPARE(lines.verticalX, (QList<double>{1350, 2070, 2790, 8550, 9270, 9990, 10710, 1350, 2790, 10710}));
        int fills = 0;
        for (const DrawOp &op : ops)
            fills += op.kind == DrawOp::Fill ? 1 : 0;
        QCOMPARE(fills, 2);

        // Row 1 in number form at the columns, on the text line above its rule.
        const DrawOp *nbr = textOp(ops, QStringLiteral(" 1 "));
        QVERIFY(nbr);
        QCOMPARE(nbr->x1, 1440.0);
        QVERIFY(nbr->y1 > program[1] && nbr->y1 < program[2]); // the rule of step 0 closes the heading row
        QCOMPARE(at(textOp(ops, QStringLiteral("100"))), QStringLiteral("2160,%1").arg(nbr->y1));
        QCOMPARE(at(textOp(ops, QStringLiteral("Exercise 0"))), QStringLiteral("2880,%1").arg(nbr->y1));
        QCOMPARE(at(textOp(ops, QStringLiteral(" 10 "))), QStringLiteral("8640,%1").arg(nbr->y1));
        QCOMPARE(at(textOp(ops, QStringLiteral("5s"))), QStringLiteral("9360,%1").arg(nbr->y1));
        // This hold belongs to the second exercise, on another line, so only the x part is
        // compared.
        QCOMPARE(at(textOp(ops, QStringLiteral("0s"))).section(QLatin1Char(','), 0, 0), QStringLiteral("9360"));
        QVERIFY(!texts(ops).contains(QStringLiteral("Exercise 2")));
        for (const char *head : {"Nbr", "Code", "Description", "Reps", "Hold", "Sets", "Date", "Notes",
                                 "EXERCISE PROGRAM", "EXERCISE LOG"})
            QVERIFY2(textOp(ops, QLatin1String(head)) && textOp(ops, QLatin1String(head))->bold, head);
        QCOMPARE(at(textOp(ops, QStringLiteral("Signature: ___________________________"))),
                 QStringLiteral("1440,%1").arg(log.last() + 660));
        QCOMPARE(at(textOp(ops, QStringLiteral("Patient:"))), QStringLiteral("1440,1260"));
        QVERIFY(texts(ops).contains(RecordNotice()));
    }

    // At a preview zoom the rules scale with the inch and round as stated.
    void recordAtPreviewZoom()
    {
        // An inch is now 1080 units. The offset of 90 becomes 67.5 and rounds to 68, and the row
        // height of 242 becomes 181.5 and is expected as 182.
        gZoom = 0.75f;
        gPreviewMode = true;
        RecordingSurface s;
        PrintPatientRecord(s);
        const Lines lines = linesOf(s.ops(), 1080 - 68, 8100 - 68);
        QCOMPARE(lines.horizontalY.size(), 39);
        QCOMPARE(steps(lines.horizontalY.mid(0, 22)).mid(1), QList<double>(20, 182));
    }

    // ------------------------------------------------------------ order form

    void formBlocksAtTheirPositions()
    {
        // The addresses are stored as one text with line breaks and must come out as separate
        // lines. Their different lengths show that the phone follows the last line actually
        // printed.
        gProgram.BillAddr = QStringLiteral("Clinic\r\n1 River Rd");
        gProgram.ShipAddr = QStringLiteral("Jane Doe\r\n7 Elm St\r\nSpringfield");
        gProgram.ShipPhone = QStringLiteral("555-0177");
        gProgram.Provider = QStringLiteral("Dr. A");
        gProgram.Usage = QStringLiteral("2x per day");
        RecordingSurface s;

        PrintOrderForm(s);

        const auto &ops = s.ops();
        QCOMPARE(at(textOp(ops, QStringLiteral("Site #:"))), QStringLiteral("1440,980"));
        QCOMPARE(at(textOp(ops, QStringLiteral(" 1000 "))), QStringLiteral("2140,980"));
        QCOMPARE(at(textOp(ops, QStringLiteral("1. "))), QStringLiteral("1440,1475"));
        QVERIFY(textOp(ops, QStringLiteral("BILL TO:"))->bold);
        QCOMPARE(at(textOp(ops, QStringLiteral("BILL TO:"))), QStringLiteral("1740,1475"));
        QCOMPARE(at(textOp(ops, QStringLiteral("2. "))), QStringLiteral("5400,1475"));
        QCOMPARE(at(textOp(ops, QStringLiteral("DATE:"))), QStringLiteral("9000,1475"));
        // Finding the first empty box is enough here: the boxes for payment and shipping are drawn
        // later.
        QCOMPARE(at(textOp(ops, QString(kEmpty))), QStringLiteral("6700,1475")); // never ticked
        // Addresses 220 apart from the same top; the shipping phone follows its address.
        QCOMPARE(at(textOp(ops, QStringLiteral("Clinic"))), QStringLiteral("1440,1735"));
        QCOMPARE(at(textOp(ops, QStringLiteral("1 River Rd"))), QStringLiteral("1440,1955"));
        QCOMPARE(at(textOp(ops, QStringLiteral("Springfield"))), QStringLiteral("5400,2175"));
        // Three address lines at 1735, 1955 and 2175 put the phone one step further down, at 2395.
        QCOMPARE(at(textOp(ops, QStringLiteral("Phone: 555-0177"))), QStringLiteral("5400,2395"));
        QCOMPARE(at(textOp(ops, QStringLiteral("5/6/2026"))), QStringLiteral("9000,1735"));
        QVERIFY(textOp(ops, QStringLiteral("3. TAPE CONTENT"))->bold);
        QCOMPARE(textOp(ops, QStringLiteral("Patient: "))->y1, textOp(ops, QStringLiteral("Doe, Jane"))->y1);
        QCOMPARE(textOp(ops, QStringLiteral("Doe, Jane"))->x1, 1440.0 + 900);
        QCOMPARE(textOp(ops, QStringLiteral("2x per day"))->x1, 7560.0);
        QCOMPARE(textOp(ops, QStringLiteral("Dr. A"))->x1, 1440.0 + 1000);
        QCOMPARE(textOp(ops, QStringLiteral("(____)___________________"))->x1, 3240.0);

        // The tape table: 22 rules 243 apart after the first, 6 verticals.
        const Lines lines = linesOf(ops, 1350, 10710);
        QCOMPARE(lines.horizontalY.size(), 22);
        QCOMPARE(steps(lines.horizontalY).mid(1), QList<double>(20, 243));
        QList<double> verticals;
        // 6030 is the divider between payment and order columns. linesOf collects verticals from
        // the whole page, so it has to be taken out before the table's own six are compared.
        for (double x : lines.verticalX)
            if (x != 6030)
                verticals << x;
        QCOMPARE(verticals, (QList<double>{1350, 2790, 8550, 9270, 9990, 10710}));
        QCOMPARE(textOp(ops, QStringLiteral("CHECKSUM: 1000"))->x1, 1440.0);
        QCOMPARE(textOp(ops, QStringLiteral("CHECKSUM: 1000"))->y1, lines.horizontalY.last() + 45);

        // Payment and order columns below their shared bar; the divider at 4.25 inches less p.
        const DrawOp *payment = textOp(ops, QStringLiteral(" 4. PAYMENT METHOD"));
        const DrawOp *order = textOp(ops, QStringLiteral(" 5. ORDER QUANTITY & PRICE"));
        QVERIFY(payment->bold && order->bold);
        // 4.25 inches are 6120 units; the divider stands 90 to the left of that, at 6030.
        QCOMPARE(order->x1, 6120.0);
        QCOMPARE(order->y1, payment->y1);
        QCOMPARE(textOp(ops, QStringLiteral("Visa"))->x1, 1640.0);
        QCOMPARE(textOp(ops, QStringLiteral("Master Card"))->x1, 3080.0);
        QCOMPARE(textOp(ops, QStringLiteral("Qty"))->x1, 8640.0);
        QCOMPARE(textOp(ops, QStringLiteral("Total"))->x1, 10080.0);
        const DrawOp *sub = textOp(ops, QStringLiteral("Sub-Total"));
        QCOMPARE(sub->x1, 8784.0);
        // The tax label is longer than Sub-Total and starts one inch further left.
        QCOMPARE(textOp(ops, QStringLiteral("5% sales Tax (MA only)"))->x1, 8784.0 - 1440);
        int boxes = 0;
        for (const DrawOp &op : ops) {
            if (op.kind == DrawOp::Box) {
                ++boxes;
                QCOMPARE(op.x1, 6120.0);
                QCOMPARE(op.x2, 6120.0 + 1440 * 1.45);
                QCOMPARE(op.y2 - op.y1, 720.0 + 45);
            }
        }
        QCOMPARE(boxes, 1);
        QVERIFY(lines.verticalX.contains(6030));

        const QString fax = QStringLiteral("Please FAX completed order form to Corvane, Inc. at 800-555-0101");
        QVERIFY(textOp(ops, fax));
        QCOMPARE(textOp(ops, fax)->size, 12.0);
        QVERIFY(textOp(ops, QStringLiteral("For questions, call Corvane, Inc. at 800-555-0100")));
        // The notice has to be the last text drawn, so anything added to the form goes before it.
        QCOMPARE(texts(ops).last(), RecordNotice());
    }

    // Empty fields print their blanks; no date prints the date blanks.
    void formBlanks()
    {
        gProgram.PatientName.clear();
        // This day counts as no date, as does the invalid card date below; both must lead to
        // blanks, not to a printed date.
        gProgram.Date = QDateTime(QDate(1990, 1, 1), QTime(0, 0));
        gProgram.CardDate = QDateTime();
        gProgram.PayMethod = QStringLiteral("VISA");
        RecordingSurface s;
        PrintOrderForm(s);
        const auto &ops = s.ops();
        const QStringList all = texts(ops);
        const QString line24(24, QLatin1Char('_'));
        // Six blank lines for each of the two addresses, plus one for the patient and one for the
        // provider: 14.
        QCOMPARE(all.count(line24), 6 * 2 + 2); // both blank addresses, patient and provider
        QCOMPARE(all.count(QStringLiteral("(____)___________________")), 3);
        QVERIFY(all.contains(QStringLiteral("___x per_______")));
        QVERIFY(all.contains(QString(9, QLatin1Char('_'))));
        QVERIFY(all.contains(QStringLiteral("Exp Date: ______/______")));
        QVERIFY(all.contains(QStringLiteral("Card #: ") + QString(29, QLatin1Char('_'))));
        QVERIFY(all.contains(QStringLiteral("Name: ") + QString(30, QLatin1Char('_'))));
        // With nothing ordered, all four amounts stay open for handwriting instead of showing
        // zero.
        QCOMPARE(all.count(QStringLiteral("= $__________")), 4);
        QCOMPARE(all.count(QStringLiteral("Phone: ")), 1); // no shipping phone without a shipping address
    }

    // Rows follow the slots; the CHECKSUM adds the codes of the video rows.
    void tapeRowsBySlot()
    {
        gNumExercises = 3;
        gProgram.Exercises[0] = exercise(1, true);
        gProgram.Exercises[1] = exercise(2, false);
        gProgram.Exercises[2] = exercise(3, true);
        gProgram.Exercises[3] = exercise(4, true); // past the count
        RecordingSurface s;
        PrintOrderForm(s);
        const auto &ops = s.ops();
        const Lines lines = linesOf(ops, 1350, 10710);
        const DrawOp *first = textOp(ops, QStringLiteral("101"));
        const DrawOp *third = textOp(ops, QStringLiteral("103"));
        QVERIFY(first && third);
        // 102 is within the count but has no video, and 104 has a video but lies past the count.
        // Both conditions must hold for a row to print.
        QVERIFY(!textOp(ops, QStringLiteral("102")) && !textOp(ops, QStringLiteral("104")));
        QVERIFY(first->y1 > lines.horizontalY[1] && first->y1 < lines.horizontalY[2]);
        // The third exercise stays in the third row, between rules 3 and 4. The row of the
        // exercise without video is left empty rather than closed up.
        QVERIFY(third->y1 > lines.horizontalY[3] && third->y1 < lines.horizontalY[4]);
        QCOMPARE(at(textOp(ops, QStringLiteral("Exercise 1"))), QStringLiteral("2880,%1").arg(first->y1));
        // The tape table prints the video values: 8 reps, not the 11 of the exercise program.
        QCOMPARE(at(textOp(ops, QStringLiteral(" 8 "))), QStringLiteral("8640,%1").arg(first->y1));
        QCOMPARE(at(textOp(ops, QStringLiteral("2s"))), QStringLiteral("9360,%1").arg(first->y1));
        QCOMPARE(at(textOp(ops, QStringLiteral(" 1 "))), QStringLiteral("10080,%1").arg(first->y1));
        // 1000 for the site plus 101 and 103; the code 102 is not added.
        QVERIFY(textOp(ops, QStringLiteral("CHECKSUM: 1204")));
    }

    // A description wider than its column is cut with "..." before the Reps column, in the
    // record's table and in the form's; one that fits prints whole.
    void longDescriptionsStayInTheirColumn_data()
    {
        QTest::addColumn<bool>("orderForm");
        QTest::newRow("patient record") << false;
        QTest::newRow("order form") << true;
    }
    void longDescriptionsStayInTheirColumn()
    {
        QFETCH(bool, orderForm);
        const QString longDesc = QStringLiteral(
            "Ankle pumps: bend the foot up and down at the ankle to keep the calf moving");
        gNumExercises = 2;
        gProgram.Exercises[0] = exercise(0, true);
        gProgram.Exercises[0].Desc = longDesc;
        gProgram.Exercises[1] = exercise(1, true);
        RecordingSurface s;
        if (orderForm)
            PrintOrderForm(s);
        else
            PrintPatientRecord(s);
        const auto &ops = s.ops();
        // The Reps text marks where the next column begins. The form prints the video reps, 8, and
        // the record the plain reps, 10, so each document is searched for its own.
        const DrawOp *reps = textOp(ops, QStringLiteral(" 8 "));
        if (!orderForm)
            reps = textOp(ops, QStringLiteral(" 10 "));
        QVERIFY(reps);
        const DrawOp *cut = nullptr;
        for (const DrawOp &op : ops)
            if (op.kind == DrawOp::Text && op.text.startsWith(QLatin1String("Ankle pumps")))
                cut = &op;
        QVERIFY(cut);
        QVERIFY2(cut->text.endsWith(QLatin1String("...")), qPrintable(cut->text));
        // Without its three dots the text must be an unchanged beginning of the description.
        QVERIFY2(longDesc.startsWith(cut->text.chopped(3)), qPrintable(cut->text));
        // For a text, x2 is added as its width, so the sum is the right end of the cut text, dots
        // included.
        QVERIFY(cut->x1 + cut->x2 < reps->x1);
        QVERIFY(textOp(ops, QStringLiteral("Exercise 1")));
    }

    // The page title leaves out the comma when the clinic has no name or no phone.
    void pageTitleWithoutClinicParts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("title");
        QTest::newRow("both") << QStringLiteral("Clinic") << QStringLiteral("555-0100")
                              << QStringLiteral("Clinic, 555-0100");
        QTest::newRow("no phone") << QStringLiteral("Clinic") << QString() << QStringLiteral("Clinic");
        QTest::newRow("no name") << QString() << QStringLiteral("555-0100") << QStringLiteral("555-0100");
        QTest::newRow("neither") << QString() << QString() << QString();
    }
    void pageTitleWithoutClinicParts()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, title);
        gClinic.Name = name;
        gClinic.Phone = phone;
        RecordingSurface s;
        PrintPatientRecord(s);
        QString printed; // the texts of the title line, half an inch from the top
        // 720 units are half an inch. The pieces on that line are joined in drawing order, so the
        // title may be drawn in one call or several, and no piece at all gives the empty title.
        for (const DrawOp &op : s.ops())
            if (op.kind == DrawOp::Text && op.y1 == 720)
                printed += op.text;
        QCOMPARE(printed, title);
    }

    void overflowingChecksumDrawsNothing()
    {
        // Adding code 1000 gives 2147484000, which is 353 above the largest 32-bit signed number.
        gSiteNumber = 2147483000;
        gNumExercises = 1;
        gProgram.Exercises[0] = exercise(0, true);
        gProgram.Exercises[0].code = QStringLiteral("1000");
        RecordingSurface s;
        QVERIFY_THROWS_EXCEPTION(AppError, PrintOrderForm(s));
        // The sum has to be formed before the first drawing call, or half a form would be left
        // behind. Pages are asked about first, so ops() is read only when there is one.
        QVERIFY(s.pages().empty() || s.ops().empty());
    }

    // The payment boxes by the exact method text; a purchase order prints its number.
    void payment_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("ticks"); // VISA, Master Card, Purchase Order
        QTest::addColumn<QStringList>("shown");
        const QString po21(21, QLatin1Char('_'));
        QTest::newRow("VISA") << "VISA"
                              << "4111222233334444"
                              << "100"
                              << QStringList{"Card #: 4111222233334444", "Exp Date: 4/30/2027", "Name: R. Physio",
                                             "Purchase Order #: " + po21};
        QTest::newRow("Master Card") << "Master Card"
                                     << ""
                                     << "010"
                                     << QStringList{"Card #: " + QString(29, QLatin1Char('_')),
                                                    "Purchase Order #: " + po21};
        // The number moves to the purchase order line, and the card labels print bare, without
        // blanks to fill in.
        QTest::newRow("purchase order") << "Purchase Order"
                                        << "PO-7731"
                                        << "001"
                                        << QStringList{"Card #: ", "Exp Date: ", "Name: ", "Purchase Order #: PO-7731"};
        QTest::newRow("purchase order without number") << "Purchase Order"
                                                       << ""
                                                       << "001" << QStringList{"Purchase Order #: " + po21};
        // The method is compared with case, so "visa" ticks no box, yet the name on the card is
        // still printed.
        QTest::newRow("other text is treated as a card")
            << "visa"
            << ""
            << "000" << QStringList{"Name: R. Physio", "Purchase Order #: " + po21};
    }
    void payment()
    {
        QFETCH(QString, method);
        QFETCH(QString, number);
        QFETCH(QString, ticks);
        QFETCH(QStringList, shown);
        gProgram.PayMethod = method;
        // One field carries either number; the payment method decides whether it prints as a card
        // or as a purchase order.
        gProgram.CardNum = number;
        gProgram.CardDate = QDateTime(QDate(2027, 4, 30), QTime(0, 0));
        gProgram.NameOnCard = QStringLiteral("R. Physio");
        RecordingSurface s;
        PrintOrderForm(s);
        const auto &ops = s.ops();
        const double visaY = textOp(ops, QStringLiteral("Visa"))->y1;
        QString got;
        QList<double> boxXs;
        for (const DrawOp &op : ops) {
            // Picks out just the payment boxes. The x limit leaves out the boxes in the right
            // half, such as the shipping options at 6165. Visa and Master Card share the line of
            // the Visa text, and the purchase order box is more than 1000 units below it.
            if (op.kind == DrawOp::Text && op.font == QLatin1String("Wingdings") && op.x1 <= 2880
                && (op.y1 == visaY || op.y1 > visaY + 1000) && op.text != QString(kArrow)) {
                got += op.text == QString(kTicked) ? QLatin1Char('1') : QLatin1Char('0');
                boxXs << op.x1;
            }
        }
        QCOMPARE(got, ticks);
        // Also proves that exactly three boxes were found, in the order the ticks string assumes:
        // Visa, Master Card, then the purchase order back at the left margin.
        QCOMPARE(boxXs, (QList<double>{1440, 2880, 1440}));
        const QStringList all = texts(ops);
        for (const QString &text : shown)
            QVERIFY2(all.contains(text), qPrintable(text));
        if (method == QLatin1String("Purchase Order"))
            QVERIFY(!all.contains(QStringLiteral("Name: R. Physio")));
    }

    // Both documents on paper: a PDF page each, read back as text.
    void documentsAsPdf()
    {
        // The text is read back by an outside program, so the test is skipped where that is not
        // installed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        gNumExercises = 2;
        gProgram.Exercises[0] = exercise(1, true);
        gProgram.Exercises[1] = exercise(2, true);
        // Prices count in ten-thousandths: 199500 is $19.95. With $4.00 for ground shipping and no
        // tax, the total expected below is $23.95.
        gProgram.Items[0] = {QStringLiteral("P001"), QStringLiteral("Exercise Video"), 1,
                             Currency::fromTenThousandths(199500)};
        gProgram.PayMethod = QStringLiteral("VISA");
        gProgram.CardNum = QStringLiteral("4111222233334444");
        gProgram.ShipMethod = QStringLiteral("UPS Ground");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("order.pdf"));
        {
            // The writer lives in its own block, so it is destroyed and the file complete before
            // anything reads it.
            QPdfWriter pdf(path);
            PainterSurface s(pdf, QMarginsF(0.25, 0.25, 0.25, 0.25));
            SetOrientation(s, Orientation::Portrait);
            PrintPatientRecord(s);
            // The documents do not separate themselves from what was printed before; the caller
            // starts the second page.
            s.NewPage();
            PrintOrderForm(s);
            s.EndDoc();
            QCOMPARE(s.pagesStarted(), 2);
        }
        if (!qEnvironmentVariableIsEmpty("CORVANE_TEST_KEEP_PDF"))
            QFile::copy(path, qEnvironmentVariable("CORVANE_TEST_KEEP_PDF"));
        QProcess text;
        // The layout option keeps texts on one line together, so the number and title drawn as two
        // texts read back as "1. BILL TO:". The final dash sends the result to standard output.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        for (const char *expected :
             {"EXERCISE PROGRAM", "EXERCISE LOG", "Exercise 1", "1. BILL TO:", "2. SHIP TO:", "3. TAPE CONTENT",
              "4. PAYMENT METHOD", "5. ORDER QUANTITY & PRICE", "Card #: 4111222233334444", "Sub-Total", "= $19.95",
              "= $23.95", "CHECKSUM: 1203", "Please FAX completed order form to Corvane, Inc. at 800-555-0101"})
            QVERIFY2(out.contains(QLatin1String(expected)), expected);
    }

    // The order column: descriptions, quantity lines, the shipping options and totals.
    void orderColumnAndTotals()
    {
        gProgram.Items[0] = {QStringLiteral("P001"), QStringLiteral("Exercise Video"), 1,
                             Currency::fromTenThousandths(199500)};
        gProgram.Items[1] = {QStringLiteral("P003"), QStringLiteral("Gym Ball"), 1,
                             Currency::fromTenThousandths(200000)};
        gNumItems = 2;
        gProgram.Tax = 5;
        gProgram.ShipMethod = QStringLiteral("UPS Next Day");
        RecordingSurface s;
        PrintOrderForm(s);
        const auto &ops = s.ops();
        const DrawOp *video = textOp(ops, QStringLiteral("Exercise Video"));
        const DrawOp *ball = textOp(ops, QStringLiteral("Gym Ball"));
        QCOMPARE(video->x1, 6120.0);
        QCOMPARE(ball->y1 - video->y1, 220.0);
        QCOMPARE(at(textOp(ops, QStringLiteral("  1  x $19.95 = $19.95"))), QStringLiteral("8640,%1").arg(video->y1));
        // The third item slot is empty but still prints its blanks, two lines of 220 below the
        // first.
        QCOMPARE(at(textOp(ops, QStringLiteral("___x $0.00 = $_____"))),
                 QStringLiteral("8640,%1").arg(video->y1 + 440));

        // Three option lines 220 apart inside the box; only "Next Day" ticked.
        QStringList options;
        // 6165 is the left edge of the shipping box, 6120, plus 45. The font and this x together
        // single out the option boxes.
        for (const DrawOp &op : ops)
            if (op.kind == DrawOp::Text && op.font == QLatin1String("Wingdings") && op.x1 == 6165)
                options << (op.text == QString(kTicked) ? QStringLiteral("x") : QStringLiteral("o"));
        QCOMPARE(options, (QStringList{"o", "o", "x"}));
        QVERIFY(textOp(ops, QStringLiteral(" Ground     $4.00")));
        QVERIFY(textOp(ops, QStringLiteral(" 2 Day        $8.00")));
        QVERIFY(textOp(ops, QStringLiteral(" Next Day  $14.00")));

        // 19.95 plus 20.00 makes 39.95. Tax of 5 percent is 1.9975 and prints as $2.00; with
        // $14.00 shipping the total is $55.95.
        const DrawOp *sub = textOp(ops, QStringLiteral("= $39.95"));
        QVERIFY(sub);
        QCOMPARE(sub->x1, 8784.0 + 1008);
        QCOMPARE(textOp(ops, QStringLiteral("= $14.00"))->y1, sub->y1 + 440);
        // Below the sub-total, shipping stands at 440, tax at 750 and the total at 1060, so the
        // last two steps are 310 each.
        QCOMPARE(textOp(ops, QStringLiteral("= $2.00"))->y1, sub->y1 + 440 + 220 + 90);
        QCOMPARE(textOp(ops, QStringLiteral("= $55.95"))->y1, sub->y1 + 440 + 2 * 310);
        const DrawOp *arrow = textOp(ops, QString(kArrow));
        // The arrow points at the shipping amount: it shares that line and stands 90 to the left
        // of the labels at 8784.
        QCOMPARE(at(arrow), QStringLiteral("8694,%1").arg(sub->y1 + 440));
    }
};

// The process is prepared before the application object exists, so that its settings are in place
// when Qt starts up. A GUI application is needed because the PDF test paints text with fonts. The
// return value is the number of failed tests, so zero means success.
int main(int argc, char **argv)
{
    TestEnvironment::prepareProcess();
    QGuiApplication app(argc, argv);
    tst_OrderDocs t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_orderdocs.moc"
