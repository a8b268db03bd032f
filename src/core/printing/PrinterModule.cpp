/*
 * Places text, glyphs, bars and pictures on a surface for the printed documents. The helpers work
 * out positions from shared globals: units per inch, margin, zoom and page size, so a document
 * sets these before it calls them. Horizontal placement measures the text in the surface's current
 * font, which therefore has to be chosen first. Splitting text into lines also goes through
 * globals, and each split replaces the result of the last.
 */
#include "core/printing/PrinterModule.h"

#include "core/AppError.h"
#include "core/AppInfo.h"
#include "core/files/FileResolver.h"
#include "core/model/modGlobals.h"

#include <cmath>

namespace {
// Not owned: nothing here deletes it, and null means that no preview supplies pages.
PreviewPages *g_previewPages = nullptr;
const QString kSymbolFont = QStringLiteral("Wingdings");

// Size and weight stay in force for the glyph, and X moves on by the glyph's width.
void printGlyph(PrintSurface &surface, int code)
{
    const QString font = surface.FontName();
    surface.setFontName(kSymbolFont);
    surface.Print(QString(QChar(code)));
    surface.setFontName(font);
}

void footerPosition(PrintSurface &surface)
{
    // Three lines plus half an inch above the bottom edge. With 1440 units per inch, 11 inches and
    // lines of 230: 15840 - 690 - 720 = 14430. The line height is that of the font in force on
    // entry, so the callers' later font changes do not move the footer's start.
    surface.setCurrentY(double(gInch) * gPageHeightInches - 3 * surface.TextHeight(QStringLiteral("X")) - 0.5 * gInch);
}

double pageWidth()
{
    return double(float(gInch) * gPageWidthInches);
}
} // namespace

qint16 RoundToInt16(double value)
{
    const double r = std::nearbyint(value); // the default rounding mode: halves to even
    // Checked after rounding and before the cast, which is undefined out of range. 32767.4 passes
    // as 32767, 32767.5 rounds to 32768 and throws, as do infinity and NaN. Halves: 2.5 gives 2,
    // 3.5 gives 4.
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0)
        throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return qint16(r);
}

void CenterX(PrintSurface &surface, const QString &text)
{
    // A text wider than the page gets a negative X and sticks out equally on both sides.
    surface.setCurrentX((pageWidth() - surface.TextWidth(text)) / 2);
}

void RightAlignX(PrintSurface &surface, const QString &text)
{
    // On a page of 12240 with margin 720, a text 1520 wide starts at 10000 and ends at the margin.
    surface.setCurrentX(pageWidth() - surface.TextWidth(text) - gMargin);
}

void PrintCentered(PrintSurface &surface, const QString &text)
{
    CenterX(surface, text);
    surface.Print(text);
}

void PrintCenteredLine(PrintSurface &surface, const QString &text)
{
    CenterX(surface, text);
    surface.PrintLine(text);
}

void PrintRight(PrintSurface &surface, const QString &text)
{
    RightAlignX(surface, text);
    surface.Print(text);
}

void PrintCheckBox(PrintSurface &surface, bool ticked)
{
    printGlyph(surface, ticked ? 254 : 111);
}

void PrintArrow(PrintSurface &surface)
{
    printGlyph(surface, 231);
}

void PrintPageTitle(PrintSurface &surface, const QString &text)
{
    // Font and size must be set before CenterX, which measures with them. Both stay set
    // afterwards.
    surface.setFontName(QStringLiteral("Arial"));
    surface.setFontSize(gZoom * 12.0f);
    surface.setCurrentY(gInch * 0.5);
    CenterX(surface, text);
    surface.Print(text);
}

QString ClinicTitle(const QString &name, const QString &phone)
{
    const QString n = name.trimmed();
    const QString p = phone.trimmed();
    if (n.isEmpty() || p.isEmpty())
        return n.isEmpty() ? p : n;
    return n + QStringLiteral(", ") + p;
}

QString FitToWidth(const PrintSurface &surface, const QString &text, double width)
{
    if (surface.TextWidth(text) <= width)
        return text;
    const QString ellipsis = QStringLiteral("...");
    QString cut = text;
    // The dots count towards the width. With 100 units per character and a width of 600,
    // "Shoulder" becomes "Sho...". When no character fits beside the dots, the result is empty
    // rather than bare dots.
    while (!cut.isEmpty() && surface.TextWidth(cut + ellipsis) > width)
        cut.chop(1);
    cut = cut.trimmed();
    return cut.isEmpty() ? QString() : cut + ellipsis;
}

QString RecordNotice()
{
    return AppInfo::footerNotice1();
}

QString SheetNotice()
{
    return AppInfo::footerNotice2();
}

QString CallLine1()
{
    return QStringLiteral("Call Corvane, Inc. toll free at ") + gOrderInfo.OrderPhone;
}

