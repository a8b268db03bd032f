#pragma once

// The desktop's shell on Linux: documents open with the program the desktop associates
// with them (xdg-open through QDesktopServices), programs start with an argument list
// (never a command string), and word-processor documents print through the office suite.

#include "core/services/Shell.h"

#include <chrono>

class DesktopShell final : public Shell
{
public:
    // conversionLimit bounds the wait for the office suite's conversion of a document.
    explicit DesktopShell(std::chrono::milliseconds conversionLimit = std::chrono::seconds(90))
        : m_conversionLimit(conversionLimit)
    {
    }

    bool openDocument(const QString &path) override;
    bool startProgram(const QString &program, const QStringList &arguments = {}) override;
    // LibreOffice (soffice or libreoffice on the PATH) converts the document to PDF in a
    // private folder, with a profile of its own; the PDF goes where the program's jobs go:
    // to the file named by printTarget() (replaced whole), else to the default print
    // queue through lp. Events are let through while it waits, under the busy guard.
    bool printDocument(const QString &path) override;

private:
    std::chrono::milliseconds m_conversionLimit;
};
