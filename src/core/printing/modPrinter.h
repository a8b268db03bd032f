#pragma once

// The exercise sheets and the cover sheet, with the header block and the text helpers
// that the printed documents share. They draw at the zoom gZoom on the surface they are
// given; in preview mode (gPreviewMode) each further page comes from previewPages().

#include "core/model/modGlobals.h"
#include "core/printing/PrintSurface.h"

// The site, patient, usage, provider and date block under the page title.
void PrintHeaderBlock(PrintSurface &surface);
// "10 reps, 5 sec hold, 3 sets".
QString FormatExerciseParams(const ExerciseRecord &exercise);
// The text word-wrapped into the column x .. x + width, breaking after blanks and
// hyphens; a line break in the text starts a new line of the column.
void PrintWrapped(PrintSurface &surface, const QString &text, qint16 x, qint16 width);
// One piece of text, on a new line of the column when it would pass its right edge.
void PrintWord(PrintSurface &surface, const QString &piece, qint16 x, qint16 width);
// The first 1-based position at or after start of any of the delimiters; 0 when none.
qint32 FindFirstOf(qint32 start, const QString &text, const QString &delimiters);

// The program's exercises, perPage 2 (landscape layout) or 4 (portrait layout). In
// preview mode the surface is replaced by each new page.
void PrintExerciseSheets(PrintSurface *&surface, qint16 perPage);
// The cover sheet with the clinic's cover text, on the surface's current page.
void PrintCoverSheet(PrintSurface &surface);
