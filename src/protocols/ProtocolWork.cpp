/*
 * Swaps the program globals out to one saved copy while a protocol is composed and back when it
 * ends; g_kept holding a value is what marks a composition as running.
 */
#include "protocols/ProtocolWork.h"

#include "core/model/ProgramSlots.h"

namespace ProtocolWork {

namespace {

struct Kept
{
    std::array<ExerciseRecord, kMaxExercises> exercises;
    qint16 count = 0;
    bool modified = false;
    std::optional<ProtocolStore::Entry> editing;
};

std::optional<Kept> g_kept;

} // namespace

void begin(std::optional<ProtocolStore::Entry> editing)
{
    // On a repeated begin the globals already hold a protocol, so copying them again would lose
    // the patient's exercises; just the editing entry is replaced.
    if (!g_kept)
        g_kept = Kept{gProgram.Exercises, gNumExercises, gProgram.Modified, {}};
    g_kept->editing = std::move(editing);
}

bool composing()
{
    return g_kept.has_value();
}

std::optional<ProtocolStore::Entry> editing()
{
    return g_kept ? g_kept->editing : std::nullopt;
}

void end()
{
    if (!g_kept)
        return;
    gProgram.Exercises = g_kept->exercises;
    gNumExercises = g_kept->count;
    gProgram.Modified = g_kept->modified;
    ProgramSlots::renewAll();
    g_kept.reset();
}

} // namespace ProtocolWork
