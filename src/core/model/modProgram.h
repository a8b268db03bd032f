#pragma once

// The current program against the main database: storing it, loading a stored program
// (or the patient's latest, or a new one from the clinic's defaults) and dropping the
// current patient.

#include "core/model/modGlobals.h"

// Stores the current program when a patient is current and it was modified, after
// asking when Ask is true. One transaction; on failure it raises and changes nothing.
void SaveCurrentProgram(bool Ask);
// Loads the stored program with that key, or with an empty key the current patient's
// latest (or a new program), with its exercises and its order lines.
void LoadProgram(const OptionalKey &InvoiceID);
void ClearCurrentPatient();
// Leaves no patient and no stored program current, and no exercises, no order lines and
// no changes in memory, without touching the window states.
void ClearProgramInMemory();

// The status bar's program panel: "Add" or "Update" while the program has changes (new or
// stored), a blank, and the stored program's key.
QString ProgramStateText();

// A payment method that carries a card: any but "Purchase Order" and the empty one.
bool IsCardMethod(const QString &payMethod);
