#pragma once

// The print surface on the shared printer (src/gui/QtDialogs.cpp). When printTarget()
// names a file, the job is written there as PDF; its printable area is the letter page
// less a quarter inch on each side. On a printer it is the printer's own.

#include "core/printing/PainterSurface.h"

class QPrinter;

class PrinterSurface : public PainterSurface
{
public:
    explicit PrinterSurface(QPrinter &printer);
    ~PrinterSurface() override;

    // The printable area's distance from the paper edges, in inches, for the next job.
    QMarginsF printableMargins() const;

protected:
    void prepareJob() override;
    void abortDevice() override;
    void checkDevice() override;
    QString failureText() const override;

private:
    QPrinter &m_printer;
};
