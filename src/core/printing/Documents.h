#pragma once

// The document routine of each document kind: the video-tape order form, the exercise
// sheets 2 and 4 per page, the cover sheet and the patient record. The print dispatcher
// and the preview draw through this one table.

#include "core/model/States.h"
#include "core/printing/PrintSurface.h"

#include <functional>

// Draws the document on the surface; a document that breaks its page in preview mode
// replaces the surface by the next preview page.
using DocumentRoutine = std::function<void(PrintSurface *&surface)>;

// Empty for a kind outside the named ones.
DocumentRoutine documentRoutine(DocumentKind kind);
// Puts another routine in the place of a kind (tests); an empty one gives the kind back
// its own.
void setDocumentRoutine(DocumentKind kind, DocumentRoutine routine);
