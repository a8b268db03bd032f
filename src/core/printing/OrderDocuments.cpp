/*
 * Draws the two one-page documents, the patient record and the order form, from the current
 * program and the clinic's data. Both first set the shared page measures (base font size, inch and
 * margin), which the drawing steps then read. The steps run from top to bottom and pass the
 * position on through the surface's current line, so their order is the layout. Tables on both
 * pages go through one ruled-table routine, and missing data is mostly printed as underscores to
 * be filled in by hand.
 */
#include "core/printing/OrderDocuments.h"

#include "core/BusyGuard.h"
#include "core/modHelpers.h"
#include "core/model/modGlobals.h"
#include "core/printing/OrderTotals.h"
#include "core/printing/PrinterModule.h"
#include "core/printing/modPrinter.h"

#include <functional>
#include <vector>

namespace {

const QString kUnderscores24(24, QLatin1Char('_'));
const QString kPhoneBlank = QStringLiteral("(____)___________________");
const QString kSignature = QStringLiteral("Signature: ___________________________");

QString titleText()
{
    return ClinicTitle(gClinic.Name, gClinic.Phone);
}

// A date as the printed pages show it, or the blank for no date.
QString printedDate(const QDateTime &date, const QString &blank)
{
    // The stored time of day is replaced by midnight, so two times on the same day print alike.
    return IsNoDate(date) ? blank : GeneralDate(QDateTime(date.date(), QTime(0, 0)));
}

qint16 add16(double a, double b)
{
    // The sum is formed in double and narrowed once, so two 16-bit measures are not cut off before
    // the rounding.
    return RoundToInt16(a + b);
}

void at(PrintSurface &surface, double x, const QString &text, bool lineEnd = false)
{
    surface.setCurrentX(x);
    if (lineEnd)
        surface.PrintLine(text);
    else
        surface.Print(text);
}

void numberAt(PrintSurface &surface, double x, double value)
{
    surface.setCurrentX(x);
    surface.PrintNumber(value);
}

void boldAt(PrintSurface &surface, double x, const QString &text)
{
    surface.setFontBold(true);
    at(surface, x, text);
    surface.setFontBold(false);
}

// The shaded heading bar over the page's width, at the current line.
qint16 headingBar(PrintSurface &surface, qint16 left, qint16 right)
{
    const qint16 y = RoundToInt16(surface.CurrentY());
    DrawShadedBar(surface, left, right, y);
    // Drawing may move the current position, so the line is set back to the bar's top and the
    // title lands on the bar, not under it.
    surface.setCurrentY(y);
    return y;
}

// A section's shaded heading bar with its title centred in bold; the text size is the
// base one again after it.
void sectionHeading(PrintSurface &surface, const QString &title, qint16 left, qint16 right)
{
    surface.setFontSize(10.0f * gZoom);
    headingBar(surface, left, right);
    surface.setFontBold(true);
    PrintCentered(surface, title);
    surface.setFontBold(false);
    // Back to the base size before the line ends, so what follows does not inherit the heading's
    // size.
    surface.setFontSize(double(gBaseFontSize) * double(gZoom));
    surface.LineEnd();
}

// A ruled table from the current line: the column starts (the last one is the right
// edge), bold headings over all but the last, and rows of ruled lines, each filled by
// printRow. Each row's rule lies ruleRise above the line the row ends on.
struct RuledTable
{
    // These are the positions where text starts. The vertical rules are drawn p to the left of
    // them, which gives each column its left padding.
    std::vector<qint16> x;
    QStringList headings;
    int rows = 0;
    bool wideRows = false;
    double ruleRise = 0;
    // May be empty: the table is then ruled without any text, as the exercise log needs it.
    std::function<void(int row)> printRow;
};

void printRuledTable(PrintSurface &surface, const RuledTable &t, qint16 p, qint16 q)
{
    // The top is kept because the vertical rules are drawn last, once the rows have shown how far
    // down the table reaches.
    const qint16 top = RoundToInt16(surface.CurrentY());
    surface.Line(t.x.front() - p, top, t.x.back() - p, top);
    surface.setCurrentY(top + q);
    surface.setFontBold(true);
    // There is one heading fewer than positions in x, since the last position is only the right
    // edge. More headings than positions would index past the vector.
    for (qsizetype k = 0; k < t.headings.size(); ++k)
        at(surface, t.x[size_t(k)], t.headings[k]);
    surface.setFontBold(false);
    surface.setCurrentY(top + 2 * q);
    for (int i = 0; i < t.rows; ++i) {
        if (t.wideRows)
            LineFeedWide(surface);
        else
            LineFeed(surface);
        if (t.printRow)
            t.printRow(i);
        // printRow must leave the current line where it found it, because the rule is measured
        // from there. The next row starts q below the rule, so rules keep an even distance whether
        // or not a row has text.
        const qint16 y = RoundToInt16(surface.CurrentY() - t.ruleRise);
        surface.Line(t.x.front() - p, y, t.x.back() - p, y);
        surface.setCurrentY(y + q);
    }
    // The loop leaves the current line q below the last rule; taking q off again ends the
    // verticals exactly on it.
    const qint16 bottom = RoundToInt16(surface.CurrentY() - q);
    for (qint16 xk : t.x)
        surface.Line(xk - p, top, xk - p, bottom);
}

// The program's exercise in a slot, when the slot holds one.
const ExerciseRecord *exerciseInSlot(int i)
{
    // Both limits are needed: the count says which slots are filled, and kMaxExercises keeps the
    // index inside the array if the count is larger. A null result lets the caller leave a ruled
    // but empty row.
    return i < gNumExercises && i < kMaxExercises ? &gProgram.Exercises[size_t(i)] : nullptr;
}

} // namespace

