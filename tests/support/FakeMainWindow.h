#pragma once

#include "core/MainServices.h"

#include <QStringList>

#include <functional>

// Records what the core asks of the main window.
class FakeMainWindow : public MainWindowServices
{
public:
    FakeMainWindow() { setMainWindow(this); }
    ~FakeMainWindow() override { setMainWindow(nullptr); }

    void UpdateCaption() override { ++captionUpdates; }
    bool shuttingDown() const override { return false; }
    void showProtocolSelection() override
    {
        if (openProtocolSelection)
            openProtocolSelection();
    }
    bool MaybeShowPrintDlg() override;
    // Lets pending events run, as the main window does.
    void SetStatusBar(const QString &statusStr) override;
    void UpdateToolbar(int state) override;
    void UpdateMenu(int state) override;

    int captionUpdates = 0;
    QStringList statusTexts;
    QStringList programStates; // panel 2 at each status text: "Add", "Update" or "", a blank, the key
    QList<int> toolbarStates;
    QList<int> menuStates;
    bool printDialogAnswer = true;
    std::function<void()> openProtocolSelection; // the window test opens the real one
};
