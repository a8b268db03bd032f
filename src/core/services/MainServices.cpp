#include "core/services/MainServices.h"

#include "core/services/Services.h"
#include "core/model/modGlobals.h"

namespace {

// Keeps the states in the globals, as the main window does, and shows nothing.
class SilentMainWindow : public MainWindowServices
{
public:
    void UpdateCaption() override {}
    bool MaybeShowPrintDlg() override
    {
        gSkipPrintDialog = false;
        return false;
    }
    void SetStatusBar(const QString &) override {}
    void UpdateToolbar(int state) override { gToolbarState = state; }
    void UpdateMenu(int state) override { gMenuState = state; }
};

SilentMainWindow g_silent;

} // namespace

MainWindowServices &mainWindow()
{
    MainWindowServices *installed = ServiceSlots::current<MainWindowServices>();
    return installed ? *installed : g_silent;
}
