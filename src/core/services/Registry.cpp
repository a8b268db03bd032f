#include "core/services/Registry.h"

namespace {

class NoRegistry final : public Registry
{
public:
    bool read(const QString &, const QString &, const QString &, QString &) override { return false; }
};

NoRegistry g_none;
Registry *g_registry = nullptr;

} // namespace

void setRegistry(Registry *registry)
{
    g_registry = registry;
}

Registry &registry()
{
    return g_registry ? *g_registry : g_none;
}
