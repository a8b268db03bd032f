#pragma once

// The document routine of each document kind (gDocumentKind): 0 the video-tape order
// form, 1 and 2 the exercise sheets 2 and 4 per page, 3 the cover sheet, 4 the patient
// record. The print dispatcher and the preview draw through this one table.

#include "core/printing/PrintSurface.h"

#include <functional>

// Draws the document on the surface; a document that breaks its page in preview mode
// replaces the surface by the next preview page.
using DocumentRoutine = std::function<void(PrintSurface *&surface)>;

// Empty for a kind outside 0 to 4.
DocumentRoutine documentRoutine(int kind);
// Puts another routine in the place of a kind (tests); an empty one gives the kind back
// its own.
void setDocumentRoutine(int kind, DocumentRoutine routine);
