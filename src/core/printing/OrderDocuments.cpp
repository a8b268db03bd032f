#include "core/printing/OrderDocuments.h"

#include "core/BusyGuard.h"
#include "core/model/modGlobals.h"
#include "core/modHelpers.h"
#include "core/printing/OrderTotals.h"
#include "core/printing/PrinterModule.h"
#include "core/printing/modPrinter.h"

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
    return IsNoDate(date) ? blank : GeneralDate(QDateTime(date.date(), QTime(0, 0)));
}

qint16 add16(double a, double b)
{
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
    surface.setCurrentY(y);
    return y;
}

} // namespace

void PrintShippingOptions(PrintSurface &surface, qint16 &x)
{
    for (const ShippingOption &option : kFormShippingOptions) {
        surface.setCurrentX(x);
        PrintCheckBox(surface, gProgram.ShipMethod == QLatin1String(option.method));
        surface.Print(QLatin1String(option.label) + CurrencyText(Currency::fromTenThousandths(option.amount * 10000)));
        LineFeed(surface);
    }
}

void PrintPatientRecord(PrintSurface &surface)
{
    gBaseFontSize = 10.0f;
    gInch = RoundToInt16(gZoom * 1440.0f);
    gMargin = gInch;
    const float rightEdge = float(gInch) * 7.5f;
    const qint16 p = RoundToInt16(gInch * 0.0625);
    const qint16 q = RoundToInt16(gInch * 0.0625 / 2);

    const BusyGuard busy;
    if (gPreviewMode)
        surface.Cls();
    PrintPageTitle(surface, titleText());
    PrintHeaderBlock(surface);
    LineFeed(surface);

    // The exercise program.
    surface.setFontSize(10.0f * gZoom);
    headingBar(surface, add16(gMargin, -p), RoundToInt16(rightEdge - p));
    surface.setFontBold(true);
    PrintCentered(surface, QStringLiteral("EXERCISE PROGRAM"));
    surface.setFontBold(false);
    surface.setFontSize(double(gBaseFontSize) * double(gZoom));
    surface.LineEnd();
    surface.setCurrentX(gMargin);
    surface.setCurrentY(surface.CurrentY() + 2 * q);

    const qint16 x[7] = {gMargin,
                         RoundToInt16(gInch * 0.5 + gMargin),
                         add16(gMargin, gInch),
                         RoundToInt16(gInch * 5.0 + gMargin),
                         RoundToInt16(gInch * 5.5 + gMargin),
                         RoundToInt16(gInch * 6.0 + gMargin),
                         RoundToInt16(rightEdge)};
    qint16 top = RoundToInt16(surface.CurrentY());
    surface.Line(x[0] - p, top, x[6] - p, top);
    surface.setCurrentY(top + q);
    surface.setFontBold(true);
    at(surface, x[0], QStringLiteral("Nbr"));
    at(surface, x[1], QStringLiteral("Code"));
    at(surface, x[2], QStringLiteral("Description"));
    at(surface, x[3], QStringLiteral("Reps"));
    at(surface, x[4], QStringLiteral("Hold"));
    at(surface, x[5], QStringLiteral("Sets"));
    surface.setFontBold(false);
    surface.setCurrentY(top + 2 * q);

    for (int i = 0; i <= 20; ++i) {
        LineFeed(surface);
        if (i < gNumExercises && i < kMaxExercises) {
            const ExerciseRecord &e = gProgram.Exercises[size_t(i)];
            numberAt(surface, x[0], i + 1);
            at(surface, x[1], e.code);
            at(surface, x[2], FitToWidth(surface, e.Desc, x[3] - x[2] - 2 * p));
            numberAt(surface, x[3], e.Reps);
            at(surface, x[4], QString::number(e.Hold) + QLatin1Char('s'));
            numberAt(surface, x[5], e.Sets);
        }
        const qint16 y = RoundToInt16(surface.CurrentY() - q / 2.0);
        surface.Line(x[0] - p, y, x[6] - p, y);
        surface.setCurrentY(y + q);
    }
    qint16 bottom = RoundToInt16(surface.CurrentY() - q);
    for (qint16 xk : x)
        surface.Line(xk - p, top, xk - p, bottom);

    // The exercise log, ruled and empty.
    LineFeed(surface);
    surface.setFontSize(10.0f * gZoom);
    headingBar(surface, add16(gMargin, -p), RoundToInt16(rightEdge - p));
    surface.setFontBold(true);
    PrintCentered(surface, QStringLiteral("EXERCISE LOG"));
    surface.setFontBold(false);
    surface.setFontSize(double(gBaseFontSize) * double(gZoom));
    surface.LineEnd();
    surface.setCurrentX(gMargin);
    surface.setCurrentY(surface.CurrentY() + 2 * q);
    const qint16 logX[3] = {gMargin, add16(gMargin, gInch), RoundToInt16(rightEdge)};
    top = RoundToInt16(surface.CurrentY());
    surface.Line(logX[0] - p, top, logX[2] - p, top);
    surface.setCurrentY(top + q);
    surface.setFontBold(true);
    at(surface, logX[0], QStringLiteral("Date"));
    at(surface, logX[1], QStringLiteral("Notes"));
    surface.setFontBold(false);
    surface.setCurrentY(top + 2 * q);
    for (int i = 0; i <= 15; ++i) {
        LineFeedWide(surface);
        const qint16 y = RoundToInt16(surface.CurrentY() - q / 2.0);
        surface.Line(logX[0] - p, y, logX[2] - p, y);
        surface.setCurrentY(y + q);
    }
    bottom = RoundToInt16(surface.CurrentY() - q);
    for (qint16 xk : logX)
        surface.Line(xk - p, top, xk - p, bottom);

    LineFeedN(surface, 3);
    at(surface, gMargin, kSignature);
    PrintNoticeFooter(surface);
}

