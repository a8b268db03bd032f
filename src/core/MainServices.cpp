/*
 * Holds the one pointer through which other code reaches the main window. It starts at a silent
 * default, so mainWindow() has an object to return before any window is installed.
 */
#include "core/MainServices.h"

#include "core/modGlobals.h"

namespace {

// Keeps the states in the globals, as the main window does, and shows nothing.
class SilentMainWindow : public MainWindowServices
{
public:
    void UpdateCaption() override {}
    bool shuttingDown() const override { return false; }
    void showProtocolSelection() override {}
    bool MaybeShowPrintDlg() override
    {
        // The flag is cleared although no dialog is shown, so it never stays set after this call.
        gSkipPrintDialog = false;
        return false;
    }
    void SetStatusBar(const QString &) override {}
    void UpdateToolbar(int state) override { gToolbarState = state; }
    void UpdateMenu(int state) override { gMenuState = state; }
};

SilentMainWindow g_silent;
MainWindowServices *g_main = &g_silent;

} // namespace

MainWindowServices &mainWindow()
{
    return *g_main;
}

void setMainWindow(MainWindowServices *services)
{
    // Only the address is kept: the installed object must stay alive until another one replaces
    // it.
    g_main = services ? services : &g_silent;
}
