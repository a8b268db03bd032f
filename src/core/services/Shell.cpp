#include "core/services/Shell.h"

namespace {

class NoShell final : public Shell
{
public:
    bool openDocument(const QString &) override { return false; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
    bool printDocument(const QString &) override { return false; }
};

NoShell g_none;
Shell *g_shell = nullptr;

} // namespace

void setShell(Shell *shell)
{
    g_shell = shell;
}

Shell &shell()
{
    return g_shell ? *g_shell : g_none;
}
