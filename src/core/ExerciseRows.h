#pragma once

// One exercise of a stored list as a table row: a program's exercises (table Exercise,
// owned by InvoiceID) and a protocol's (table ProtocolExercise, owned by ProtocolID) hold
// the same columns, the fields of ExerciseRecord except Joint, Motion and Type, which only
// the library holds.

#include "core/db/Engine.h"
#include "core/modGlobals.h"

// The exercise in the current row; a missing value gives empty text, 0 or false.
ExerciseRecord ReadExerciseRow(const db::Recordset &rs);
// Adds a row for the exercise at position rank of the list owned by ownerId.
void WriteExerciseRow(db::Recordset &rs, const QString &ownerColumn, qint32 ownerId, int rank, const ExerciseRecord &e);
