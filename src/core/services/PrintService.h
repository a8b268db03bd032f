#pragma once

// The print dispatcher and the print preview, as the main window's commands use them.
// src/app/main.cpp installs the printing subsystem's dispatcher (see core/services/Services.h).

#include <QString>

class PrintService
{
public:
    virtual ~PrintService() = default;
    // Prints document gDocumentKind; true when it printed.
    virtual bool PrintDocument() = 0;
    // Shows the preview of document gDocumentKind modally.
    virtual void ShowPreview() = 0;
    // True when the last PrintDocument failed (it has said so); false after a cancel.
    virtual bool lastFailed() const { return false; }
};

// The installed print service. Without one nothing is printed or shown: PrintDocument
// answers false as after a cancel, and ShowPreview does nothing.
PrintService &printService();

// The file that every print job is written to as PDF in place of the printer (the
// environment variable CORVANE_PRINT_TO); empty when jobs go to the printer.
QString printTarget();
