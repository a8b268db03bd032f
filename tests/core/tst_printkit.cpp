// The page-output kit on the recording surface, and the paged surface on a PDF file.

#include "core/AppError.h"
#include "core/files/FileResolver.h"
#include "core/model/modGlobals.h"
#include "core/printing/PainterSurface.h"
#include "core/printing/PrintFonts.h"
#include "core/printing/PrinterModule.h"
#include "core/printing/RecordingSurface.h"

#include <QFontInfo>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Sets the page scale and turns the surface upright. At zoom 0.75 gInch becomes 1080 and at 0.5 it
// becomes 720, so at half zoom a page 8.5 inches wide measures 6120 units. Both values are globals
// and stay set for later surfaces in the same test.
void portraitAtZoom(float zoom, RecordingSurface &s)
{
    gZoom = zoom;
    gInch = RoundToInt16(1440.0f * zoom);
    SetOrientation(s, Orientation::Portrait);
}

// The media boxes of a PDF file's pages, in page order ("612x792").
QStringList mediaBoxes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty list, so the caller's comparison fails with a
    // readable difference.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps each byte to one character, so the binary streams in a PDF cannot upset the
    // decoding or shift the text being searched.
    const QString text = QString::fromLatin1(f.readAll());
    QStringList out;
    // Matches boxes that start at 0 0 and are written as plain text in exactly this spacing.
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    auto it = box.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Box sizes are in points, 72 to the inch, and may carry decimals. Rounding gives stable
        // text: 8.5 by 11 inches reads as 612x792.
        out << QString::number(qRound(m.captured(1).toDouble())) + QLatin1Char('x')
                   + QString::number(qRound(m.captured(2).toDouble()));
    }
    return out;
}

} // namespace

