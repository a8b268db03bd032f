#pragma once

#include "core/services/MainWindowServices.h"
#include "support/InstalledAs.h"

#include <QStringList>

#include <functional>

// Records what the core asks of the main window.
class FakeMainWindow : public MainWindowServices
{
public:
    void UpdateCaption() override { ++captionUpdates; }
    bool MaybeShowPrintDlg() override;
    bool shuttingDown() const override { return false; }
    void showProtocolSelection() override
    {
        if (openProtocolSelection)
            openProtocolSelection();
    }
    // Lets pending events run, as the main window does.
    void SetStatusBar(const QString &statusStr) override;
    void UpdateToolbar(ToolbarState state) override;
    void UpdateMenu(MenuState state) override;

    int captionUpdates = 0;
    QStringList statusTexts;
    QStringList programStates; // panel 2 at each status text: "Add", "Update" or "", a blank, the key
    QList<ToolbarState> toolbarStates;
    QList<MenuState> menuStates;
    bool printDialogAnswer = true;
    std::function<void()> openProtocolSelection; // the window test opens the real one

private:
    InstalledAs<MainWindowServices> m_installed{*this};
};
