#pragma once

// The main window's public operations that the core and the other windows call. The
// main window implements them; tests install a recording fake.

#include <QString>

class MainWindowServices
{
public:
    virtual ~MainWindowServices() = default;
    virtual void UpdateCaption() = 0;
    virtual bool MaybeShowPrintDlg() = 0;
    // True while the program ends: closing windows then show no other window.
    virtual bool shuttingDown() const = 0;
    // Opens the protocol selection for the patient's program (the selection window's
    // "Protocol" button); without a main window nothing opens.
    virtual void showProtocolSelection() = 0;
    virtual void SetStatusBar(const QString &statusStr) = 0;
    virtual void SetStatusBarReady() { SetStatusBar(QStringLiteral("Status: Ready")); }
    virtual void UpdateToolbar(int programStatus) = 0;
    virtual void UpdateMenu(int menuStatus) = 0;
};

MainWindowServices &mainWindow();
void setMainWindow(MainWindowServices *services); // nullptr restores the silent default