void PrintOrderForm(PrintSurface &surface)
{
    // The CHECKSUM first: a code that overflows it stops the form before anything is drawn.
    const qint32 checksum = OrderChecksum();

    QString blankAddress;
    for (int i = 0; i < 6; ++i)
        blankAddress += kUnderscores24 + QStringLiteral("\r\n");
    blankAddress += kPhoneBlank;
    const BusyGuard busy;
    gBaseFontSize = 10.0f;
    gInch = RoundToInt16(gZoom * 1440.0f);
    gMargin = gInch;
    const qint16 p = RoundToInt16(gInch * 0.0625);
    const qint16 q = RoundToInt16(p / 2.0);
    const qint16 r = RoundToInt16(q / 2.0);

    // A. Title and site.
    if (gPreviewMode)
        surface.Cls();
    PrintPageTitle(surface, titleText());
    surface.setFontSize(10.0f * gZoom);
    LineFeedWide(surface);
    at(surface, gMargin, QStringLiteral("Site #:"));
    surface.PrintNumber(gSiteNumber, true);
    LineFeed(surface);
    surface.setFontSize(double(gBaseFontSize) * double(gZoom));
    surface.setCurrentY(surface.CurrentY() + q);

    // B. Blocks 1 and 2: the addresses and the order date.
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
    qint16 y = RoundToInt16(surface.CurrentY());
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
    LineFeedN(surface, 6.5f);

    // C. Block 3: the tape content.
    const qint16 barRight = RoundToInt16(gInch * 7.5 - p);
    surface.setFontSize(10.0f * gZoom);
    headingBar(surface, add16(gMargin, -p), barRight);
    surface.setFontBold(true);
    PrintCentered(surface, QStringLiteral("3. TAPE CONTENT"));
    surface.setFontBold(false);
    surface.setFontSize(double(gBaseFontSize) * double(gZoom));
    surface.LineEnd();
    surface.setCurrentY(surface.CurrentY() + q);
    const double blankColumn = gInch * 2.25;
    at(surface, gMargin, QStringLiteral("Patient: "));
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
    at(surface, blankColumn, kPhoneBlank, true);
    surface.setCurrentY(surface.CurrentY() + q);

    const qint16 c[6] = {gMargin,
                         RoundToInt16(gInch * 2.0),
                         RoundToInt16(gInch * 6.0),
                         RoundToInt16(gInch * 6.5),
                         RoundToInt16(gInch * 7.0),
                         RoundToInt16(gInch * 7.5)};
    const qint16 top = RoundToInt16(surface.CurrentY());
    surface.Line(c[0] - p, top, c[5] - p, top);
    surface.setCurrentY(top + q);
    surface.setFontBold(true);
    at(surface, c[0], QStringLiteral("Code"));
    at(surface, c[1], QStringLiteral("Description"));
    at(surface, c[2], QStringLiteral("Reps"));
    at(surface, c[3], QStringLiteral("Hold"));
    at(surface, c[4], QStringLiteral("Sets"));
    surface.setFontBold(false);
    surface.setCurrentY(top + 2 * q);
    // Rows go by slot: a slot without a video leaves its row empty.
    for (int i = 0; i <= 20; ++i) {
        LineFeed(surface);
        if (i < gNumExercises && i < kMaxExercises && gProgram.Exercises[size_t(i)].HasVideo) {
            const ExerciseRecord &e = gProgram.Exercises[size_t(i)];
            at(surface, c[0], e.code);
            at(surface, c[1], FitToWidth(surface, e.Desc, c[2] - c[1] - 2 * p));
            numberAt(surface, c[2], e.VideoReps);
            at(surface, c[3], QString::number(e.VideoHold) + QLatin1Char('s'));
            numberAt(surface, c[4], e.VideoSets);
        }
        y = RoundToInt16(surface.CurrentY() - r);
        surface.Line(c[0] - p, y, c[5] - p, y);
        surface.setCurrentY(y + q);
    }
    const qint16 tableBottom = RoundToInt16(surface.CurrentY() - q);
    for (qint16 ck : c)
        surface.Line(ck - p, top, ck - p, tableBottom);
    surface.setCurrentY(surface.CurrentY() + q);
    surface.setFontSize(10.0f * gZoom);
    at(surface, gMargin, ChecksumLine(checksum));
    LineFeed(surface);
    surface.setCurrentY(surface.CurrentY() + q);

    // D. Blocks 4 and 5: the heading and the payment choice.
    headingBar(surface, add16(gMargin, -p), barRight);
    surface.setFontBold(true);
    at(surface, gMargin, QStringLiteral(" 4. PAYMENT METHOD"));
    at(surface, gInch * 4.25, QStringLiteral(" 5. ORDER QUANTITY & PRICE"), true);
    surface.setFontBold(false);
    surface.setCurrentY(surface.CurrentY() + p + q);
    const QString &method = gProgram.PayMethod;
    const bool purchaseOrder = method == QLatin1String("Purchase Order");
    surface.setCurrentX(gMargin);
    PrintCheckBox(surface, method == QLatin1String("VISA"));
    surface.setCurrentX(add16(gMargin, gInch));
    PrintCheckBox(surface, method == QLatin1String("Master Card"));
    const qint16 x1 = RoundToInt16(gMargin + surface.TextWidth(QStringLiteral("XX")));
    at(surface, x1, QStringLiteral("Visa"));
    at(surface, add16(x1, gInch), QStringLiteral("Master Card"));
    at(surface, gInch * 6.0, QStringLiteral("Qty"));
    at(surface, gInch * 7.0, QStringLiteral("Total"));
    LineFeedN240(surface, 1.75f);
    const qint16 columnsTop = RoundToInt16(surface.CurrentY());

    // E. Block 4: the payment column.
    if (purchaseOrder) {
        at(surface, x1, QStringLiteral("Card #: "));
        LineFeedN240(surface, 1.75f);
        at(surface, x1, QStringLiteral("Exp Date: "), true);
        surface.setCurrentY(surface.CurrentY() + p);
        at(surface, x1, QStringLiteral("Name: "), true);
    } else {
        at(surface, x1, QStringLiteral("Card #: ")
                            + (gProgram.CardNum.isEmpty() ? QString(29, QLatin1Char('_')) : gProgram.CardNum));
        LineFeedN240(surface, 1.75f);
        at(surface, x1, QStringLiteral("Exp Date: ") + printedDate(gProgram.CardDate, QStringLiteral("______/______")));
        LineFeedN240(surface, 1.75f);
        at(surface, x1, QStringLiteral("Name: ")
                            + (gProgram.NameOnCard.isEmpty() ? QString(30, QLatin1Char('_')) : gProgram.NameOnCard));
    }
    LineFeedN240(surface, 1.75f);
    at(surface, x1, kSignature);
    LineFeedN240(surface, 1.75f);
    surface.setCurrentX(gMargin);
    PrintCheckBox(surface, purchaseOrder);
    const QString orderBlank(21, QLatin1Char('_'));
    at(surface, x1, QStringLiteral("Purchase Order #: ")
                        + (purchaseOrder && !gProgram.CardNum.isEmpty() ? gProgram.CardNum : orderBlank),
       true);
    const qint16 leftBottom = RoundToInt16(surface.CurrentY());

    // F. Block 5: the order column.
    qint16 x = RoundToInt16(gInch * 4.25);
    const qint16 xt = RoundToInt16(gInch * 1.85 + x);
    const double amounts = gInch * 0.7 + xt;
    surface.setCurrentY(columnsTop);
    PrintLinesSpaced(surface, x, OrderItemDescriptions());
    surface.setCurrentY(columnsTop);
    PrintLinesSpaced(surface, RoundToInt16(gInch * 1.75 + x), OrderItemQuantities());
    surface.setCurrentY(surface.CurrentY() + p);
    const qint16 yq = RoundToInt16(surface.CurrentY());
    surface.Box(x, yq - q, gInch * 1.45 + x, gInch * 0.5 + yq);
    surface.setCurrentY(yq);
    qint16 optionsX = add16(x, q);
    PrintShippingOptions(surface, optionsX);
    surface.setCurrentY(yq);
    Currency subTotal, shipping, tax, total;
    ComputeOrderTotals(subTotal, shipping, tax, total);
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

    // G. The column divider, the fax and phone lines, the footer.
    const qint16 bottom = MaxInt(RoundToInt16(surface.CurrentY()), leftBottom);
    surface.Line(x - p, columnsTop - gInch * 0.18, x - p, bottom);
    surface.LineEnd();
    surface.setFontSize(12.0f * gZoom);
    PrintCentered(surface, QStringLiteral("Please FAX completed order form to Corvane, Inc. at ") + gOrderInfo.OrderFax);
    LineFeedWide(surface);
    PrintCentered(surface, QStringLiteral("For questions, call Corvane, Inc. at ") + gOrderInfo.OrderPhone);
    LineFeedWide(surface);
    PrintNoticeFooter(surface);
}
