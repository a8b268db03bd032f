/*
 * Builds a main window and a print dispatcher, and points printing at a PDF file through an
 * environment variable that lasts as long as the fixture.
 */
#include "support/PrintJobFixture.h"

#include "core/services/PrintService.h"
#include "gui/WindowRegistry.h"
#include "support/ExternalTools.h"

#include <QAction>
#include <QDateTime>
#include <QRegularExpression>

PrintJobFixture::PrintJobFixture()
{
    m_main = std::make_unique<mdiCRN>();
    m_main->UpdateToolbar(ToolbarState::PatientCurrent);
    m_main->UpdateMenu(MenuState::AllEnabled);
    m_printing = std::make_unique<PrintDispatcher>();
    m_installed = std::make_unique<ServiceInstaller>();
    m_installed->install<PrintService>(*m_printing);
    m_pdf = m_out.filePath(QStringLiteral("job%1.pdf").arg(QDateTime::currentMSecsSinceEpoch()));
    qputenv("CORVANE_PRINT_TO", m_pdf.toLocal8Bit());
}

PrintJobFixture::~PrintJobFixture()
{
    // The service is uninstalled before the dispatcher it refers to is destroyed, and child
    // windows are unloaded while the main window still exists.
    m_installed.reset();
    m_printing.reset();
    WindowRegistry::unloadAll();
    m_main.reset();
    qunsetenv("CORVANE_PRINT_TO");
}

void PrintJobFixture::menu(const QString &name)
{
    m_main->menuItem(name)->trigger();
}

int pdfPageCount(const QString &path)
{
    static const QRegularExpression count(QStringLiteral("Pages: +(\\d+)"));
    // "Pages:   3" gives 3; without a match the captured text is empty and toInt() gives 0.
    return count.match(pdfTool(QStringLiteral("pdfinfo"), {path})).captured(1).toInt();
}