// Qt Test runs init() before each test function and each data row, then passes the row's columns
// through QFETCH. Most tests set the page globals, call the kit on a RecordingSurface and compare
// its rows, where T is text, F a filled bar, L a line, B a box and P a picture, each with its
// coordinates. Text rows also carry the font, the size and a b for bold. The paged tests write a
// real PDF and inspect the file afterwards.
class PrintKitTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The kit reads its scale, margin and footer switch from globals that tests change, for
        // instance gPrintCallLine, so each test has to start from the reset state.
        ResetGlobals();
        gOrderInfo.OrderPhone = QStringLiteral("800-555-0100");
    }

    void alignment_data()
    {
        QTest::addColumn<Orientation>("orientation");
        QTest::addColumn<int>("margin");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("centred");
        // Both columns are the x where the text starts. In portrait the page is 12240 units wide
        // and the text 1440: centred is (12240 - 1440) / 2 = 5400, and right is 12240 - 1440 - 720
        // = 10080.
        QTest::addColumn<double>("right");
        // Fixed metrics at 12 points: 120 units a character, 12 characters an inch.
        QTest::newRow("portrait, an inch wide")
            << Orientation::Portrait << 720 << QStringLiteral("ABCDEFGHIJKL") << 5400.0 << 10080.0;
        // The page is now 15840 wide: (15840 - 1440) / 2 = 7200 and 15840 - 1440 - 720 = 13680.
        // Centring takes no account of the margin.
        QTest::newRow("landscape, an inch wide")
            << Orientation::Landscape << 720 << QStringLiteral("ABCDEFGHIJKL") << 7200.0 << 13680.0;
        // 110 characters take 13200 units on a page of 12240. The start goes negative and is not
        // held at zero: -960 / 2 = -480 centred, -960 on the right.
        QTest::newRow("wider than the page")
            << Orientation::Portrait << 0 << QString(110, QLatin1Char('x')) << -480.0 << -960.0;
    }
    void alignment()
    {
        QFETCH(Orientation, orientation);
        QFETCH(int, margin);
        QFETCH(QString, text);
        QFETCH(double, centred);
        QFETCH(double, right);
        RecordingSurface s;
        portraitAtZoom(1.0f, s);
        // Replaces the portrait setting just made, so that the landscape row has its own page
        // width with the zoom still at 1.
        SetOrientation(s, orientation);
        gMargin = qint16(margin);
        s.setFontSize(12);
        CenterX(s, text);
        QCOMPARE(s.CurrentX(), centred);
        RightAlignX(s, text);
        QCOMPARE(s.CurrentX(), right);
        PrintCentered(s, text);
        PrintRight(s, text);
        // Both texts land at y 0, so neither print call ends the line.
        QCOMPARE(s.rows(0), (QStringList{QStringLiteral("T %1,0 Arial 12 %2").arg(centred).arg(text),
                                         QStringLiteral("T %1,0 Arial 12 %2").arg(right).arg(text)}));
        // The position stays at the end of the last text. In the first row that is 10080 + 1440 =
        // 11520, which is the page width less the margin.
        QCOMPARE(s.CurrentX(), right + text.size() * 120.0);
    }

    void rightAlignmentKeepsTheMargin()
    {
        RecordingSurface s;
        portraitAtZoom(1.0f, s);
        gMargin = 720;
        s.setFontSize(10); // 20 characters: 2000 units
        RightAlignX(s, QString(20, QLatin1Char('m')));
        // 12240 - 2000 - 720 = 9520.
        QCOMPARE(s.CurrentX(), 9520.0);
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // A line ends at CR followed by LF and nowhere else. A pair closes the line before it, so
        // text that ends in a pair gets no extra empty line, while a pair on its own gives one
        // empty line.
        QTest::newRow("empty line between pairs") << QStringLiteral("a\r\n\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("ending in a pair") << QStringLiteral("a\r\n") << QStringList{"a"};
        QTest::newRow("empty text") << QString() << QStringList{};
        QTest::newRow("lone LF stays") << QStringLiteral("a\nb") << QStringList{"a\nb"};
        QTest::newRow("lone CR stays") << QStringLiteral("a\rb") << QStringList{"a\rb"};
        QTest::newRow("a pair alone") << QStringLiteral("\r\n") << QStringList{""};
        QTest::newRow("LF before CR is no pair") << QStringLiteral("a\n\rb\r\nc") << QStringList{"a\n\rb", "c"};
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        // Something is left in the list on purpose: SplitLines has to replace it, also when the
        // text is empty and there are no lines to store.
        gLines = QStringList{QStringLiteral("left over")};
        SplitLines(text);
        QCOMPARE(gLines, lines);
        QCOMPARE(int(gNumLines), int(lines.size()));
    }

    void printLinesStepByLineOrByLineFeed()
    {
        RecordingSurface s;
        portraitAtZoom(0.75f, s);
        s.setFontSize(10); // 230 a line
        s.setCurrentY(100);
        // The empty middle line prints nothing but still takes its height: text at 100, nothing at
        // 330, text at 560, and the position ends at 790 with x back at 0.
        PrintLines(s, 1800, QStringLiteral("one\r\n\r\ntwo"));
        QCOMPARE(s.rows(0), (QStringList{"T 1800,100 Arial 10 one", "T 1800,560 Arial 10 two"}));
        QCOMPARE(s.CurrentY(), 790.0);
        QCOMPARE(s.CurrentX(), 0.0);
        RecordingSurface spaced;
        portraitAtZoom(0.75f, spaced);
        spaced.setFontSize(10);
        // Here the step is the line feed of the zoom, 220 * 0.75 = 165, and not the font's line
        // height of 230. The x position ends behind the last text, 300 plus one character of 100.
        PrintLinesSpaced(spaced, 300, QStringLiteral("a\r\nb"));
        QCOMPARE(spaced.rows(0), (QStringList{"T 300,0 Arial 10 a", "T 300,165 Arial 10 b"}));
        QCOMPARE(spaced.CurrentY(), 330.0);
        QCOMPARE(spaced.CurrentX(), 400.0); // the line is kept
    }

    void lineSteps()
    {
        RecordingSurface s;
        portraitAtZoom(0.75f, s);
        s.setCurrentX(77);
        // At zoom 0.75 the plain feed is 220 * 0.75 = 165 and the wide one 260 * 0.75 = 195.
        // LineFeedN moves by multiples of the plain feed, 2.5 * 165 = 412.5, and LineFeedN240 by
        // 240 units a line, 2 * 240 * 0.75 = 360. None of them touches x.
        LineFeed(s);
        QCOMPARE(s.CurrentY(), 165.0);
        LineFeedWide(s);
        QCOMPARE(s.CurrentY(), 360.0);
        LineFeedN(s, 2.5f);
        QCOMPARE(s.CurrentY(), 772.5);
        LineFeedN240(s, 2.0f);
        QCOMPARE(s.CurrentY(), 1132.5);
        QCOMPARE(s.CurrentX(), 77.0);
    }

    void orientation_data()
    {
        QTest::addColumn<int>("argument");
        QTest::addColumn<Orientation>("orientation");
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        // Portrait is chosen by the value 1 alone; the other rows show that zero, negative and
        // larger values fall to landscape.
        QTest::newRow("1 portrait") << 1 << Orientation::Portrait << 8.5f << 11.0f;
        QTest::newRow("2 landscape") << 2 << Orientation::Landscape << 11.0f << 8.5f;
        QTest::newRow("0 landscape") << 0 << Orientation::Landscape << 11.0f << 8.5f;
        QTest::newRow("3 landscape") << 3 << Orientation::Landscape << 11.0f << 8.5f;
        QTest::newRow("-1 landscape") << -1 << Orientation::Landscape << 11.0f << 8.5f;
    }
    void orientation()
    {
        QFETCH(int, argument);
        QFETCH(Orientation, orientation);
        QFETCH(float, width);
        QFETCH(float, height);
        RecordingSurface s;
        SetOrientation(s, Orientation(argument));
        QCOMPARE(s.Orientation(), orientation);
        QCOMPARE(gPageWidthInches, width);
        QCOMPARE(gPageHeightInches, height);
        // With the reset globals an inch is 1440 units, so portrait is 12240 wide.
        QCOMPARE(s.Width(), width * 1440.0);
    }

    void pageTitleAndFooters()
    {
        RecordingSurface s;
        portraitAtZoom(1.0f, s);
        gMargin = 720;
        s.setFontName(QStringLiteral("Courier"));
        s.setFontSize(11);
        // The title brings its own font and size and ignores the caller's. It starts at (12240 -
        // 1320) / 2 = 5460, one margin down the page, and leaves x at 5460 + 1320 = 6780.
        PrintPageTitle(s, QStringLiteral("Clinic, 555")); // 11 characters at 12 points: 1320
        QCOMPARE(s.rows(0), QStringList{"T 5460,720 Arial 12 Clinic, 555"});
        QCOMPARE(s.CurrentY(), 720.0);
        QCOMPARE(s.CurrentX(), 6780.0);

        const QString notice2 = SheetNotice();
        const QString notice1 = RecordNotice();
        // The two notices must differ, or the rows below could not tell which footer printed which
        // text.
        QVERIFY(!notice1.isEmpty() && !notice2.isEmpty() && notice1 != notice2);
        const double right2 = 12240 - notice2.size() * 120.0 - 720;
        // Sheet footer without the call line: the notice alone, in the caller's font.
        RecordingSurface off;
        portraitAtZoom(1.0f, off);
        gMargin = 720;
        off.setFontSize(12); // a line is 276
        PrintSheetFooter(off);
        // The footer starts three lines and a margin above the page's lower edge: 15840 - 828 -
        // 720 = 14292. The start is the same with and without the call line.
        const double footerY = 15840 - 3 * 276 - 720;
        QCOMPARE(off.rows(0), QStringList{QStringLiteral("T %1,%2 Arial 12 %3").arg(right2).arg(footerY).arg(notice2)});

        // With the call line: two bold centred lines, then the notice two lines lower.
        gPrintCallLine = true;
        RecordingSurface on;
        portraitAtZoom(1.0f, on);
        gMargin = 720;
        on.setFontSize(12);
        PrintSheetFooter(on);
        const QString call1 = QStringLiteral("Call Corvane, Inc. toll free at 800-555-0100");
        const QString call2 = QStringLiteral("to order your video tape of this exercise program.");
        QCOMPARE(
            on.rows(0),
            (QStringList{
                QStringLiteral("T %1,%2 Arial 12b %3").arg((12240 - call1.size() * 120.0) / 2).arg(footerY).arg(call1),
                QStringLiteral("T %1,%2 Arial 12b %3")
                    .arg((12240 - call2.size() * 120.0) / 2)
                    .arg(footerY + 276)
                    .arg(call2),
                QStringLiteral("T %1,%2 Arial 12 %3").arg(right2).arg(footerY + 552).arg(notice2)}));
        // Bold is switched on for the two call lines and has to be off again for the notice and
        // for the caller.
        QVERIFY(!on.FontBold());

        // The record footer: Arial 10 at the zoom, measured in the caller's font, bold kept.
        RecordingSurface rec;
        portraitAtZoom(0.5f, rec);
        gMargin = 720;
        rec.setFontSize(6); // a line is 138
        rec.setFontBold(true);
        PrintNoticeFooter(rec);
        // The line height, 138, comes from the caller's 6 points, but the text is printed at 5
        // points and its width counted at 50 units a character. That gives y = 7920 - 414 - 360 =
        // 7146.
        const double y = 720 * 11.0 - 3 * 138 - 360;
        QCOMPARE(rec.rows(0), QStringList{QStringLiteral("T %1,%2 Arial 5b %3")
                                              .arg(720 * 8.5 - notice1.size() * 50.0 - 720)
                                              .arg(y)
                                              .arg(notice1)});
    }

    void shadedBar()
    {
        RecordingSurface s;
        portraitAtZoom(1.0f, s);
        s.setFontSize(10); // 230 a line
        s.setCurrentX(5);
        // The bar reaches an eighth of a line above y and a sixteenth below the line's end: 1000 -
        // 28.75 = 971.25 and 1000 + 230 + 14.375 = 1244.375.
        DrawShadedBar(s, 1440, 10800, 1000);
        QCOMPARE(s.rows(0), QStringList{"F 1440,971.25 10800,1244.375 #e0e0e0"});
        s.setFontSize(10.1); // 232.3 rounds to 232
        // The line height is rounded before it is used: with 232 the bar runs from 32500 - 29 to
        // 32500 + 232 + 14.5. The sum 32732 still fits in 16 bits, while 32600 + 232 = 32832 in
        // the next call exceeds 32767.
        DrawShadedBar(s, 0, 1, 32500);
        QCOMPARE(s.rows(0).last(), QStringLiteral("F 0,32471 1,32746.5 #e0e0e0"));
        QVERIFY_THROWS_EXCEPTION(AppError, DrawShadedBar(s, 0, 1, 32600)); // y + h passes 16 bits
    }

    void glyphsGiveBackTheFontName()
    {
        RecordingSurface s;
        s.setFontName(QStringLiteral("Arial"));
        s.setFontSize(10);
        s.setCurrentX(100);
        // Each glyph is printed in the symbol font at the caller's size and moves x by one
        // character, so three in a row start at 100, 200 and 300 on one line.
        PrintCheckBox(s, true);
        PrintCheckBox(s, false);
        PrintArrow(s);
        QCOMPARE(s.rows(0), (QStringList{QStringLiteral("T 100,0 Wingdings 10 ") + QChar(254),
                                         QStringLiteral("T 200,0 Wingdings 10 ") + QChar(111),
                                         QStringLiteral("T 300,0 Wingdings 10 ") + QChar(231)}));
        QCOMPARE(s.FontName(), QStringLiteral("Arial"));
        QCOMPARE(s.FontSize(), 10.0);
        QCOMPARE(s.CurrentX(), 400.0);
    }

    void numberForm_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // A number that is not negative has a space where the minus sign would be, and each form
        // ends in a space. Column widths depend on both.
        QTest::newRow("positive") << 5.0 << " 5 ";
        QTest::newRow("negative") << -12.0 << "-12 ";
        QTest::newRow("zero") << 0.0 << " 0 ";
        QTest::newRow("fraction") << 19.95 << " 19.95 ";
    }
    void numberForm()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(PrintSurface::numberForm(value), text);
        RecordingSurface s;
        s.setFontSize(10);
        // Without the second argument the position stays behind the number: " 5 " is three
        // characters, 300 units. With true the line is ended, so x returns to 0 and y moves down
        // by 230.
        s.PrintNumber(value);
        QCOMPARE(s.CurrentX(), text.size() * 100.0);
        s.PrintNumber(value, true);
        QCOMPARE(s.CurrentX(), 0.0);
        QCOMPARE(s.CurrentY(), 230.0);
    }

    void linesAndBoxesLeaveThePositionAtTheirEnd()
    {
        RecordingSurface s;
        s.Line(1, 2, 3, 4);
        QCOMPARE(QPointF(s.CurrentX(), s.CurrentY()), QPointF(3, 4));
        s.Box(10, 20, 5, 6);
        QCOMPARE(QPointF(s.CurrentX(), s.CurrentY()), QPointF(5, 6));
        QCOMPARE(s.rows(0), (QStringList{"L 1,2 3,4", "B 10,20 5,6"}));
    }

    void picturesFromThePictureFolder()
    {
        QTemporaryDir dir;
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(dir.filePath(QStringLiteral("385_1.jpg")), "JPG"));
        QFile bad(dir.filePath(QStringLiteral("bad.jpg")));
        // This file exists and can be opened but holds no image data, which is a different failure
        // from the missing file.
        QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write("not a picture") > 0);
        bad.close();
        QTemporaryDir outside;
        QVERIFY(img.save(outside.filePath(QStringLiteral("x.jpg")), "JPG"));
        gPicturePath = dir.path() + QLatin1Char('/');
        // Called once the files exist and the picture path is set, before the first lookup.
        FileResolver::invalidate();
        RecordingSurface s;
        s.setCurrentX(11);
        s.setCurrentY(12);
        // Finds the lower-case file on disk in spite of the capitals. The surface records corners,
        // not sizes: 720 + 2880 = 3600 and 900 + 2160 = 3060.
        PaintPictureFile(s, QStringLiteral("385_1.JPG"), 720, 900, 2880, 2160); // stored upper case
        PaintPictureFile(s, QStringLiteral("missing.JPG"), 0, 0, 10, 10);
        PaintPictureFile(s, QStringLiteral("bad.jpg"), 0, 0, 10, 10);
        PaintPictureFile(s, QString(), 0, 0, 10, 10);
        // Both temporary folders share a parent, so this relative path names a picture that
        // exists. It is left out for lying outside the picture folder, as is the absolute path
        // that follows.
        PaintPictureFile(s, QStringLiteral("../") + QFileInfo(outside.path()).fileName() + QStringLiteral("/x.jpg"), 0,
                         0, 10, 10);
        PaintPictureFile(s, outside.filePath(QStringLiteral("x.jpg")), 0, 0, 10, 10);
        QCOMPARE(s.rows(0), QStringList{"P 720,900 3600,3060 385_1.jpg"});
        // Painting a picture, or leaving one out, does not move the print position.
        QCOMPARE(QPointF(s.CurrentX(), s.CurrentY()), QPointF(11, 12));
    }

    void fontsOfThePrintout()
    {
        // QFontInfo reports the font that was actually matched, so a silent substitution on the
        // machine shows up here.
        QCOMPARE(QFontInfo(PrintFonts::font(QStringLiteral("Arial"), 12, false)).family(),
                 QStringLiteral("Liberation Sans"));
        const QFont symbols = PrintFonts::font(QStringLiteral("Wingdings"), 12, false);
        QCOMPARE(QFontInfo(symbols).family(), QStringLiteral("Wingdings"));
        // The raw font looks in this one font file. A QFont could draw a missing symbol from a
        // fallback font and hide the gap.
        const QRawFont raw = QRawFont::fromFont(symbols);
        for (int code : {254, 111, 231})
            QVERIFY2(raw.supportsCharacter(QChar(code)), qPrintable(QString::number(code)));
        // One line of Arial 10 is about 230 twips; widths scale with the size.
        const TextMetrics &m = fontMetrics();
        QVERIFY(qAbs(m.height(QStringLiteral("Arial"), 10, false) - 230) < 3);
        const double w10 = m.width(QStringLiteral("Arial"), 10, false, QStringLiteral("Exercise sheets "));
        const double w5 = m.width(QStringLiteral("Arial"), 5, false, QStringLiteral("Exercise sheets "));
        QVERIFY(qAbs(w10 - 2 * w5) < 0.5);
        // A trailing space must count in the width, since text printed next starts where the
        // previous text ended.
        QVERIFY(m.width(QStringLiteral("Arial"), 10, false, QStringLiteral("a "))
                > m.width(QStringLiteral("Arial"), 10, false, QStringLiteral("a")));
    }

    void pagedSurfaceBreaksLazilyAndTurnsTheNextPage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("job.pdf"));
        {
            // The inner block ends the writer's life, so the file is complete before mediaBoxes
            // reads it.
            QPdfWriter pdf(path);
            PainterSurface s(pdf, QMarginsF(0.25, 0.25, 0.25, 0.25));
            QVERIFY(!s.jobOpen());
            s.setOrientation(Orientation::Portrait);
            s.Print(QStringLiteral("cover"));
            QVERIFY(s.jobOpen());
            // Nothing is started yet: the break waits for the next output, which is why the
            // orientation can still be changed on the following line.
            s.NewPage();
            s.setOrientation(Orientation::Landscape); // after the break: turns the page that follows it
            s.Print(QStringLiteral("sheet 1"));
            s.NewPage();
            s.Print(QStringLiteral("sheet 2"));
            s.NewPage(); // a break at the end prints no blank page
            s.EndDoc();
            QVERIFY(!s.jobOpen());
            // Three calls of NewPage and four stretches of the job, but the last stretch is empty
            // and starts no page.
            QCOMPARE(s.pagesStarted(), 3);
        }
        QCOMPARE(mediaBoxes(path), (QStringList{"612x792", "792x612", "792x612"}));
    }

    void picturesArePrintedAtTheirPrintedSize()
    {
        QTemporaryDir dir;
        QImage big(1600, 1200, QImage::Format_RGB32);
        big.fill(Qt::darkGreen);
        QVERIFY(big.save(dir.filePath(QStringLiteral("big.jpg")), "JPG"));
        QImage small(320, 240, QImage::Format_RGB32);
        small.fill(Qt::darkRed);
        QVERIFY(small.save(dir.filePath(QStringLiteral("small.jpg")), "JPG"));
        const QString path = dir.filePath(QStringLiteral("pictures.pdf"));
        {
            QPdfWriter pdf(path);
            // Set before the surface is built on the writer.
            pdf.setResolution(1200);
            PainterSurface s(pdf, QMarginsF(0.25, 0.25, 0.25, 0.25));
            // Two inches by one and a half: 600 by 450 dots at 300 dots per inch.
            s.PaintPicture(dir.filePath(QStringLiteral("big.jpg")), 720, 720, 2880, 2160);
            // 320 dots over two inches is only 160 per inch, below the limit, so the picture goes
            // in at its own size and is not enlarged.
            s.PaintPicture(dir.filePath(QStringLiteral("small.jpg")), 720, 4320, 2880, 2160);
            s.EndDoc();
        }
        QProcess list;
        list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
        // Needs the pdfimages tool on the path; if it cannot be started this check fails.
        QVERIFY(list.waitForFinished(20000));
        QStringList sizes;
        // The first two rows are the column headings and the rule below them.
        for (const QString &row : QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n')).mid(2)) {
            // The columns are padded with spaces, so runs of them are collapsed before the split.
            // Cells 3 and 4 hold width and height, and the blank last row has too few cells to
            // count.
            const QStringList cells = row.simplified().split(QLatin1Char(' '));
            if (cells.size() > 4)
                sizes << cells[3] + QLatin1Char('x') + cells[4];
        }
        QCOMPARE(sizes, (QStringList{"600x450", "320x240"}));
    }

    void pagedSurfaceFailsOnAFolderThatCannotBeWritten()
    {
        QPdfWriter pdf(QStringLiteral("/nonexistent-folder/job.pdf"));
        PainterSurface s(pdf, QMarginsF());
        try {
            // The job is opened by the first output, not by the constructor, so the failure
            // surfaces here.
            s.Print(QStringLiteral("x"));
            QFAIL("no error");
        } catch (const AppError &e) {
            QCOMPARE(e.number(), 482);
        }
        // A job that failed to start must not count as open.
        QVERIFY(!s.jobOpen());
    }
};

// Creates an application object for the run, which Qt needs for the fonts and the painting above.
QTEST_MAIN(PrintKitTest)
#include "tst_printkit.moc"
