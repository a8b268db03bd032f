#pragma once

// What the program asks of the desktop: open a document with its associated program,
// start a program with an argument list (never a command string), and print a
// word-processor document. src/app/main.cpp installs the system's shell, tests a fake
// (see core/services/Services.h).

#include <QString>
#include <QStringList>

class Shell
{
public:
    virtual ~Shell() = default;
    // True when the document was handed to the desktop.
    virtual bool openDocument(const QString &path) = 0;
    // True when the program started.
    virtual bool startProgram(const QString &program, const QStringList &arguments = {}) = 0;
    // True when the word-processor document was printed: its PDF handed to the print
    // queue, or written to the print file.
    virtual bool printDocument(const QString &path) = 0;
};

// The installed shell. Without one, nothing is opened, started or printed and every
// call answers false.
Shell &shell();
