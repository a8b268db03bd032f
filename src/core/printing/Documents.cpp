/*
 * Maps a document kind to the routine that draws it, letting a replacement set at run time win
 * over the built-in one. Replacements live in one map for the whole process and last until an
 * empty routine removes them.
 */
#include "core/printing/Documents.h"

#include "core/printing/OrderDocuments.h"
#include "core/printing/modPrinter.h"

#include <map>

namespace {
std::map<DocumentKind, DocumentRoutine> g_replaced;
}

void setDocumentRoutine(DocumentKind kind, DocumentRoutine routine)
{
    if (routine)
        g_replaced[kind] = std::move(routine);
    else
        g_replaced.erase(kind);
}

DocumentRoutine documentRoutine(DocumentKind kind)
{
    // Checked before the map, so a replacement registered for an outside kind is never returned.
    // The test relies on the enum's order.
    if (kind < DocumentKind::VideoOrderForm || kind > DocumentKind::PatientRecord)
        return {};
    if (const auto it = g_replaced.find(kind); it != g_replaced.end())
        return it->second;
    switch (kind) {
    case DocumentKind::VideoOrderForm:
        return [](PrintSurface *&surface) { PrintOrderForm(*surface); };
    case DocumentKind::Sheets2PerPage:
        // The sheets take the pointer itself, so a page break can hand the caller another surface.
        return [](PrintSurface *&surface) { PrintExerciseSheets(surface, 2); };
    case DocumentKind::Sheets4PerPage:
        return [](PrintSurface *&surface) { PrintExerciseSheets(surface, 4); };
    case DocumentKind::CoverSheet:
        return [](PrintSurface *&surface) { PrintCoverSheet(*surface); };
    case DocumentKind::PatientRecord:
        return [](PrintSurface *&surface) { PrintPatientRecord(*surface); };
    default:
        return {};
    }
}
