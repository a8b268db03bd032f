#pragma once

// The page-output kit that every printed document uses: centred and right-aligned text,
// the symbol glyphs, the page title, the two footers, the line splitter, pictures, the
// shaded bar behind headings, the fixed line steps and the page size by orientation.
// The print state is in core/model/modGlobals.h (gZoom, gInch, gMargin, ...).

#include "core/model/States.h"
#include "core/printing/PrintSurface.h"

#include <QString>

// Rounding as the documents round: to the nearest integer, halves to the even one; a
// value beyond 16 bits is error 6 "Overflow".
qint16 RoundToInt16(double value);

void CenterX(PrintSurface &surface, const QString &text);
void RightAlignX(PrintSurface &surface, const QString &text);
void PrintCentered(PrintSurface &surface, const QString &text);
void PrintCenteredLine(PrintSurface &surface, const QString &text);
void PrintRight(PrintSurface &surface, const QString &text);
// A ticked (254) or empty (111) box of the symbol font; the font name is given back.
void PrintCheckBox(PrintSurface &surface, bool ticked);
// The arrow (231) of the symbol font; the font name is given back.
void PrintArrow(PrintSurface &surface);
void PrintPageTitle(PrintSurface &surface, const QString &text);
// The page title of a clinic: name and phone, joined by a comma only when both are there.
QString ClinicTitle(const QString &name, const QString &phone);
// The text as it fits into width in the current font: whole, or cut with "..." at its end.
QString FitToWidth(const PrintSurface &surface, const QString &text, double width);
// The footer of the patient record and the order form.
void PrintNoticeFooter(PrintSurface &surface);
// The footer of the exercise sheets and the cover sheet, with the call line when
// gPrintCallLine is on.
void PrintSheetFooter(PrintSurface &surface);
// Fills gLines and gNumLines with the CR-LF lines of the text.
void SplitLines(const QString &text);
void PrintLines(PrintSurface &surface, qint16 x, const QString &text);
void PrintLinesSpaced(PrintSurface &surface, qint16 x, const QString &text);
// A picture of the picture folder stretched into the box; a missing or unreadable file,
// or a name that is not a plain file name, leaves the box empty.
void PaintPictureFile(PrintSurface &surface, const QString &fileName, qint16 x, qint16 y, qint16 width, qint16 height);
void DrawShadedBar(PrintSurface &surface, qint16 x1, qint16 x2, qint16 y);
void LineFeed(PrintSurface &surface);
void LineFeedN(PrintSurface &surface, float n);
void LineFeedWide(PrintSurface &surface);
void LineFeedN240(PrintSurface &surface, float n);
// Portrait, or landscape for any other value. Sets the page-size globals as well.
void SetOrientation(PrintSurface &surface, Orientation orientation);

// The maker's one-line notices and the call line of the sheet footer.
QString RecordNotice();
QString SheetNotice();
QString CallLine1();
QString CallLine2();

// Where a document in preview mode takes its next page from (the preview window).
class PreviewPages
{
public:
    virtual ~PreviewPages() = default;
    // The next page, cleared and sized; it keeps the position and font of the last one.
    virtual PrintSurface *NewPage() = 0;
};
PreviewPages *previewPages();
void setPreviewPages(PreviewPages *pages);
