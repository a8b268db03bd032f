/*
 * Keeps the current print service, null until one is set, and reads the print target from the
 * environment.
 */
#include "core/PrintService.h"

namespace {
PrintService *g_service = nullptr;
}

PrintService *printService()
{
    return g_service;
}

void setPrintService(PrintService *service)
{
    g_service = service;
}

QString printTarget()
{
    return qEnvironmentVariable("CORVANE_PRINT_TO");
}
