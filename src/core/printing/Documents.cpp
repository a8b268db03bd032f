#include "core/printing/Documents.h"

#include "core/printing/OrderDocuments.h"
#include "core/printing/modPrinter.h"

#include <map>

namespace {
std::map<int, DocumentRoutine> g_replaced;
}

void setDocumentRoutine(int kind, DocumentRoutine routine)
{
    if (routine)
        g_replaced[kind] = std::move(routine);
    else
        g_replaced.erase(kind);
}

DocumentRoutine documentRoutine(int kind)
{
    if (kind < 0 || kind > 4)
        return {};
    if (const auto it = g_replaced.find(kind); it != g_replaced.end())
        return it->second;
    switch (kind) {
    case 0: return [](PrintSurface *&surface) { PrintOrderForm(*surface); };
    case 1: return [](PrintSurface *&surface) { PrintExerciseSheets(surface, 2); };
    case 2: return [](PrintSurface *&surface) { PrintExerciseSheets(surface, 4); };
    case 3: return [](PrintSurface *&surface) { PrintCoverSheet(*surface); };
    case 4: return [](PrintSurface *&surface) { PrintPatientRecord(*surface); };
    default: return {};
    }
}
