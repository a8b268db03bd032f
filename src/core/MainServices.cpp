#include "core/MainServices.h"

#include "core/modGlobals.h"

namespace {

// Keeps the states in the globals, as the main window does, and shows nothing.
class SilentMainWindow : public MainWindowServices
{
public:
    void UpdateCaption() override {}
    void SetStatusBar(const QString &) override {}
    void UpdateToolbar(ToolbarState state) override { gToolbarState = state; }
    void UpdateMenu(MenuState state) override { gMenuState = state; }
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
    g_main = services ? services : &g_silent;
}