void PrintShippingOptions(PrintSurface &surface, qint16 &x)
{
    for (const ShippingOption &option : kFormShippingOptions) {
        surface.setCurrentX(x);
        PrintCheckBox(surface, gProgram.ShipMethod == QLatin1String(option.method));
        // Currency is built from ten-thousandths, so an option amount of 7 is passed as 70000.
        surface.Print(QLatin1String(option.label) + CurrencyText(Currency::fromTenThousandths(option.amount * 10000)));
        LineFeed(surface);
    }
}

namespace {

// The measures both one-page documents draw by: the right edge and the paddings of
// their rules and tables (p, its half q, and q's half r).
struct PageLayout
{
    float rightEdge = 0;
    qint16 p = 0;
    qint16 q = 0;
    qint16 r = 0;
};

// Sets the page both one-page documents print on (10-point base type, one-inch margins,
// 7.5 inches to the right edge) and gives its measures.
PageLayout startOnePageDocument()
{
    // Must run before anything is drawn. At zoom 1 an inch is 1440 units, which gives a margin of
    // 1440, a right edge of 10800, p = 90 and q = 45; r is rounded from 22.5. Other zooms scale
    // all of these through gInch, so positions should be derived from it and not written as fixed
    // units.
    gBaseFontSize = 10.0f;
    gInch = RoundToInt16(gZoom * 1440.0f);
    gMargin = gInch;
    PageLayout l;
    l.rightEdge = float(gInch) * 7.5f;
    l.p = RoundToInt16(gInch * 0.0625);
    l.q = RoundToInt16(l.p / 2.0);
    l.r = RoundToInt16(l.q / 2.0);
    return l;
}

// The exercise program: a numbered row for each slot.
void printExerciseProgram(PrintSurface &surface, const PageLayout &l)
{
    const qint16 p = l.p;
    const qint16 q = l.q;
    // The bar starts and ends p left of the text margins, in line with the table's outer rules:
    // 1350 to 10710 at zoom 1.
    sectionHeading(surface, QStringLiteral("EXERCISE PROGRAM"), add16(gMargin, -p), RoundToInt16(l.rightEdge - p));
    surface.setCurrentX(gMargin);
    surface.setCurrentY(surface.CurrentY() + 2 * q);
    RuledTable t;
    // At zoom 1 the columns start at 1440, 2160, 2880, 8640, 9360 and 10080, with the right edge
    // at 10800.
    t.x = {gMargin,
           RoundToInt16(gInch * 0.5 + gMargin),
           add16(gMargin, gInch),
           RoundToInt16(gInch * 5.0 + gMargin),
           RoundToInt16(gInch * 5.5 + gMargin),
           RoundToInt16(gInch * 6.0 + gMargin),
           RoundToInt16(l.rightEdge)};
    t.headings = {QStringLiteral("Nbr"),  QStringLiteral("Code"), QStringLiteral("Description"),
                  QStringLiteral("Reps"), QStringLiteral("Hold"), QStringLiteral("Sets")};
    t.rows = 21;
    t.ruleRise = q / 2.0;
    const std::vector<qint16> &x = t.x;
    // The lambda holds references to the locals here, which is enough because printRuledTable
    // calls it before this function returns.
    t.printRow = [&](int i) {
        const ExerciseRecord *e = exerciseInSlot(i);
        if (!e)
            return;
        numberAt(surface, x[0], i + 1);
        at(surface, x[1], e->code);
        // The padding p is taken off on both sides: at zoom 1 the description has 8640 - 2880 -
        // 180 = 5580 units.
        at(surface, x[2], FitToWidth(surface, e->Desc, x[3] - x[2] - 2 * p));
        numberAt(surface, x[3], e->Reps);
        at(surface, x[4], QString::number(e->Hold) + QLatin1Char('s'));
        numberAt(surface, x[5], e->Sets);
    };
    printRuledTable(surface, t, p, q);
}

// The exercise log, ruled and empty.
void printExerciseLog(PrintSurface &surface, const PageLayout &l)
{
    LineFeed(surface);
    sectionHeading(surface, QStringLiteral("EXERCISE LOG"), add16(gMargin, -l.p), RoundToInt16(l.rightEdge - l.p));
    surface.setCurrentX(gMargin);
    surface.setCurrentY(surface.CurrentY() + 2 * l.q);
    RuledTable t;
    t.x = {gMargin, add16(gMargin, gInch), RoundToInt16(l.rightEdge)};
    t.headings = {QStringLiteral("Date"), QStringLiteral("Notes")};
    // No printRow is set, so these rows stay blank for handwriting; the wide line feed makes them
    // taller than the rows of the program table.
    t.rows = 16;
    t.wideRows = true;
    t.ruleRise = l.q / 2.0;
    printRuledTable(surface, t, l.p, l.q);
}

} // namespace

