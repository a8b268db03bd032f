/*
 * Prints the document chosen by gDocumentKind on a printer surface that lives as long as the
 * dispatcher, so a job can stay open between calls. A cover sheet leaves its job open for exercise
 * sheets to join, and endJob closes a job from outside PrintDocument. An exception while printing
 * goes through fail, which aborts the job, and the caller gets false.
 */
#include "printing/PrintDispatcher.h"

#include "core/ErrorGuard.h"
#include "core/model/modGlobals.h"
#include "core/printing/Documents.h"
#include "core/printing/PrinterModule.h"
#include "core/services/MainWindowServices.h"
#include "gui/QtDialogs.h"
#include "printing/PrinterSurface.h"
#include "printing/frmPrintPreview.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// Gives gZoom back however the call ends.
struct ZoomKeeper
{
    // Read at construction, so the keeper must be declared before gZoom is changed.
    float zoom = gZoom;
    ~ZoomKeeper() { gZoom = zoom; }
};

} // namespace

PrintDispatcher::PrintDispatcher() : PrintDispatcher(sharedPrinter()) {}

PrintDispatcher::PrintDispatcher(QPrinter &printer) : m_printer(std::make_unique<PrinterSurface>(printer)) {}

PrintDispatcher::~PrintDispatcher() = default;

bool PrintDispatcher::jobOpen() const
{
    return m_printer->jobOpen();
}

void PrintDispatcher::reportFailure(const QString &operation, const std::exception &error)
{
    // Stacked over any cursor override already set; the restore below pops only this one.
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    ReportError(operation, error);
    QGuiApplication::restoreOverrideCursor();
}

void PrintDispatcher::fail(const std::exception &error)
{
    m_printer->abortJob();
    m_failed = true;
    reportFailure(QStringLiteral("PrintDocument"), error);
    mainWindow().SetStatusBar(QStringLiteral("Printing failed"));
}

bool PrintDispatcher::PrintDocument()
{
    const ZoomKeeper keep;
    // False is also returned for a kind without a routine or a declined dialog; m_failed, set in
    // fail, marks a real error.
    m_failed = false;
    gZoom = 1.0f;
    gPreviewMode = false;
    const DocumentKind kind = gDocumentKind;
    const DocumentRoutine routine = documentRoutine(kind);
    if (!routine)
        return false;
    // The sheets that follow a cover sheet go into its job without a dialog of their own;
    // sheets with nothing before them ask as any other job does.
    const bool afterCover = isExerciseSheets(kind) && gPrintPatientCover && m_printer->jobOpen();
    if (!afterCover && !mainWindow().MaybeShowPrintDlg())
        return false;
    try {
        SetOrientation(*m_printer, pageOrientation(kind));
        PrintSurface *surface = m_printer.get();
        routine(surface);
        // Starts a fresh page instead of ending the job, so jobOpen can still hold when the
        // exercise sheets come.
        if (kind == DocumentKind::CoverSheet)
            m_printer->NewPage();
        else
            m_printer->EndDoc();
        return true;
    } catch (const std::exception &e) {
        fail(e);
    }
    return false;
}

bool PrintDispatcher::endJob()
{
    try {
        m_printer->EndDoc();
        return true;
    } catch (const std::exception &e) {
        fail(e);
    }
    return false;
}

void PrintDispatcher::ShowPreview()
{
    frmPrintPreview::showPreview(*this);
}
