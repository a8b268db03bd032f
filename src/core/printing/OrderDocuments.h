#pragma once

// The patient record (the program's exercises in a ruled table, an empty exercise log
// and a signature line) and the video-tape order form (billing and shipping addresses,
// the tape content with its CHECKSUM, payment, order items and totals). Each is one
// portrait page drawn at the zoom gZoom; in preview mode the surface is cleared first.

#include "core/printing/PrintSurface.h"

void PrintPatientRecord(PrintSurface &surface);
// Raises before it draws anything when the CHECKSUM leaves the 32-bit range.
void PrintOrderForm(PrintSurface &surface);
// The form's three shipping options from the current line down, at x.
void PrintShippingOptions(PrintSurface &surface, qint16 &x);
