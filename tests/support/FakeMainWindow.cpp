#include "support/FakeMainWindow.h"

#include "core/modGlobals.h"

#include <QCoreApplication>

bool FakeMainWindow::MaybeShowPrintDlg()
{
    if (gSkipPrintDialog) {
        gSkipPrintDialog = false;
        return true;
    }
    return printDialogAnswer;
}

void FakeMainWindow::UpdateToolbar(int state)
{
    gToolbarState = state;
    toolbarStates << state;
}

void FakeMainWindow::UpdateMenu(int state)
{
    gMenuState = state;
    menuStates << state;
}

void FakeMainWindow::SetStatusBar(const QString &statusStr)
{
    statusTexts << statusStr;
    QString state;
    if (gProgram.Modified)
        state = gProgram.NewProgram ? QStringLiteral("Add") : QStringLiteral("Update");
    state += QLatin1Char(' ');
    if (gProgram.InvoiceID)
        state += QString::number(*gProgram.InvoiceID);
    programStates << state;
    QCoreApplication::processEvents();
}
