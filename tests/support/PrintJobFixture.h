#pragma once

// The print jobs of a printing test: the main window with the commands of an open
// program, the print dispatcher installed as the print service, and every job of one test
// sent to a PDF file of its own (read back with the tools of ExternalTools.h). Made after
// the test's environment and globals are set, dropped before the environment.

#include "core/services/Services.h"
#include "mainwindow/mdiCRN.h"
#include "printing/PrintDispatcher.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class PrintJobFixture
{
public:
    PrintJobFixture();
    ~PrintJobFixture();
    PrintJobFixture(const PrintJobFixture &) = delete;
    PrintJobFixture &operator=(const PrintJobFixture &) = delete;

    mdiCRN &main() { return *m_main; }
    PrintDispatcher &printing() { return *m_printing; }
    // The file the jobs print to.
    const QString &pdf() const { return m_pdf; }
    // Chooses the main window's menu item of that name.
    void menu(const QString &name);

private:
    std::unique_ptr<mdiCRN> m_main;
    std::unique_ptr<PrintDispatcher> m_printing;
    std::unique_ptr<ServiceInstaller> m_installed;
    QTemporaryDir m_out;
    QString m_pdf;
};

// The number of pages of a PDF file as pdfinfo reads it; 0 when it cannot be read.
int pdfPageCount(const QString &path);
