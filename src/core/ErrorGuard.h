#pragma once

// An error that escapes an event handler never ends the program: the guard shows one
// box, "Error: " & number & " " & description, titled after the operation.

#include <QString>

#include <exception>
#include <functional>

// Shows the box for the error; returns nothing.
void ReportError(const QString &operation, const std::exception &error);
// The error's text as the box shows it.
QString ErrorBoxText(const std::exception &error);

// Runs the handler; true when it finished without an error.
bool guarded(const QString &operation, const std::function<void()> &handler);