void PrintPatientRecord(PrintSurface &surface)
{
    // The measures come first, since the title, header and tables all place themselves by the
    // globals set here.
    const PageLayout l = startOnePageDocument();
    const BusyGuard busy;
    // Only a preview surface is wiped, as it may still show an earlier drawing.
    if (gPreviewMode)
        surface.Cls();
    PrintPageTitle(surface, titleText());
    PrintHeaderBlock(surface);
    LineFeed(surface);
    printExerciseProgram(surface, l);
    printExerciseLog(surface, l);
    LineFeedN(surface, 3);
    at(surface, gMargin, kSignature);
    PrintNoticeFooter(surface);
}

namespace {

// A. Title and site.
void printFormTitle(PrintSurface &surface, const PageLayout &l)
{
    // The preview may still hold an earlier drawing, so it is wiped before the first text.
    if (gPreviewMode)
        surface.Cls();
    PrintPageTitle(surface, titleText());
    surface.setFontSize(10.0f * gZoom);
    LineFeedWide(surface);
    at(surface, gMargin, QStringLiteral("Site #:"));
    surface.PrintNumber(gSiteNumber, true);
    LineFeed(surface);
    surface.setFontSize(double(gBaseFontSize) * double(gZoom));
    surface.setCurrentY(surface.CurrentY() + l.q);
}

// B. Blocks 1 and 2: the addresses and the order date.
void printFormAddresses(PrintSurface &surface)
{
    // Six ruled lines and a phone line, seven in all, stand in for a missing address.
    QString blankAddress;
    for (int i = 0; i < 6; ++i)
        blankAddress += kUnderscores24 + QStringLiteral("\r\n");
    blankAddress += kPhoneBlank;
    const qint16 x2 = RoundToInt16(gInch * 3.75);
    const qint16 x3 = RoundToInt16(gInch * 6.25);
    at(surface, gMargin, QStringLiteral("1. "));
    boldAt(surface, surface.CurrentX(), QStringLiteral("BILL TO:"));
    at(surface, x2, QStringLiteral("2. "));
    boldAt(surface, surface.CurrentX(), QStringLiteral("SHIP TO:  "));
    PrintCheckBox(surface, false);
    surface.Print(QStringLiteral("Billing address"));
    at(surface, x3, QStringLiteral("DATE:"));
    LineFeedWide(surface);
    surface.setCurrentX(gMargin);
    // The two addresses and the date stand side by side. Each moves the current line down, so the
    // line is put back to y before the next one starts.
    const qint16 y = RoundToInt16(surface.CurrentY());
    PrintLinesSpaced(surface, gMargin, gProgram.BillAddr.isEmpty() ? blankAddress : gProgram.BillAddr);
    surface.setCurrentY(y);
    if (!gProgram.ShipAddr.isEmpty()) {
        PrintLinesSpaced(surface, x2, gProgram.ShipAddr);
        at(surface, x2, QStringLiteral("Phone: ") + gProgram.ShipPhone, true);
    } else {
        PrintLinesSpaced(surface, x2, blankAddress);
    }
    surface.setCurrentY(y);
    at(surface, x3, printedDate(gProgram.Date, QString(9, QLatin1Char('_'))), true);
    // Counted from below the date and not from the end of an address, so the tape content starts
    // at the same height however many lines the addresses have.
    LineFeedN(surface, 6.5f);
}

// The tape's patient, usage, provider and phone, or blanks to fill in.
void printTapePatientLines(PrintSurface &surface)
{
    const double blankColumn = gInch * 2.25;
    at(surface, gMargin, QStringLiteral("Patient: "));
    // A known name follows its label directly, while the underscores start at a fixed column, so
    // that the blanks of the lines stand under each other.
    if (!gProgram.PatientName.isEmpty())
        surface.Print(gProgram.PatientName);
    else
        at(surface, blankColumn, kUnderscores24);
    at(surface, gInch * 5.25, gProgram.Usage.isEmpty() ? QStringLiteral("___x per_______") : gProgram.Usage, true);
    at(surface, gMargin, QStringLiteral("Provider: "));
    if (!gProgram.Provider.isEmpty())
        surface.PrintLine(gProgram.Provider);
    else
        at(surface, blankColumn, kUnderscores24, true);
    at(surface, gMargin, QStringLiteral("Phone: "));
    // No phone number is read for this line, so it is a blank on every form.
    at(surface, blankColumn, kPhoneBlank, true);
}

// C. Block 3: the tape content, its patient lines, its exercises and the CHECKSUM.
void printFormTapeContent(PrintSurface &surface, const PageLayout &l, qint32 checksum)
{
    const qint16 p = l.p;
    const qint16 q = l.q;
    sectionHeading(surface, QStringLiteral("3. TAPE CONTENT"), add16(gMargin, -p), RoundToInt16(l.rightEdge - p));
    surface.setCurrentY(surface.CurrentY() + q);
    printTapePatientLines(surface);
    surface.setCurrentY(surface.CurrentY() + q);

    RuledTable t;
    // Measured from the page's edge and not from the margin, yet at zoom 1 these give 1440, 2880,
    // 8640, 9360, 10080 and 10800, the same positions as on the patient record without its number
    // column.
    t.x = {gMargin,
           RoundToInt16(gInch * 2.0),
           RoundToInt16(gInch * 6.0),
           RoundToInt16(gInch * 6.5),
           RoundToInt16(gInch * 7.0),
           RoundToInt16(l.rightEdge)};
    t.headings = {QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Reps"), QStringLiteral("Hold"),
                  QStringLiteral("Sets")};
    t.rows = 21;
    t.ruleRise = l.r;
    const std::vector<qint16> &c = t.x;
    // Rows go by slot: a slot without a video leaves its row empty.
    t.printRow = [&](int i) {
        const ExerciseRecord *e = exerciseInSlot(i);
        if (!e || !e->HasVideo)
            return;
        at(surface, c[0], e->code);
        at(surface, c[1], FitToWidth(surface, e->Desc, c[2] - c[1] - 2 * p));
        // The form shows the video's own reps, hold and sets, which are separate from the ones the
        // patient record prints.
        numberAt(surface, c[2], e->VideoReps);
        at(surface, c[3], QString::number(e->VideoHold) + QLatin1Char('s'));
        numberAt(surface, c[4], e->VideoSets);
    };
    printRuledTable(surface, t, p, q);
    surface.setCurrentY(surface.CurrentY() + q);
    surface.setFontSize(10.0f * gZoom);
    // The checksum was computed before the drawing began and is only printed here.
    at(surface, gMargin, ChecksumLine(checksum));
    LineFeed(surface);
    surface.setCurrentY(surface.CurrentY() + q);
}

// D. Blocks 4 and 5: the heading and the payment choice; the x of the payment column.
qint16 printFormPaymentHeading(PrintSurface &surface, const PageLayout &l)
{
    // One bar carries both block titles, since the two blocks share the rest of the page side by
    // side.
    headingBar(surface, add16(gMargin, -l.p), RoundToInt16(l.rightEdge - l.p));
    surface.setFontBold(true);
    at(surface, gMargin, QStringLiteral(" 4. PAYMENT METHOD"));
    at(surface, gInch * 4.25, QStringLiteral(" 5. ORDER QUANTITY & PRICE"), true);
    surface.setFontBold(false);
    surface.setCurrentY(surface.CurrentY() + l.p + l.q);
    const QString &method = gProgram.PayMethod;
    surface.setCurrentX(gMargin);
    PrintCheckBox(surface, method == QLatin1String("VISA"));
    surface.setCurrentX(add16(gMargin, gInch));
    PrintCheckBox(surface, method == QLatin1String("Master Card"));
    // The width of "XX" leaves room for the box before its label. It is measured after bold is
    // switched off, in the type the labels use. The payment column lines up with this position,
    // hence the return value.
    const qint16 x1 = RoundToInt16(gMargin + surface.TextWidth(QStringLiteral("XX")));
    at(surface, x1, QStringLiteral("Visa"));
    at(surface, add16(x1, gInch), QStringLiteral("Master Card"));
    at(surface, gInch * 6.0, QStringLiteral("Qty"));
    at(surface, gInch * 7.0, QStringLiteral("Total"));
    LineFeedN240(surface, 1.75f);
    return x1;
}

// E. Block 4: the payment column; the line it ends on.
qint16 printFormPaymentColumn(PrintSurface &surface, const PageLayout &l, qint16 x1)
{
    // CardNum holds the order number when the method is "Purchase Order". The card lines are then
    // printed as bare labels, so that the order number cannot appear as a card number, and the
    // number goes to the last line instead.
    const bool purchaseOrder = gProgram.PayMethod == QLatin1String("Purchase Order");
    if (purchaseOrder) {
        at(surface, x1, QStringLiteral("Card #: "));
        LineFeedN240(surface, 1.75f);
        at(surface, x1, QStringLiteral("Exp Date: "), true);
        surface.setCurrentY(surface.CurrentY() + l.p);
        at(surface, x1, QStringLiteral("Name: "), true);
    } else {
        at(surface, x1,
           QStringLiteral("Card #: ")
               + (gProgram.CardNum.isEmpty() ? QString(29, QLatin1Char('_')) : gProgram.CardNum));
        LineFeedN240(surface, 1.75f);
        at(surface, x1, QStringLiteral("Exp Date: ") + printedDate(gProgram.CardDate, QStringLiteral("______/______")));
        LineFeedN240(surface, 1.75f);
        at(surface, x1,
           QStringLiteral("Name: ")
               + (gProgram.NameOnCard.isEmpty() ? QString(30, QLatin1Char('_')) : gProgram.NameOnCard));
    }
    LineFeedN240(surface, 1.75f);
    at(surface, x1, kSignature);
    LineFeedN240(surface, 1.75f);
    surface.setCurrentX(gMargin);
    PrintCheckBox(surface, purchaseOrder);
    // With any other method the order number line keeps its underscores, even when CardNum is
    // filled.
    const QString orderBlank(21, QLatin1Char('_'));
    at(surface, x1,
       QStringLiteral("Purchase Order #: ")
           + (purchaseOrder && !gProgram.CardNum.isEmpty() ? gProgram.CardNum : orderBlank),
       true);
    // The caller compares this with the end of the order column to find how long the divider must
    // be.
    return RoundToInt16(surface.CurrentY());
}

// F. Block 5: the order column from columnsTop at x: items, shipping and the amounts.
void printFormOrderColumn(PrintSurface &surface, const PageLayout &l, qint16 x, qint16 columnsTop)
{
    const qint16 p = l.p;
    // At zoom 1 with x = 6120, the labels start at 8784 and the amounts at 9792.
    const qint16 xt = RoundToInt16(gInch * 1.85 + x);
    const double amounts = gInch * 0.7 + xt;
    surface.setCurrentY(columnsTop);
    PrintLinesSpaced(surface, x, OrderItemDescriptions());
    surface.setCurrentY(columnsTop);
    // 1.75 inches right of x is 8640 at zoom 1, the same position as the "Qty" heading at 6
    // inches. Moving either one breaks the alignment.
    PrintLinesSpaced(surface, RoundToInt16(gInch * 1.75 + x), OrderItemQuantities());
    surface.setCurrentY(surface.CurrentY() + p);
    // The shipping options on the left and the totals on the right both start from this line,
    // which follows the end of the quantities.
    const qint16 yq = RoundToInt16(surface.CurrentY());
    surface.Box(x, yq - l.q, gInch * 1.45 + x, gInch * 0.5 + yq);
    surface.setCurrentY(yq);
    qint16 optionsX = add16(x, l.q);
    PrintShippingOptions(surface, optionsX);
    // The options have moved the current line down; it goes back so that the sub-total stands
    // beside the first option.
    surface.setCurrentY(yq);
    Currency subTotal, shipping, tax, total;
    ComputeOrderTotals(subTotal, shipping, tax, total);
    // A sub-total of zero counts as no order yet, so the shipping, tax and total amounts are also
    // printed as blanks, whatever was computed for them.
    const bool priced = subTotal != Currency();
    auto amount = [&](Currency value) {
        return priced ? QStringLiteral("= ") + CurrencyText(value) : QStringLiteral("= $__________");
    };
    at(surface, xt, QStringLiteral("Sub-Total"));
    at(surface, amounts, amount(subTotal));
    LineFeed(surface);
    LineFeed(surface);
    surface.setCurrentX(xt - p);
    PrintArrow(surface);
    surface.Print(QStringLiteral("Shipping"));
    at(surface, amounts, amount(shipping));
    LineFeed(surface);
    surface.setCurrentY(surface.CurrentY() + p);
    at(surface, xt - gInch, QStringLiteral("5% sales Tax (MA only)"));
    at(surface, amounts, amount(tax));
    LineFeed(surface);
    surface.setCurrentY(surface.CurrentY() + p);
    at(surface, xt, QStringLiteral("Total"));
    at(surface, amounts, amount(total));
    LineFeed(surface);
}

// G. The fax and phone lines and the footer.
void printFormFooter(PrintSurface &surface)
{
    // Ends the line the order column stopped on before the type size changes for the closing
    // lines.
    surface.LineEnd();
    surface.setFontSize(12.0f * gZoom);
    PrintCentered(surface,
                  QStringLiteral("Please FAX completed order form to Corvane, Inc. at ") + gOrderInfo.OrderFax);
    LineFeedWide(surface);
    PrintCentered(surface, QStringLiteral("For questions, call Corvane, Inc. at ") + gOrderInfo.OrderPhone);
    LineFeedWide(surface);
    PrintNoticeFooter(surface);
}

} // namespace

