// The header block, the text helpers, the exercise sheets and the cover sheet as the
// drawing operations they leave on the recording surface (fixed metrics: a character is
// 10 units per point wide, a line 23 units per point high).

#include "core/files/FileResolver.h"
#include "core/model/modGlobals.h"
#include "core/printing/PrinterModule.h"
#include "core/printing/RecordingSurface.h"
#include "core/printing/modPrinter.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Hands out the pages of a preview.
class FakePreviewPages : public PreviewPages
{
public:
    // Registers the object as the source of preview pages for as long as it lives. The destructor
    // clears the registration, so no pointer to a destroyed object stays behind.
    FakePreviewPages() { setPreviewPages(this); }
    ~FakePreviewPages() override { setPreviewPages(nullptr); }
    PrintSurface *NewPage() override
    {
        // Each surface is held by its own unique_ptr, so the pointer handed out stays valid when
        // the vector grows. The surfaces live until this object is destroyed.
        pages.push_back(std::make_unique<RecordingSurface>());
        return pages.back().get();
    }
    std::vector<std::unique_ptr<RecordingSurface>> pages;
};

// Builds a record whose values can be read back from its heading: number 2 prints as "(A2)
// Exercise 2: 10 reps, 5 sec hold, 3 sets". Pictures and instructions are left for the test to
// set.
ExerciseRecord exercise(int n)
{
    ExerciseRecord e;
    e.ExerciseID = n;
    e.code = QStringLiteral("A%1").arg(n);
    e.Desc = QStringLiteral("Exercise %1").arg(n);
    e.Reps = 10;
    e.Hold = 5;
    e.Sets = 3;
    return e;
}

// The header rows of a portrait sheet at full size with a margin of 720. The clinic line has 16
// characters, 1920 units at 12 points, and is centred: (12240 - 1920) / 2 = 5160. The site line
// sits one 10-point line, 230 units, below it. The labels start at 0.875 inch, 1260, and the
// second row follows 276 units later. Each value stands one inch to the right of its label.
const QStringList kHeader4{"T 5160,720 Arial 12 Clinic, 555-0100", "T 720,950 Arial 10 Site #: 42",
                           "T 720,1260 Arial 12 Patient:",         "T 2160,1260 Arial 12 Doe, Jane",
                           "T 720,1536 Arial 12 Usage:",           "T 2160,1536 Arial 12 Home",
                           "T 6120,1260 Arial 12 Provider:",       "T 7560,1260 Arial 12 Dr. A",
                           "T 6120,1536 Arial 12 Date:",           "T 7560,1536 Arial 12 5/6/2026"};

// Instructions at their full length of 75 characters that need more than two lines of
// their column: wrapped to three lines, in three short lines, in five, and with a word
// wider than the column.
const QString kThreeWrapped = QStringLiteral(
    "Lie on your back with knees bent, then slowly lift the hips up off the bed.");
const QString kThreeLines = QStringLiteral(
    "Lie on your back.\r\nBend both knees, keep feet flat.\r\nLift your hips slowly.");
const QString kFiveLines = QStringLiteral(
    "Sit tall.\r\nBreathe in.\r\nHold it.\r\nBreathe out.\r\nDrop the shoulders, repeat.");
const QString kLongWord = QStringLiteral("Watch the clip: www.lakeside.example/programs/knee/bridges/slow/clip001.mp4");

// Treats two text operations as boxes, with x2 as the width and the height taken from the metrics,
// and tells whether they share any area. The slack lets boxes touch: a line at 0 that is 230 high
// does not overlap one that starts at 230.
bool overlap(const TextMetrics &m, const DrawOp &a, const DrawOp &b)
{
    const double slack = 0.01;
    const double ha = m.height(a.font, a.size, a.bold);
    const double hb = m.height(b.font, b.size, b.bold);
    return a.x1 < b.x1 + b.x2 - slack && b.x1 < a.x1 + a.x2 - slack && a.y1 < b.y1 + hb - slack
           && b.y1 < a.y1 + ha - slack;
}

