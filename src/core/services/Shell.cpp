/*
 * Supplies the installed shell, or one that answers false to every request, so callers can treat a
 * missing desktop like a failed start.
 */
#include "core/services/Shell.h"

#include "core/services/Services.h"

namespace {

class NoShell final : public Shell
{
public:
    bool openDocument(const QString &) override { return false; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
    bool printDocument(const QString &) override { return false; }
};

NoShell g_none;

} // namespace

Shell &shell()
{
    return ServiceSlots::currentOr<Shell>(g_none);
}
