#pragma once

#include "core/services/MainServices.h"
#include "core/services/Services.h"

#include <QStringList>

// Records what the core asks of the main window.
class FakeMainWindow : public MainWindowServices
{
public:
    FakeMainWindow() { m_installed.install<MainWindowServices>(*this); }

    void UpdateCaption() override { ++captionUpdates; }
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

private:
    ServiceInstaller m_installed;
};
