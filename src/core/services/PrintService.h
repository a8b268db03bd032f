#pragma once

// The print dispatcher and the print preview, as the main window's commands use them.
// The printing subsystem installs the real ones.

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

// nullptr while no printing subsystem is installed.
PrintService *printService();
void setPrintService(PrintService *service);
