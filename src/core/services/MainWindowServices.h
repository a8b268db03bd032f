#pragma once

// The main window's public operations that the core and the other windows call. The
// main window implements them and installs itself; tests install a recording fake (see
// core/services/Services.h).

#include "core/model/States.h"

#include <QString>

class MainWindowServices
{
public:
    virtual ~MainWindowServices() = default;
    virtual void UpdateCaption() = 0;
    // The gate in front of every print job: false when the printer dialog was cancelled or
    // could not be shown, and nothing is printed then. A job that goes to the print target
    // file needs no dialog, nor does the one right after the toolbar's Print set
    // gSkipPrintDialog (the flag is cleared).
    virtual bool MaybeShowPrintDlg() = 0;
    // True while the program ends: closing windows then show no other window.
    virtual bool shuttingDown() const = 0;
    // Opens the protocol selection for the patient's program (the selection window's
    // "Protocol" button); without a main window nothing opens.
    virtual void showProtocolSelection() = 0;
    virtual void SetStatusBar(const QString &statusStr) = 0;
    virtual void SetStatusBarReady() { SetStatusBar(QStringLiteral("Status: Ready")); }
    virtual void UpdateToolbar(ToolbarState programStatus) = 0;
    virtual void UpdateMenu(MenuState menuStatus) = 0;
};

// The installed main window; while none is installed, a silent one that keeps the toolbar
// and menu states in the globals and shows nothing.
MainWindowServices &mainWindow();
