#pragma once

// The desktop's shell on Linux: documents open with the program the desktop associates
// with them (xdg-open through QDesktopServices), programs start with an argument list
// (never a command string), and word-processor documents print through the office suite.

#include "core/Shell.h"

class DesktopShell final : public Shell
{
public:
    bool openDocument(const QString &path) override;
    bool startProgram(const QString &program, const QStringList &arguments = {}) override;
    // Prints with LibreOffice (soffice or libreoffice on the PATH), without a window.
    bool printDocument(const QString &path) override;
};