// The instructions of a page as drawn: the pieces that follow each picture, joined.
QStringList drawnInstructions(const std::vector<DrawOp> &ops, double zoom)
{
    // Gets one string per picture, in drawing order. A picture with no text after it leaves an
    // empty string.
    QStringList out;
    bool inInstruction = false;
    for (const DrawOp &op : ops) {
        if (op.kind == DrawOp::Picture) {
            out << QString();
            inInstruction = true;
        } else if (op.kind == DrawOp::Text) {
            // Once a bold or larger text appears, such as the next heading or the footer, the flag
            // stays off until another picture is drawn. The small tolerance keeps 11-point text in
            // when the zoom makes the size inexact.
            inInstruction = inInstruction && !op.bold && op.size <= 11 * zoom + 1e-6;
            if (inInstruction)
                out.last() += op.text;
        }
    }
    return out;
}

} // namespace

// Fills the program globals, prints to a recording surface and compares the operations left there
// with rows worked out by hand. A row reads as kind, position, font, size with "b" for bold, and
// text, so a change to spacing or drawing order shows up as a changed row. init() restores the
// globals before each run, which lets a test change them freely.
class PrintDocsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pictures;

    // Fills the first count slots with exercises numbered from 1 and sets the printed count to
    // match. Slots beyond the count keep what they had, so tests may loop over the whole array to
    // set pictures without printing more items.
    void setProgram(int count)
    {
        gNumExercises = qint16(count);
        for (int i = 0; i < count; ++i)
            gProgram.Exercises[size_t(i)] = exercise(i + 1);
    }
    // The notice is right-aligned to a margin of 720 at full size, where a 12-point character is
    // 120 wide. Callers pass the page height less three 276-unit lines and the margin, which is
    // 14292 on a portrait page.
    QString footerRow(double pageWidth, double y) const
    {
        return QStringLiteral("T %1,%2 Arial 12 %3")
            .arg(pageWidth - SheetNotice().size() * 120.0 - 720)
            .arg(y)
            .arg(SheetNotice());
    }

