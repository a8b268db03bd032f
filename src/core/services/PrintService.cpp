/*
 * Supplies the current print service, or one that prints nothing, and reads the print target from
 * the environment on each call.
 */
#include "core/services/PrintService.h"

#include "core/services/Services.h"

namespace {

class NoPrinting final : public PrintService
{
public:
    bool PrintDocument() override { return false; }
    void ShowPreview() override {}
};

NoPrinting g_none;

} // namespace

PrintService &printService()
{
    return ServiceSlots::currentOr<PrintService>(g_none);
}

QString printTarget()
{
    return qEnvironmentVariable("CORVANE_PRINT_TO");
}
