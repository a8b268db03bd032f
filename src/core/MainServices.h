#pragma once

// The main window's public operations that the core and the other windows call. The
// main window implements them; tests install a recording fake.

#include "core/States.h"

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

MainWindowServices &mainWindow();
void setMainWindow(MainWindowServices *services); // nullptr restores the silent default
