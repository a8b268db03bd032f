#include "core/services/MainWindowServices.h"

#include "core/model/modGlobals.h"
#include "core/services/Services.h"

namespace {

// Keeps the states in the globals, as the main window does, and shows nothing.
class SilentMainWindow : public MainWindowServices
{
public:
    void UpdateCaption() override {}
    bool MaybeShowPrintDlg() override
    {
        // Cleared even though the answer is false, so the skip cannot carry over to a later job.
        gSkipPrintDialog = false;
        return false;
    }
    bool shuttingDown() const override { return false; }
    void showProtocolSelection() override {}
    void SetStatusBar(const QString &) override {}
    void UpdateToolbar(ToolbarState state) override { gToolbarState = state; }
    void UpdateMenu(MenuState state) override { gMenuState = state; }
};

SilentMainWindow g_silent;

} // namespace

MainWindowServices &mainWindow()
{
    return ServiceSlots::currentOr<MainWindowServices>(g_silent);
}
