/*
 * Supplies the installed registry, or one that reports every value as absent and leaves the
 * caller's output untouched.
 */
#include "core/services/Registry.h"

#include "core/services/Services.h"

namespace {

class NoRegistry final : public Registry
{
public:
    bool read(const QString &, const QString &, const QString &, QString &) override { return false; }
};

NoRegistry g_none;

} // namespace

Registry &registry()
{
    return ServiceSlots::currentOr<Registry>(g_none);
}