QString CallLine2()
{
    return QStringLiteral("to order your video tape of this exercise program.");
}

void PrintNoticeFooter(PrintSurface &surface)
{
    footerPosition(surface);
    surface.setFontName(QStringLiteral("Arial"));
    surface.setFontSize(gZoom * 10.0f);
    PrintRight(surface, RecordNotice());
}

void PrintSheetFooter(PrintSurface &surface)
{
    footerPosition(surface);
    // The two call lines move Y down, so the notice lands on the third footer line; without them
    // it takes the first. Bold ends switched off, whatever it was before.
    if (gPrintCallLine) {
        surface.setFontBold(true);
        PrintCenteredLine(surface, CallLine1());
        PrintCenteredLine(surface, CallLine2());
        surface.setFontBold(false);
    }
    PrintRight(surface, SheetNotice());
}

void SplitLines(const QString &text)
{
    gLines.clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype pair = text.indexOf(QLatin1String("\r\n"), start);
        if (pair < 0)
            break;
        gLines.append(text.mid(start, pair - start));
        start = pair + 2;
    }
    // A break at the very end adds no empty line, but one in the middle does: "A", two breaks, "B"
    // gives "A", "", "B". Empty text gives no lines, and a lone CR or LF stays inside its line.
    if (start < text.size())
        gLines.append(text.mid(start));
    gNumLines = qint16(gLines.size());
}

void PrintLines(PrintSurface &surface, qint16 x, const QString &text)
{
    SplitLines(text);
    // The loop reads the shared list itself, so nothing called inside it may split another text.
    for (const QString &line : std::as_const(gLines)) {
        surface.setCurrentX(x);
        surface.PrintLine(line);
    }
}

void PrintLinesSpaced(PrintSurface &surface, qint16 x, const QString &text)
{
    SplitLines(text);
    for (const QString &line : std::as_const(gLines)) {
        surface.setCurrentX(x);
        surface.Print(line);
        // A fixed step instead of the font's line height; it leaves X alone, hence the X set for
        // each line.
        LineFeed(surface);
    }
}

void PaintPictureFile(PrintSurface &surface, const QString &fileName, qint16 x, qint16 y, qint16 width, qint16 height)
{
    if (fileName.isEmpty())
        return;
    try {
        const QString path = FileResolver::mediaFile(gPicturePath, fileName);
        if (!path.isEmpty())
            surface.PaintPicture(path, x, y, width, height);
    } catch (const AppError &) {
        // A picture that cannot be drawn leaves its place empty.
    }
}

void DrawShadedBar(PrintSurface &surface, qint16 x1, qint16 x2, qint16 y)
{
    // For y = 1000 and a line height of 230 the bar runs from 971.25 to 1244.375, an eighth of a
    // line above the text and a sixteenth below. FilledBox leaves the position at the bar's far
    // corner, so set X and Y again before printing the heading.
    const qint16 h = RoundToInt16(surface.TextHeight(QStringLiteral("X")));
    const double top = y - h / 8.0;
    // Added in 32 bits so that a sum beyond 16 bits raises the error instead of wrapping.
    const qint32 sum = qint32(y) + h;
    if (sum > 32767)
        throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    const double bottom = sum + h / 16.0;
    surface.FilledBox(x1, top, x2, bottom, qRgb(224, 224, 224));
}

void LineFeed(PrintSurface &surface)
{
    // 220 twips are 11 points at zoom 1; X is unchanged.
    surface.setCurrentY(surface.CurrentY() + double(220.0f * gZoom));
}

void LineFeedN(PrintSurface &surface, float n)
{
    surface.setCurrentY(surface.CurrentY() + double(220.0f * gZoom * n));
}

void LineFeedWide(PrintSurface &surface)
{
    surface.setCurrentY(surface.CurrentY() + double(260.0f * gZoom));
}

void LineFeedN240(PrintSurface &surface, float n)
{
    surface.setCurrentY(surface.CurrentY() + double(240.0f * gZoom * n));
}

void SetOrientation(PrintSurface &surface, Orientation orientation)
{
    const bool portrait = orientation == Orientation::Portrait;
    try {
        surface.setOrientation(portrait ? Orientation::Portrait : Orientation::Landscape);
    } catch (const AppError &) {
        // A printer that cannot turn the page prints it as it is.
    }
    // Set even when the surface refused to turn, so centring and footers follow the requested
    // orientation.
    gPageWidthInches = portrait ? 8.5f : 11.0f;
    gPageHeightInches = portrait ? 11.0f : 8.5f;
}

PreviewPages *previewPages()
{
    return g_previewPages;
}

void setPreviewPages(PreviewPages *pages)
{
    g_previewPages = pages;
}
