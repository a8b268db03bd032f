/*
 * Answers the core from preset values and global flags, and appends each state or text it is given
 * to a list, in call order.
 */
#include "support/FakeMainWindow.h"

#include "core/model/modGlobals.h"
#include "core/model/modProgram.h"

#include <QCoreApplication>

bool FakeMainWindow::MaybeShowPrintDlg()
{
    // The skip flag holds for one call.
    if (gSkipPrintDialog) {
        gSkipPrintDialog = false;
        return true;
    }
    return printDialogAnswer;
}

void FakeMainWindow::UpdateToolbar(ToolbarState state)
{
    gToolbarState = state;
    toolbarStates << state;
}

void FakeMainWindow::UpdateMenu(MenuState state)
{
    gMenuState = state;
    menuStates << state;
}

void FakeMainWindow::SetStatusBar(const QString &statusStr)
{
    statusTexts << statusStr;
    // Taken together with the text, so equal indexes in both lists belong together.
    programStates << ProgramStateText();
    QCoreApplication::processEvents();
}