private slots:
    void initTestCase()
    {
        // The expected header date, 5/6/2026, depends on the US short date form, so the locale is
        // fixed whatever the machine uses.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The 4:3 shape matches the picture areas the tests expect, 2880 by 2160 and 4320 by 3240.
        QImage img(16, 12, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(m_pictures.filePath(QStringLiteral("1_1.jpg")), "JPG"));
    }

    // Qt Test calls this before each test function and again for each data row, so zoom, program
    // and picture path start the same every time.
    void init()
    {
        ResetGlobals();
        gZoom = 1.0f;
        gClinic.Name = QStringLiteral("Clinic");
        gClinic.Phone = QStringLiteral("555-0100");
        gSiteNumber = 42;
        gProgram.PatientName = QStringLiteral("Doe, Jane");
        gProgram.Usage = QStringLiteral("Home");
        gProgram.Provider = QStringLiteral("Dr. A");
        // The time of day is set as well, yet the expected header rows show the date alone.
        gProgram.Date = QDateTime(QDate(2026, 5, 6), QTime(10, 30));
        gPicturePath = m_pictures.path() + QLatin1Char('/');
        FileResolver::invalidate();
    }

    void headerBlock_data()
    {
        QTest::addColumn<float>("zoom");
        QTest::addColumn<double>("marginInches");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("sheets") << 1.0f << 0.5 << kHeader4.mid(1);
        // The wider margin moves the left labels and their values by half an inch, while the right
        // column stays at 6120, so that column does not follow the margin.
        QTest::newRow("patient record")
            << 1.0f << 1.0
            << QStringList{
                   "T 1440,950 Arial 10 Site #: 42", "T 1440,1260 Arial 12 Patient:", "T 2880,1260 Arial 12 Doe, Jane",
                   "T 1440,1536 Arial 12 Usage:",    "T 2880,1536 Arial 12 Home",     "T 6120,1260 Arial 12 Provider:",
                   "T 7560,1260 Arial 12 Dr. A",     "T 6120,1536 Arial 12 Date:",    "T 7560,1536 Arial 12 5/6/2026"};
        // At 0.75: an inch is 1080, the fonts 7.5 and 9 points.
        QTest::newRow("cover at 0.75")
            << 0.75f << 1.25
            << QStringList{
                   "T 1350,712.5 Arial 7.5 Site #: 42", "T 1350,945 Arial 9 Patient:", "T 2430,945 Arial 9 Doe, Jane",
                   "T 1350,1152 Arial 9 Usage:",        "T 2430,1152 Arial 9 Home",    "T 4590,945 Arial 9 Provider:",
                   "T 5670,945 Arial 9 Dr. A",          "T 4590,1152 Arial 9 Date:",   "T 5670,1152 Arial 9 5/6/2026"};
    }
    void headerBlock()
    {
        QFETCH(float, zoom);
        QFETCH(double, marginInches);
        QFETCH(QStringList, rows);
        RecordingSurface s;
        gZoom = zoom;
        gInch = RoundToInt16(1440.0f * zoom);
        gMargin = RoundToInt16(gInch * marginInches);
        gBaseFontSize = 12.0f;
        s.setFontSize(12.0f * zoom);
        s.setCurrentY(gInch * 0.5); // the open title line
        PrintHeaderBlock(s);
        QCOMPARE(s.rows(0), rows);
        QCOMPARE(s.CurrentX(), 0.0);
        // The header leaves the cursor at the left edge, two lines below its first label row. At
        // full size that is 1260 + 552 = 1812, the height at which the sheets draw their first
        // heading.
        QCOMPARE(s.CurrentY(), gInch * 0.875 + 2 * s.TextHeight());
    }

    void headerBlockEmptyValuesAndSiteZero()
    {
        RecordingSurface s;
        gInch = 1440;
        gMargin = 720;
        gBaseFontSize = 12.0f;
        gSiteNumber = 0;
        gProgram.PatientName.clear();
        gProgram.Usage.clear();
        PrintHeaderBlock(s);
        const QStringList rows = s.rows(0);
        // The surface starts at the top here, so the site line is 230 down, one 10-point line. A
        // site number of zero is printed like any other.
        QCOMPARE(rows.first(), QStringLiteral("T 720,230 Arial 10 Site #: 0"));
        QVERIFY(rows.contains(QStringLiteral("T 720,1536 Arial 12 Usage:"))); // the empty name still takes its line
        // Of the nine header rows, the two empty values draw nothing, which leaves seven.
        QCOMPARE(rows.size(), 7);
    }

    void formatExerciseParams_data()
    {
        QTest::addColumn<int>("reps");
        QTest::addColumn<int>("hold");
        QTest::addColumn<int>("sets");
        QTest::addColumn<QString>("text");
        QTest::newRow("plural") << 10 << 5 << 3 << "10 reps, 5 sec hold, 3 sets";
        QTest::newRow("singular, no hold") << 1 << 0 << 1 << "1 rep, 1 set";
        // The plural starts above one, so zero takes the singular form.
        QTest::newRow("zero reps") << 0 << 0 << 2 << "0 rep, 2 sets";
        // Only a hold of zero is left out; a negative one is printed as it is.
        QTest::newRow("negative hold") << 2 << -3 << 1 << "2 reps, -3 sec hold, 1 set";
    }
    void formatExerciseParams()
    {
        QFETCH(int, reps);
        QFETCH(int, hold);
        QFETCH(int, sets);
        QFETCH(QString, text);
        ExerciseRecord e;
        e.Reps = qint16(reps);
        e.Hold = qint16(hold);
        e.Sets = qint16(sets);
        QCOMPARE(FormatExerciseParams(e), text);
    }

    // Positions count from 1 and 0 means not found. The result is the earliest position of any of
    // the given characters, whichever it is: in "warm-up x" the hyphen at 5 wins over the blank at
    // 8.
    void findFirstOf_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::newRow("hyphen first") << 1 << "warm-up x" << 5;
        QTest::newRow("blank first") << 1 << "a b-c" << 2;
        // The blank at 2 lies before the start, so the hyphen at 4 is found. The result still
        // counts from the beginning of the text, not from the start position.
        QTest::newRow("from a later start") << 3 << "a b-c" << 4;
        QTest::newRow("at the start") << 2 << "a b-c" << 2;
        QTest::newRow("past the end") << 6 << "a b-c" << 0;
        QTest::newRow("none") << 1 << "abc" << 0;
        QTest::newRow("empty") << 1 << "" << 0;
    }
    void findFirstOf()
    {
        QFETCH(int, start);
        QFETCH(QString, text);
        QFETCH(int, position);
        QCOMPARE(int(FindFirstOf(start, text, QStringLiteral(" -"))), position);
    }

    void printWrapped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("rows");
        // 10 points: 100 units a character, 230 a line; the column starts at 1000.
        QTest::newRow("after the hyphen and the blank")
            << "warm-up exercise" << 500
            << QStringList{"T 1000,0 Arial 10 warm-", "T 1000,230 Arial 10 up ", "T 1000,460 Arial 10 exercise"};
        // The three pieces add up to 500 + 300 + 800 = 1600, exactly the width, so reaching the
        // limit does not break the line.
        QTest::newRow("all on one line") << "warm-up exercise" << 1600
                                         << QStringList{"T 1000,0 Arial 10 warm-", "T 1500,0 Arial 10 up ",
                                                        "T 1800,0 Arial 10 exercise"};
        // The second blank forms a piece of its own. "ab " fills the 300 units, so that blank
        // opens the next line and pushes "cd" to 1100.
        QTest::newRow("two blanks: a piece of one blank")
            << "ab  cd" << 300
            << QStringList{"T 1000,0 Arial 10 ab ", "T 1000,230 Arial 10  ", "T 1100,230 Arial 10 cd"};
        // A piece that is too wide breaks the line even when nothing is on it yet, so the text
        // starts at 230 and the first line stays empty.
        QTest::newRow("first piece too wide") << "abcdefgh" << 300 << QStringList{"T 1000,230 Arial 10 abcdefgh"};
        QTest::newRow("empty") << "" << 300 << QStringList{};
        QTest::newRow("a line break starts a line")
            << "ab\r\ncd" << 900 << QStringList{"T 1000,0 Arial 10 ab", "T 1000,230 Arial 10 cd"};
    }
    void printWrapped()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QStringList, rows);
        RecordingSurface s;
        s.setFontSize(10);
        // The cursor starts away from the column, so the rows prove that the text begins at the
        // given left edge and not at the current position.
        s.setCurrentX(5000);
        PrintWrapped(s, text, 1000, qint16(width));
        QCOMPARE(s.rows(0), rows);
        if (text.isEmpty()) {
            // Empty text draws nothing and uses no line, but still moves the cursor to the
            // column's left edge.
            QCOMPARE(s.CurrentX(), 1000.0);
            QCOMPARE(s.CurrentY(), 0.0);
        }
    }

    void sheetFourPerPage()
    {
        RecordingSurface s;
        SetOrientation(s, Orientation::Portrait);
        setProgram(1);
        ExerciseRecord &e = gProgram.Exercises[0];
        e.code = QStringLiteral("A1");
        e.Desc = QStringLiteral("Ankle pumps");
        // The file on disk ends in lower-case "jpg", and the expected row shows that name, so the
        // lookup works across a difference in case.
        e.Picture = {QStringLiteral("1_1.JPG"), QStringLiteral("1_2.JPG"), QString()}; // the second is missing
        e.Instruct = {QStringLiteral("Point and flex the foot."), QStringLiteral("Slowly."), QString()};
        PrintSurface *surface = &s;
        PrintExerciseSheets(surface, 4);
        // One page is enough, so the caller's pointer still refers to the surface it passed in.
        QCOMPARE(surface, &s);
        QCOMPARE(int(gInch), 1440);
        QCOMPARE(int(gMargin), 720);
        QCOMPARE(gBaseFontSize, 12.0f);
        QStringList expected = kHeader4;
        // The number is right-aligned against the margin: " 1. " has four characters, 480 units,
        // so it starts at 720 - 480 = 240. Instructions are drawn word by word at 110 units a
        // character, so "Point " takes 660 and "and " starts at 1380. The missing second picture
        // draws nothing, but its instruction keeps its column at 4320.
        expected << "T 240,1812 Arial 12b  1. "
                 << "T 720,1812 Arial 12b (A1) Ankle pumps: 10 reps, 5 sec hold, 3 sets"
                 << "P 720,2160 3600,4320 1_1.jpg"
                 << "T 720,4320 Arial 11 Point "
                 << "T 1380,4320 Arial 11 and "
                 << "T 1820,4320 Arial 11 flex "
                 << "T 2370,4320 Arial 11 the "
                 << "T 2810,4320 Arial 11 foot."
                 << "T 4320,4320 Arial 11 Slowly." << footerRow(12240, 15840 - 3 * 276 - 720);
        QCOMPARE(s.rows(0), expected);
        QCOMPARE(int(s.pages().size()), 1);
    }

    void sheetsTwoPerPageLayout()
    {
        RecordingSurface s;
        SetOrientation(s, Orientation::Landscape);
        setProgram(2);
        for (auto &e : gProgram.Exercises)
            e.Picture = {QStringLiteral("1_1.jpg"), QStringLiteral("1_1.jpg"), QStringLiteral("1_1.jpg")};
        PrintSurface *surface = &s;
        PrintExerciseSheets(surface, 2);
        const QStringList rows = s.rows(0);
        // The same 1920-unit clinic line centred on the landscape page: (15840 - 1920) / 2 = 6960.
        QCOMPARE(rows.first(), QStringLiteral("T 6960,720 Arial 12 Clinic, 555-0100"));
        // 3 by 2.25 inches at 0.5, 3.75 and 7 inches; the second item two 11-point lines below.
        const QStringList pictures = rows.filter(QRegularExpression(QStringLiteral("^P ")));
        QCOMPARE(pictures, (QStringList{"P 720,2160 5040,5400 1_1.jpg", "P 5400,2160 9720,5400 1_1.jpg",
                                        "P 10080,2160 14400,5400 1_1.jpg", "P 720,6254 5040,9494 1_1.jpg",
                                        "P 5400,6254 9720,9494 1_1.jpg", "P 10080,6254 14400,9494 1_1.jpg"}));
        // The first pictures end at 5400, and two 253-unit instruction lines bring the second
        // heading to 5906. Its pictures follow 348 lower, at 6254, the same distance as from 1812
        // to 2160 in the first item.
        QVERIFY(rows.contains(QStringLiteral("T 720,5906 Arial 12b (A2) Exercise 2: 10 reps, 5 sec hold, 3 sets")));
        QCOMPARE(rows.last(), footerRow(15840, 12240 - 3 * 276 - 720));
    }

    // A heading wider than the page between its margins prints in a smaller size, whole,
    // and the pictures below it stay where a short heading puts them.
    void longHeadingFitsThePage_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<Orientation>("orientation");
        QTest::newRow("4 per page") << 4 << Orientation::Portrait;
        QTest::newRow("2 per page") << 2 << Orientation::Landscape;
    }
    void longHeadingFitsThePage()
    {
        QFETCH(int, perPage);
        QFETCH(Orientation, orientation);
        RecordingSurface s;
        SetOrientation(s, orientation);
        setProgram(2);
        // With its code and parameters the heading has 158 characters, 18960 units at 12 points.
        // That is too wide for both the 10800 units between the portrait margins and the 14400
        // between the landscape ones.
        gProgram.Exercises[0].Desc = QStringLiteral(
            "Ankle pumps: bend the foot up and down at the ankle to keep the calf "
            "moving, slowly and in both directions, lying or sitting");
        for (auto &e : gProgram.Exercises)
            e.Picture = {QStringLiteral("1_1.jpg"), QString(), QString()};
        PrintSurface *surface = &s;
        PrintExerciseSheets(surface, qint16(perPage));
        const auto &ops = s.ops();
        // These point into the surface's own list of operations, so nothing may be drawn on it
        // while they are in use.
        const DrawOp *heading = nullptr;
        const DrawOp *shortHeading = nullptr;
        QList<double> pictureY;
        for (const DrawOp &op : ops) {
            if (op.kind == DrawOp::Text && op.text.startsWith(QLatin1String("(A1) ")))
                heading = &op;
            if (op.kind == DrawOp::Text && op.text.startsWith(QLatin1String("(A2) ")))
                shortHeading = &op;
            if (op.kind == DrawOp::Picture)
                pictureY << op.y1;
        }
        QVERIFY(heading && shortHeading);
        // The heading was found by its beginning, so finding the parameters at its end shows that
        // one operation holds the whole text.
        QVERIFY(heading->text.endsWith(QLatin1String("10 reps, 5 sec hold, 3 sets")));
        QVERIFY(heading->size < 12 && heading->bold);
        QVERIFY(heading->x1 + heading->x2 <= s.Width() - 720);
        QCOMPARE(shortHeading->size, 12.0);
        QCOMPARE(pictureY.size(), 2);
        // Equal distances mean that the smaller heading does not pull its picture up or push it
        // down. Comparing distances also spares the test the layout numbers of either orientation.
        QCOMPARE(pictureY[0] - heading->y1, pictureY[1] - shortHeading->y1);
    }

    // No text prints over another: an instruction that needs more than the two lines
    // under its picture prints in smaller type, or cut with "..." where even the smallest
    // does not hold it, and the items stay where short instructions put them.
    void instructionsKeepToTheirLines_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<bool>("printingFonts");
        QTest::addColumn<float>("zoom");
        QTest::newRow("4 per page") << 4 << false << 1.0f;
        QTest::newRow("2 per page") << 2 << false << 1.0f;
        QTest::newRow("4 per page, printing fonts") << 4 << true << 1.0f;
        QTest::newRow("2 per page, printing fonts") << 2 << true << 1.0f;
        QTest::newRow("4 per page, preview at 0.75") << 4 << true << 0.75f;
    }
    void instructionsKeepToTheirLines()
    {
        QFETCH(int, perPage);
        QFETCH(bool, printingFonts);
        QFETCH(float, zoom);
        gZoom = zoom;
        const TextMetrics &metrics = printingFonts ? fontMetrics() : fixedMetrics();
        // Both surfaces go through the same steps, so the instructions are the only difference
        // between the two printed results.
        const auto print = [&](RecordingSurface &s) {
            SetOrientation(s, perPage == 2 ? Orientation::Landscape : Orientation::Portrait);
            PrintSurface *surface = &s;
            PrintExerciseSheets(surface, qint16(perPage));
        };
        setProgram(5);
        for (auto &e : gProgram.Exercises)
            e.Picture = {QStringLiteral("1_1.jpg"), QStringLiteral("1_1.jpg"), QStringLiteral("1_1.jpg")};
        // The same program printed without instructions, kept as the reference for where
        // everything else belongs.
        RecordingSurface plain(metrics);
        print(plain);
        for (auto &e : gProgram.Exercises)
            e.Instruct = {kThreeWrapped, kThreeLines, kFiveLines};
        // The second item gets the long word in place of the three short lines, which matters for
        // the count at the end of the test.
        gProgram.Exercises[1].Instruct[1] = kLongWord;
        RecordingSurface s(metrics);
        print(s);

        QCOMPARE(s.pages().size(), plain.pages().size());
        QStringList drawn;
        for (size_t p = 0; p < s.pages().size(); ++p) {
            const auto &ops = s.pages()[p].ops;
            // Starting b after a compares each pair on the page once and never an operation with
            // itself.
            for (size_t a = 0; a < ops.size(); ++a)
                for (size_t b = a + 1; b < ops.size(); ++b)
                    if (ops[a].kind == DrawOp::Text && ops[b].kind == DrawOp::Text)
                        QVERIFY2(!overlap(metrics, ops[a], ops[b]),
                                 qPrintable(RecordingSurface::row(ops[a]) + QStringLiteral(" over ")
                                            + RecordingSurface::row(ops[b])));
            drawn << drawnInstructions(ops, zoom);
            // The pictures, headings and footers stand where they stand with short instructions.
            const auto &plainOps = plain.pages()[p].ops;
            QList<QPointF> where, plainWhere;
            // Picks out what must not move. Bold catches a heading at any size, and 12 points
            // catches the header and footer texts, while instructions are at most 11 points and
            // drop out.
            for (const DrawOp &op : ops)
                if (op.kind == DrawOp::Picture || op.bold || op.size == 12 * zoom)
                    where << QPointF(op.x1, op.y1);
            for (const DrawOp &op : plainOps)
                if (op.kind == DrawOp::Picture || op.bold || op.size == 12 * zoom)
                    plainWhere << QPointF(op.x1, op.y1);
            QCOMPARE(where, plainWhere);
        }
        // Five items with three pictures each, gathered over all pages in drawing order.
        QCOMPARE(drawn.size(), 15);
        // The index splits into item and instruction: 4 is item 2 (4 / 3 = 1) and its second
        // instruction (4 % 3 = 1), the long word.
        for (int i = 0; i < 15; ++i) {
            const QString text = gProgram.Exercises[size_t(i / 3)].Instruct[size_t(i % 3)];
            // Line breaks move the cursor but leave no text in the operations, so they have to go
            // before the comparison.
            const QString unbroken = QString(text).remove(QStringLiteral("\r\n"));
            const QString at = QStringLiteral("item %1, instruction %2: %3").arg(i / 3 + 1).arg(i % 3).arg(drawn[i]);
            // Whole, or a start of the text followed by "...".
            const bool whole = drawn[i] == unbroken;
            // More than 10 characters including the dots means that at least eight characters of
            // the instruction were kept, so a bare "..." does not pass.
            const bool cut = drawn[i].endsWith(QLatin1String("...")) && drawn[i].size() > 10
                             && unbroken.startsWith(drawn[i].chopped(3));
            QVERIFY2(whole || cut, qPrintable(at));
            if (text == kThreeWrapped || text == kThreeLines)
                QVERIFY2(whole, qPrintable(at)); // in smaller type
            if (text == kFiveLines)
                QVERIFY2(cut, qPrintable(at)); // three lines at the most, even in the smallest type
        }
        // Three lines of their own need smaller type in either layout.
        int smaller = 0;
        // "slowly." with its full stop is the last piece of the three short lines. The wrapped
        // instruction has the word without the stop, so it is not counted here.
        for (const DrawOp &op : s.pages()[0].ops)
            if (op.kind == DrawOp::Text && op.text == QLatin1String("slowly.")) {
                QVERIFY(op.size < 11 * zoom && op.size >= 6 * zoom - 1e-6);
                ++smaller;
            }
        // The first page holds perPage items and each but the second prints the word once: three
        // at 4 per page, one at 2 per page.
        QCOMPARE(smaller, perPage - 1); // item 2 has the long word in their place
    }

    void pages_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("pages");
        // An empty program still prints one page, with its header and footer. Otherwise the count
        // is items divided by items per page, rounded up, so 5 at 2 gives 3.
        QTest::newRow("no exercises") << 0 << 4 << 1;
        QTest::newRow("4 at 4") << 4 << 4 << 1;
        QTest::newRow("5 at 4") << 5 << 4 << 2;
        QTest::newRow("5 at 2") << 5 << 2 << 3;
        QTest::newRow("20 at 2") << 20 << 2 << 10;
        QTest::newRow("20 at 4") << 20 << 4 << 5;
    }
    void pages()
    {
        QFETCH(int, items);
        QFETCH(int, perPage);
        QFETCH(int, pages);
        gPrintCallLine = true;
        RecordingSurface s;
        SetOrientation(s, perPage == 2 ? Orientation::Landscape : Orientation::Portrait);
        setProgram(items);
        PrintSurface *surface = &s;
        PrintExerciseSheets(surface, qint16(perPage));
        QCOMPARE(int(s.pages().size()), pages);
        int item = 0;
        for (int p = 0; p < pages; ++p) {
            const QStringList rows = s.rows(p);
            QVERIFY(rows.first().endsWith(QLatin1String(" Clinic, 555-0100")));
            QCOMPARE(rows.filter(QStringLiteral(" Site #: 42")).size(), 1);
            QCOMPARE(rows.filter(CallLine1()).size(), 1);
            QVERIFY(rows.last().endsWith(SheetNotice()));
            // Each page holds its own items; the numbers end at the margin.
            for (const QString &r :
                 rows.filter(QRegularExpression(QStringLiteral("^T [0-9.]+,[0-9.]+ Arial 12b  \\d+\\. $")))) {
                ++item;
                const double x = r.section(QLatin1Char(' '), 1, 1).section(QLatin1Char(','), 0, 0).toDouble();
                // The number's text is its digits plus three characters, each 120 wide. Item 12
                // takes 600 units and must start at 120 to end at 720.
                QCOMPARE(x + (QString::number(item).size() + 3) * 120.0, 720.0);
                QVERIFY(r.endsWith(QStringLiteral(" %1. ").arg(item)));
            }
            // The counter runs on across pages, so an item repeated or left out at a page change
            // is noticed. With 5 at 2 it reads 2, 4 and 5.
            QCOMPARE(item, std::min(items, (p + 1) * perPage));
        }
    }

    void previewTakesEachFurtherPageFromThePreview()
    {
        FakePreviewPages preview;
        gPreviewMode = true;
        gZoom = 0.75f;
        RecordingSurface first(fixedMetrics());
        SetOrientation(first, Orientation::Landscape);
        // Leaves something on the page beforehand, so the test can tell that printing clears a
        // preview page that was already used.
        first.Print(QStringLiteral("old page"));
        setProgram(5);
        PrintSurface *surface = &first;
        PrintExerciseSheets(surface, 2);
        // Five items at two per page need three pages. The first is the surface passed in, so the
        // preview supplies two.
        QCOMPARE(int(preview.pages.size()), 2);
        // The pointer is passed by reference and ends on the last page printed, which here belongs
        // to the preview and not to the caller.
        QCOMPARE(surface, preview.pages.back().get());
        QVERIFY(!first.rows(0).contains(QStringLiteral("T 0,0 Arial 10 old page"))); // cleared
        QCOMPARE(first.rows(0).first(), QStringLiteral("T 5220,540 Arial 9 Clinic, 555-0100"));
        // The layout scales with the zoom: the margin is 540, the four characters take 90 each, so
        // x is 540 - 360 = 180, and y is 1812 * 0.75 = 1359.
        QVERIFY(preview.pages[1]->rows(0).contains(QStringLiteral("T 180,1359 Arial 9b  5. ")));
        QCOMPARE(int(gInch), 1080);
    }

    void coverSheet()
    {
        gPrintCallLine = false;
        // The empty line in the middle must take up space, while the break at the end must add
        // nothing.
        gOrderInfo.CoverText = QStringLiteral("Welcome\r\n\r\nBye\r\n");
        RecordingSurface s;
        SetOrientation(s, Orientation::Portrait);
        PrintCoverSheet(s);
        // The cover uses a margin of 1.25 inches, 1800, on both sides. Its text starts at 2088,
        // one line below the header's end at 1812. The empty line draws no operation but moves on
        // by 276, which puts "Bye" at 2640.
        QCOMPARE(s.rows(0), (QStringList{"T 5160,720 Arial 12 Clinic, 555-0100", "T 1800,950 Arial 10 Site #: 42",
                                         "T 1800,1260 Arial 12 Patient:", "T 3240,1260 Arial 12 Doe, Jane",
                                         "T 1800,1536 Arial 12 Usage:", "T 3240,1536 Arial 12 Home",
                                         "T 6120,1260 Arial 12 Provider:", "T 7560,1260 Arial 12 Dr. A",
                                         "T 6120,1536 Arial 12 Date:", "T 7560,1536 Arial 12 5/6/2026",
                                         "T 1800,2088 Arial 12 Welcome", "T 1800,2640 Arial 12 Bye",
                                         QStringLiteral("T %1,14292 Arial 12 %2")
                                             .arg(12240 - SheetNotice().size() * 120.0 - 1800)
                                             .arg(SheetNotice())}));
        QCOMPARE(int(gMargin), 1800);
        gOrderInfo.CoverText.clear();
        RecordingSurface empty;
        SetOrientation(empty, Orientation::Portrait);
        PrintCoverSheet(empty);
        // Without cover text, the ten header rows and the notice remain.
        QCOMPARE(empty.rows(0).size(), 11);
    }
};

QTEST_MAIN(PrintDocsTest)
#include "tst_printdocs.moc"
