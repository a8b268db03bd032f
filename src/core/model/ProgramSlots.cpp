/*
 * Edits the exercise list of gProgram in place and moves a parallel array of identities along with
 * it, so that an entry can be found again after its slot changes. The slots in use run from 0 to
 * gNumExercises - 1. Each editing function returns a Change that holds the range of slots it
 * affected. gTmpExercise is both the source for setFromTmp and appendFromTmp and the scratch space
 * of dropFromSlot, which overwrites it.
 */
#include "core/model/ProgramSlots.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ProgramSlots {

// Widens one continuous range: touching 2 and then 5 gives 2 to 5, with the slots between
// included.
void Change::touch(int slot)
{
    first = std::min(first, slot);
    last = std::max(last, slot);
}

void Change::touch(int from, int to)
{
    touch(std::min(from, to));
    touch(std::max(from, to));
}

namespace {
// The identities that go with gProgram.Exercises, slot by slot.
std::array<EntryId, kMaxExercises> g_ids{};
// Identity 0 means "none yet"; freshId increments before returning, so the first one given out is
// 1.
EntryId g_lastId = 0;

ExerciseRecord &slot(int i)
{
    return gProgram.Exercises[size_t(i)];
}

EntryId &id(int i)
{
    return g_ids[size_t(i)];
}

EntryId freshId()
{
    return ++g_lastId;
}

// Slot dst takes the exercise of slot src, with its identity.
void moveInto(int dst, int src)
{
    slot(dst) = slot(src);
    id(dst) = id(src);
}

// Clamped so that loops over the slots stay inside the arrays whatever gNumExercises holds.
int count()
{
    return std::clamp<int>(gNumExercises, 0, kMaxExercises);
}
} // namespace

// Inserts before an occupied target, and appends for any other target. A full list is left as it
// is and reported through full.
Change dropFromLibrary(int target, const ExerciseRecord &entry)
{
    Change c;
    gProgram.Modified = true;
    const int n = count();
    if (n >= kMaxExercises) {
        c.full = true;
        return c;
    }
    if (target >= 0 && target < n) {
        // Runs from the top down so that no slot is overwritten before it is copied: with n = 3
        // and target = 1, slot 2 goes to 3, then 1 to 2.
        for (int j = n - 1; j >= target; --j)
            moveInto(j + 1, j);
        slot(target) = entry;
        id(target) = freshId();
        c.touch(target, n);
    } else {
        slot(n) = entry;
        id(n) = freshId();
        c.touch(n);
        c.appended = n;
    }
    gNumExercises = qint16(n + 1);
    return c;
}

// A nonzero dragMode swaps the two slots; zero moves the exercise and slides those between by one,
// so A B C with from = 0 and target = 2 becomes B C A. Identities travel with their exercises.
Change dropFromSlot(int target, int from, int dragMode)
{
    Change c;
    gProgram.Modified = true;
    const int n = count();
    if (from == target || from < 0 || from >= n || target < 0 || target >= n)
        return c;
    if (dragMode != 0) {
        gTmpExercise = slot(target);
        slot(target) = slot(from);
        slot(from) = gTmpExercise;
        std::swap(id(target), id(from));
        c.touch(target);
        c.touch(from);
        return c;
    }
    gTmpExercise = slot(from);
    const EntryId moving = id(from);
    if (from < target) {
        for (int j = from; j < target; ++j)
            moveInto(j, j + 1);
    } else {
        for (int j = from; j > target; --j)
            moveInto(j, j - 1);
    }
    slot(target) = gTmpExercise;
    id(target) = moving;
    c.touch(from, target);
    return c;
}

// Closes the gap from below: with n = 4 and idx = 1, slots 2 and 3 move to 1 and 2. The range 1 to
// 3 includes the vacated last slot.
Change deleteSlot(int idx)
{
    Change c;
    const int n = count();
    if (idx < 0 || idx >= n)
        return c;
    gProgram.Modified = true;
    for (int j = idx; j <= n - 2; ++j)
        moveInto(j, j + 1);
    id(n - 1) = 0;
    gNumExercises = qint16(n - 1);
    // The record beyond the count keeps its old contents; only its drawing is emptied.
    c.touch(idx, n - 1);
    return c;
}

Change clearAll()
{
    Change c;
    gProgram.Modified = true;
    const int n = count();
    gNumExercises = 0;
    g_ids.fill(0);
    if (n > 0)
        c.touch(0, n - 1);
    return c;
}

// Leaves gNumExercises alone; appendFromTmp raises it afterwards.
Change setFromTmp(int dst)
{
    Change c;
    if (dst < 0 || dst >= kMaxExercises) {
        c.full = dst >= kMaxExercises;
        return c;
    }
    gProgram.Modified = true;
    slot(dst) = gTmpExercise;
    id(dst) = freshId();
    c.touch(dst);
    return c;
}

Change appendFromTmp()
{
    // A refused index comes back either as full or with an untouched range, where first is above
    // last; the count must not grow then.
    Change c = setFromTmp(gNumExercises);
    if (c.full || c.first > c.last)
        return c;
    c.appended = gNumExercises;
    ++gNumExercises;
    return c;
}

Change copySlot(int dst, int src)
{
    Change c;
    if (dst < 0 || dst >= kMaxExercises || src < 0 || src >= kMaxExercises)
        return c;
    gProgram.Modified = true;
    moveInto(dst, src);
    c.touch(dst);
    return c;
}

EntryId entryAt(int slot)
{
    if (slot < 0 || slot >= count())
        return 0;
    // An exercise put in place from outside gets its identity when it is first asked for.
    if (id(slot) == 0)
        id(slot) = freshId();
    return id(slot);
}

int slotOf(EntryId entry)
{
    if (entry == 0)
        return -1;
    for (int i = 0; i < count(); ++i)
        if (id(i) == entry)
            return i;
    return -1;
}

// Entries get new numbers when entryAt next asks. g_lastId is not reset, so identities held from
// before match no slot.
void renewAll()
{
    g_ids.fill(0);
}

} // namespace ProgramSlots
