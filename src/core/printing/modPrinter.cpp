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
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList paragraphs = text.split(lineBreak);
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        if (p > 0)
            surface.LineEnd();
        const QString &part = paragraphs[p];
        surface.setCurrentX(x);
        qint32 position = 1;
        qint32 k = FindFirstOf(position, part, QStringLiteral(" -"));
        while (k > 0) {
            PrintWord(surface, part.mid(position - 1, k - position + 1), x, width);
            position = k + 1;
            k = FindFirstOf(position, part, QStringLiteral(" -"));
        }
        PrintWord(surface, part.mid(position - 1), x, width);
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
        for (double size = surface->FontSize(); surface->TextWidth(heading) > room && size > 6.0 * gZoom;) {
            size -= 0.5 * gZoom;
            surface->setFontSize(size);
        }
        surface->PrintLine(heading);
        surface->setCurrentY(headingTop + lineHeight);
        surface->setFontSize(gBaseFontSize * gZoom);
        surface->setFontBold(false);

        const qint16 y = RoundToInt16(surface->CurrentY() + gInch * 0.05);
        surface->setFontSize((gBaseFontSize - 1.0f) * gZoom);
        for (size_t j = 0; j < 3; ++j) {
            PaintPictureFile(*surface, exercise.Picture[j], column[j], y, pictureWidth, pictureHeight);
            surface->setCurrentY(double(y) + pictureHeight);
            PrintWrapped(*surface, exercise.Instruct[j], column[j], pictureWidth);
        }
        surface->setCurrentY(double(y) + pictureHeight + 2 * surface->TextHeight(QStringLiteral("X")));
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
