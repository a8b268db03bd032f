/*
 * Turns an exception that leaves a handler into one message box and a false result. guarded runs
 * the handler, ReportError shows the box and ErrorBoxText words it from the exception's type.
 */
#include "core/ErrorGuard.h"

#include "core/AppError.h"
#include "core/services/Dialogs.h"

#include <new>

QString ErrorBoxText(const std::exception &error)
{
    // An AppError keeps its own number: number 53 with "File not found" reads "Error: 53 File not
    // found". Other types get the fixed numbers below.
    if (const auto *app = dynamic_cast<const AppError *>(&error))
        return QStringLiteral("Error: ") + QString::number(app->number()) + QLatin1Char(' ') + app->description();
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return QStringLiteral("Error: 7 Out of memory");
    return QStringLiteral("Error: 5 ") + QString::fromLocal8Bit(error.what());
}

void ReportError(const QString &operation, const std::exception &error)
{
    MsgBox(ErrorBoxText(error), MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Error in ") + operation);
}

bool guarded(const QString &operation, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        ReportError(operation, e);
    }
    return false;
}
