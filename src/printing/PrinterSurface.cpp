/*
 * Ties the painter surface to a QPrinter: before a job it switches the printer to PDF when a print
 * target is set and then fixes the margins, and on request it turns the printer's error state into
 * an AppError.
 */
#include "printing/PrinterSurface.h"

#include "core/AppError.h"
#include "core/services/PrintService.h"

#include <QPrinter>

PrinterSurface::PrinterSurface(QPrinter &printer)
    : PainterSurface(printer, QMarginsF(0.25, 0.25, 0.25, 0.25)), m_printer(printer)
{
}

PrinterSurface::~PrinterSurface()
{
    // Virtual calls made from the base class destructor no longer reach the overrides of this
    // class, so an open job has to be aborted here, while abortDevice can still act on the
    // printer.
    abortJob();
}

QMarginsF PrinterSurface::printableMargins() const
{
    if (!printTarget().isEmpty() || m_printer.outputFormat() == QPrinter::PdfFormat)
        return QMarginsF(0.25, 0.25, 0.25, 0.25);
    // A printer's printable area is its own.
    QPageLayout layout = m_printer.pageLayout();
    layout.setPageSize(QPageSize(QPageSize::Letter));
    layout.setUnits(QPageLayout::Inch);
    return layout.minimumMargins();
}

void PrinterSurface::prepareJob()
{
    const QString to = printTarget();
    if (!to.isEmpty()) {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(to);
    }
    m_printer.setFullPage(false);
    setMarginsInches(printableMargins());
}

void PrinterSurface::abortDevice()
{
    m_printer.abort();
}

void PrinterSurface::checkDevice()
{
    if (m_printer.printerState() == QPrinter::Error)
        throw AppError(482, failureText());
}

QString PrinterSurface::failureText() const
{
    if (m_printer.outputFormat() == QPrinter::PdfFormat && !m_printer.outputFileName().isEmpty())
        return QStringLiteral("Printer error: cannot write %1").arg(m_printer.outputFileName());
    return QStringLiteral("Printer error");
}
