#pragma once

// The slot operations of the program being composed: dropping a library exercise or a
// slot onto a slot, deleting, clearing and setting a slot from the scratch record. They
// work on gProgram.Exercises and gNumExercises only, run to the end without letting any
// other event in, and never write past the last slot. Each reports which slots need
// redrawing.
//
// Every exercise placed in the program also has an identity of its own while the program
// is in memory (it is never stored): it moves with the exercise through drops and
// deletions and is never given to another one, so a window that works on one exercise
// finds it again wherever it went, or learns that it left the program.

#include "core/model/modGlobals.h"

namespace ProgramSlots {

// What is being dragged: a library tile or a program slot, by index.
enum class SourceKind { None, Tile, Slot };
struct Source
{
    SourceKind kind = SourceKind::None;
    int index = -1;
    bool operator==(const Source &) const = default;
};

struct Change
{
    int first = kMaxExercises; // slots first .. last need redrawing (none when first > last)
    int last = -1;
    bool full = false; // refused: the program already holds the most exercises
    int appended = -1; // the slot an append went to

    void touch(int slot);
    void touch(int from, int to);
    bool redraws(int slot) const { return slot >= first && slot <= last; }
};

// A library exercise dropped on a slot: inserted there when the slot is used (the
// following ones move down), appended after the last exercise otherwise.
Change dropFromLibrary(int target, const ExerciseRecord &entry);
// A slot dropped on another: moved there (Insert, dragMode 0) or exchanged (Replace).
Change dropFromSlot(int target, int from, int dragMode);
// Removes slot idx; the ones after it move up.
Change deleteSlot(int idx);
// Empties the program.
Change clearAll();
// Slot dst := gTmpExercise; refused (full) beyond the last slot.
Change setFromTmp(int dst);
// Appends gTmpExercise after the last exercise and raises the count in the same step;
// refused (full) when the program already holds the most exercises.
Change appendFromTmp();
// Slot dst := slot src (the exercise moves there: one step of a move done from outside).
Change copySlot(int dst, int src);

using EntryId = quint64;
// The identity of the exercise in slot i; 0 for a slot beyond the count.
EntryId entryAt(int slot);
// The slot that holds that exercise now; -1 when it is no longer in the program.
int slotOf(EntryId id);
// The list was put in place as a whole (loaded, a protocol applied, given back): every
// exercise in it counts as a new one.
void renewAll();

} // namespace ProgramSlots
