#include "core/printing/modPrinter.h"

#include "core/BusyGuard.h"
#include "core/modHelpers.h"
#include "core/printing/PrinterModule.h"

#include <QRegularExpression>

namespace {

QString titleText()
{
    return ClinicTitle(gClinic.Name, gClinic.Phone);
}

QString shortDate(const QDateTime &date)
{
    return date.isValid() ? GeneralDate(QDateTime(date.date(), QTime(0, 0))) : QString();
}

qint16 sum16(qint32 a, qint32 b)
{
    return RoundToInt16(double(a) + double(b));
}

void printAt(PrintSurface &surface, qint16 x, const QString &text, bool lineEnd)
{
    surface.setCurrentX(x);
    if (lineEnd)
        surface.PrintLine(text);
    else
        surface.Print(text);
}

void startSheetPage(PrintSurface &surface)
{
    PrintPageTitle(surface, titleText());
    PrintHeaderBlock(surface);
}

// Smaller type for what does not fit, never below this many points.
constexpr double kSmallestPoints = 6.0;

// Makes the current type smaller in half-point steps, down to the smallest, until fits()
// holds; false when it holds at none of them (the type then stays at the smallest).
template<typename Fits>
bool shrinkToFit(PrintSurface &surface, const Fits &fits)
{
    const double smallest = kSmallestPoints * gZoom - 1e-6;
    for (double size = surface.FontSize(); !fits(); surface.setFontSize(size)) {
        size -= 0.5 * gZoom;
        if (size < smallest)
            return false;
    }
    return true;
}

const QRegularExpression &lineBreak()
{
    static const QRegularExpression pattern(QStringLiteral("\r\n|\n|\r"));
    return pattern;
}

// The pieces PrintWrapped sets a paragraph in, each a word with the blank or hyphen after it.
QStringList wrapPieces(const QString &part)
{
    QStringList pieces;
    qint32 position = 1;
    for (qint32 k = FindFirstOf(position, part, QStringLiteral(" -")); k > 0;
         k = FindFirstOf(position, part, QStringLiteral(" -"))) {
        pieces << part.mid(position - 1, k - position + 1);
        position = k + 1;
    }
    pieces << part.mid(position - 1);
    return pieces;
}

// A text as PrintWrapped sets it: its paragraphs, each as its pieces. Split once, it is
// measured in as many type sizes as fitting takes.
using WrapText = QList<QStringList>;

WrapText wrapText(const QString &text)
{
    WrapText paragraphs;
    for (const QString &part : text.split(lineBreak()))
        paragraphs << wrapPieces(part);
    return paragraphs;
}

// Where PrintWrapped puts the text in the current font, without drawing it: the number
// of lines down to the last one that holds a piece, and whether every piece stays inside
// the column.
struct WrapExtent
{
    int lines = 0;
    bool insideColumn = true;
};

WrapExtent wrapExtent(const PrintSurface &surface, const WrapText &paragraphs, qint16 x, qint16 width)
{
    WrapExtent extent;
    const double right = double(x) + double(width);
    int line = -1;
    for (const QStringList &pieces : paragraphs) {
        ++line;
        double cx = x;
        for (const QString &piece : pieces) {
            const double w = surface.TextWidth(piece);
            if (cx + w > right) {
                ++line;
                cx = x;
            }
            cx += w;
            if (!piece.isEmpty()) {
                extent.lines = line + 1;
                extent.insideColumn = extent.insideColumn && cx <= right;
            }
        }
    }
    return extent;
}

bool fitsBlock(const PrintSurface &surface, const WrapText &paragraphs, qint16 x, qint16 width, double height)
{
    const WrapExtent extent = wrapExtent(surface, paragraphs, x, width);
    return extent.insideColumn && extent.lines * surface.TextHeight(QStringLiteral("X")) <= height * (1.0 + 1e-9);
}

// The longest start of the text that fits the block with "..." after it, which takes
// the place of blanks and a full stop at the cut (binary search: a longer start never
// fits where a shorter one does not).
QString cutToBlock(const PrintSurface &surface, const QString &text, qint16 x, qint16 width, double height)
{
    const QString ellipsis = QStringLiteral("...");
    const auto candidate = [&](qsizetype n) {
        if (n > 0 && text[n - 1].isHighSurrogate())
            --n;
        QString cut = text.left(n);
        while (!cut.isEmpty() && (cut.back().isSpace() || cut.back() == QLatin1Char('.')))
            cut.chop(1);
        return cut + ellipsis;
    };
    qsizetype fits = -1;
    for (qsizetype lo = 0, hi = text.size() - 1; lo <= hi;) {
        const qsizetype mid = (lo + hi) / 2;
        if (fitsBlock(surface, wrapText(candidate(mid)), x, width, height)) {
            fits = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return fits < 0 ? QString() : candidate(fits);
}

// An instruction under its picture, kept within the lines the block leaves it: in the
// current type when it fits, else in smaller type, else cut with "..." at the smallest.
// The current font size is given back.
void printInstruction(PrintSurface &surface, const QString &text, qint16 x, qint16 width, double height)
{
    const double size = surface.FontSize();
    const WrapText paragraphs = wrapText(text);
    const bool fits = shrinkToFit(surface, [&] { return fitsBlock(surface, paragraphs, x, width, height); });
    PrintWrapped(surface, fits ? text : cutToBlock(surface, text, x, width, height), x, width);
    surface.setFontSize(size);
}

} // namespace

void PrintHeaderBlock(PrintSurface &surface)
{
    surface.setFontSize(10.0f * gZoom);
    surface.LineEnd();
    printAt(surface, gMargin, QStringLiteral("Site #: ") + QString::number(gSiteNumber), true);
    surface.setFontSize(double(gBaseFontSize) * double(gZoom));

    const qint16 leftLabel = gMargin;
    const qint16 leftValue = sum16(gMargin, gInch);
    const qint16 rightLabel = RoundToInt16(gInch * 4.25);
    const qint16 rightValue = sum16(rightLabel, gInch);

    surface.setCurrentY(gInch * 0.875);
    printAt(surface, leftLabel, QStringLiteral("Patient:"), false);
    printAt(surface, leftValue, gProgram.PatientName, true);
    printAt(surface, leftLabel, QStringLiteral("Usage:"), false);
    printAt(surface, leftValue, gProgram.Usage, true);

    surface.setCurrentY(gInch * 0.875);
    printAt(surface, rightLabel, QStringLiteral("Provider:"), false);
    printAt(surface, rightValue, gProgram.Provider, true);
    printAt(surface, rightLabel, QStringLiteral("Date:"), false);
    printAt(surface, rightValue, shortDate(gProgram.Date), true);
}

QString FormatExerciseParams(const ExerciseRecord &exercise)
{
    QString text = QString::number(exercise.Reps) + QStringLiteral(" rep");
    if (exercise.Reps > 1)
        text += QLatin1Char('s');
    if (exercise.Hold != 0)
        text += QStringLiteral(", ") + QString::number(exercise.Hold) + QStringLiteral(" sec hold");
    text += QStringLiteral(", ") + QString::number(exercise.Sets) + QStringLiteral(" set");
    if (exercise.Sets > 1)
        text += QLatin1Char('s');
    return text;
}

qint32 FindFirstOf(qint32 start, const QString &text, const QString &delimiters)
{
    const qint32 n = qint32(text.size());
    qint32 best = n + 1;
    if (start < 1)
        start = 1;
    for (const QChar c : delimiters) {
        const qint32 p = start > n ? 0 : qint32(text.indexOf(c, start - 1, Qt::CaseSensitive)) + 1;
        if (p >= 1 && p < best)
            best = p;
    }
    return best <= n ? best : 0;
}

void PrintWord(PrintSurface &surface, const QString &piece, qint16 x, qint16 width)
{
    if (surface.CurrentX() + surface.TextWidth(piece) > double(x) + double(width)) {
        surface.LineEnd();
        surface.setCurrentX(x);
    }
    surface.Print(piece);
}

void PrintWrapped(PrintSurface &surface, const QString &text, qint16 x, qint16 width)
{
    const QStringList paragraphs = text.split(lineBreak());
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        if (p > 0)
            surface.LineEnd();
        surface.setCurrentX(x);
        for (const QString &piece : wrapPieces(paragraphs[p]))
            PrintWord(surface, piece, x, width);
    }
}

void PrintExerciseSheets(PrintSurface *&surface, qint16 perPage)
{
    const BusyGuard busy;
    gBaseFontSize = 12.0f;
    gInch = RoundToInt16(gZoom * 1440.0f);
    gMargin = RoundToInt16(gInch * 0.5);

    const bool twoPerPage = perPage == 2;
    const qint16 height4 = RoundToInt16(gInch * 1.5);
    const qint16 width4 = RoundToInt16(gInch * 2.0);
    const qint16 pictureHeight = twoPerPage ? RoundToInt16(height4 * 1.5) : height4;
    const qint16 pictureWidth = twoPerPage ? RoundToInt16(width4 * 1.5) : width4;
    const std::array<qint16, 3> column{gMargin, twoPerPage ? RoundToInt16(gInch * 3.75) : RoundToInt16(gInch * 3.0),
                                       twoPerPage ? RoundToInt16(gInch * 7.0) : RoundToInt16(gInch * 5.5)};
    const int itemsPerPage = perPage > 0 ? perPage : 4;

    if (gPreviewMode)
        surface->Cls();
    startSheetPage(*surface);

    for (int i = 0; i < gNumExercises && i < kMaxExercises; ++i) {
        const ExerciseRecord &exercise = gProgram.Exercises[size_t(i)];
        if (i > 0 && i % itemsPerPage == 0) {
            PrintSheetFooter(*surface);
            if (gPreviewMode && previewPages())
                surface = previewPages()->NewPage();
            else
                surface->NewPage();
            startSheetPage(*surface);
        }
        surface->setFontBold(true);
        const QString number = QLatin1Char(' ') + QString::number(i + 1) + QStringLiteral(". ");
        surface->setCurrentX(gMargin - surface->TextWidth(number));
        surface->Print(number);
        surface->setCurrentX(gMargin);
        // A heading wider than the page between the margins prints smaller rather than lose
        // its repetitions and sets at the paper's edge; its line keeps the normal height.
        const QString heading = QLatin1Char('(') + exercise.code + QStringLiteral(") ") + exercise.Desc
                                + QStringLiteral(": ") + FormatExerciseParams(exercise);
        const double room = double(gInch) * double(gPageWidthInches) - 2.0 * gMargin;
        const double headingTop = surface->CurrentY();
        const double lineHeight = surface->TextHeight(QStringLiteral("X"));
        shrinkToFit(*surface, [&] { return surface->TextWidth(heading) <= room; });
        surface->PrintLine(heading);
        surface->setCurrentY(headingTop + lineHeight);
        surface->setFontSize(gBaseFontSize * gZoom);
        surface->setFontBold(false);

        const qint16 y = RoundToInt16(surface->CurrentY() + gInch * 0.05);
        surface->setFontSize((gBaseFontSize - 1.0f) * gZoom);
        // The next item starts two instruction lines below the pictures: what an
        // instruction prints stays within them.
        const double instructionRoom = 2 * surface->TextHeight(QStringLiteral("X"));
        for (size_t j = 0; j < 3; ++j) {
            PaintPictureFile(*surface, exercise.Picture[j], column[j], y, pictureWidth, pictureHeight);
            surface->setCurrentY(double(y) + pictureHeight);
            printInstruction(*surface, exercise.Instruct[j], column[j], pictureWidth, instructionRoom);
        }
        surface->setCurrentY(double(y) + pictureHeight + instructionRoom);
        surface->setFontSize(gBaseFontSize * gZoom);
    }
    PrintSheetFooter(*surface);
}

void PrintCoverSheet(PrintSurface &surface)
{
    const BusyGuard busy;
    gBaseFontSize = 12.0f;
    gInch = RoundToInt16(gZoom * 1440.0f);
    if (gPreviewMode)
        surface.Cls();
    gMargin = RoundToInt16(gInch * 1.25);
    PrintPageTitle(surface, titleText());
    PrintHeaderBlock(surface);
    surface.LineEnd();
    surface.setFontSize(12.0f * gZoom);
    PrintLines(surface, gMargin, gOrderInfo.CoverText);
    PrintSheetFooter(surface);
}
