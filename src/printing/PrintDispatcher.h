#pragma once

// The print dispatcher: puts a document on paper through the printer dialog gate, at
// zoom 1, in one job for a cover sheet and the sheets that follow it. A failure aborts the job, shows one "Error: " box
// and the status "Printing failed"; PrintDocument then returns false, as it does after a cancel.

#include "core/services/PrintService.h"

#include <QString>

#include <exception>
#include <memory>

class PrinterSurface;
class QPrinter;

class PrintDispatcher : public PrintService
{
public:
    // The shared printer of the program, or another one (benchmarks).
    PrintDispatcher();
    explicit PrintDispatcher(QPrinter &printer);
    ~PrintDispatcher() override;

    bool PrintDocument() override;
    void ShowPreview() override;
    bool lastFailed() const override { return m_failed; }

    // The printer as a print surface: the preview sizes its pages by it.
    PrinterSurface &printer() { return *m_printer; }
    // A job left open by a cover sheet.
    bool jobOpen() const;
    // Ends the open job (the cover sheet printed by itself); false after a failure.
    bool endJob();

    // The one box of a failure, with the normal pointer while it shows.
    static void reportFailure(const QString &operation, const std::exception &error);

private:
    void fail(const std::exception &error);

    std::unique_ptr<PrinterSurface> m_printer;
    bool m_failed = false;
};
