#pragma once

// The main window's public operations that the core and the other windows call. The
// main window implements them and installs itself; tests install a recording fake (see
// core/Services.h).

#include "core/model/States.h"

#include <QString>

class MainWindowServices
{
public:
    virtual ~MainWindowServices() = default;
    virtual void UpdateCaption() = 0;
    virtual void SetStatusBar(const QString &statusStr) = 0;
    virtual void SetStatusBarReady() { SetStatusBar(QStringLiteral("Status: Ready")); }
    virtual void UpdateToolbar(ToolbarState programStatus) = 0;
    virtual void UpdateMenu(MenuState menuStatus) = 0;
};

// The installed main window; while none is installed, a silent one that keeps the toolbar
// and menu states in the globals, shows nothing and answers no to the print dialog.
MainWindowServices &mainWindow();