void PrintOrderForm(PrintSurface &surface)
{
    // The CHECKSUM first: a code that overflows it stops the form before anything is drawn.
    const qint32 checksum = OrderChecksum();

    const BusyGuard busy;
    // Sets gMargin and gInch, which all the steps below use, even those that do not take the
    // layout as a parameter.
    const PageLayout l = startOnePageDocument();

    printFormTitle(surface, l);
    printFormAddresses(surface);
    printFormTapeContent(surface, l, checksum);
    const qint16 x1 = printFormPaymentHeading(surface, l);
    // Taken after the heading and before either column, so that both start on the same line
    // although the payment column moves the current line down.
    const qint16 columnsTop = RoundToInt16(surface.CurrentY());
    const qint16 leftBottom = printFormPaymentColumn(surface, l, x1);
    const qint16 x = RoundToInt16(gInch * 4.25);
    printFormOrderColumn(surface, l, x, columnsTop);
    // The divider between the two columns.
    const qint16 bottom = MaxInt(RoundToInt16(surface.CurrentY()), leftBottom);
    // The divider starts 0.18 inch above the columns, about 259 units at zoom 1, to reach up
    // beside the row with "Qty" and "Total"; it stands p left of the order column.
    surface.Line(x - l.p, columnsTop - gInch * 0.18, x - l.p, bottom);
    printFormFooter(surface);
}
