#pragma once

// The print surface over a paged device (a printer, a PDF file): the job starts with the
// first drawing, a page break waits for the next drawing (so an orientation set after
// it turns the new page, and a job never ends with a blank page), letter paper always.
// Failures of the device are errors (482 "Printer error").

#include "core/printing/PrintSurface.h"

#include <QMarginsF>
#include <QPainter>

class QPagedPaintDevice;

// Draws one operation, or a page of them, with `scale` device pixels per surface unit.
// Pictures are read at their printed size, at most 300 dots per inch.
void paintOp(QPainter &painter, const DrawOp &op, double scale);
void paintOps(QPainter &painter, const std::vector<DrawOp> &ops, double scale);

class PainterSurface : public PrintSurface
{
public:
    // marginsInches: the printable area's distance from the paper edges.
    PainterSurface(QPagedPaintDevice &device, QMarginsF marginsInches);
    ~PainterSurface() override;

    bool jobOpen() const { return m_painter.isActive(); }
    int pagesStarted() const { return m_pages; }
    // Ends an open job without finishing it (after a failure).
    void abortJob();

    void NewPage() override;
    void EndDoc() override;

protected:
    void draw(const DrawOp &op) override;
    // Before the first page of a job (a printer names its output file here).
    virtual void prepareJob() {}
    // Ends the device's job without output; the painter is ended afterwards.
    virtual void abortDevice() {}
    // After the job ended: throws when the device reports a failure.
    virtual void checkDevice() {}
    // The description of a failure of the device.
    virtual QString failureText() const { return QStringLiteral("Printer error"); }
    QPagedPaintDevice &device() { return m_device; }
    void setMarginsInches(QMarginsF margins) { m_margins = margins; }

private:
    void startPage();
    // Pieces of text printed one after the other on a line are drawn as one run.
    void flushRun();
    void applyLayout();

    QPagedPaintDevice &m_device;
    QMarginsF m_margins;
    QPainter m_painter;
    DrawOp m_run;
    bool m_hasRun = false;
    bool m_pending = false;
    ::Orientation m_pageOrientation = ::Orientation::Portrait;
    int m_pages = 0;
    double m_scale = 1.0;
};
