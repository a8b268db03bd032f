/*
 * Lends the program's exercise list to a protocol and puts the patient's data back afterwards.
 * begin copies the patient's exercises, count and modified flag into one optional, and its
 * presence is what marks a composition as running. The save functions store whatever the program
 * holds at that moment, so they must run before EndComposition restores the patient's list.
 */
#include "core/model/ProtocolWork.h"

#include "core/ErrorGuard.h"
#include "core/model/Changes.h"
#include "core/model/ProgramSlots.h"
#include "core/services/Dialogs.h"
#include "core/services/MainWindowServices.h"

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
    // A second begin during a composition must not copy again: the program then holds the
    // protocol's list, which would replace the kept patient data. It changes just the protocol
    // being edited.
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

bool SaveProtocol(const QString &Name)
{
    // guarded turns a raised error into false, so the signal goes out after a completed store
    // only.
    const bool stored = guarded(QStringLiteral("SaveProtocol"),
                                [&Name] { ProtocolStore::saveProtocol(Name, ProtocolStore::programExercises()); });
    if (stored)
        emit changes().protocolStored();
    return stored;
}

bool AddNewProtocol()
{
    const std::optional<QString> answer = dialogs().inputBox(QStringLiteral("Enter the new protocol name"),
                                                             QStringLiteral("Add Protocol"), QString());
    // No value means the prompt was cancelled. Trimming serves this test alone; the name is stored
    // as typed, outer spaces included.
    if (!answer || answer->trimmed().isEmpty())
        return false;
    return SaveProtocol(*answer);
}

bool SaveEditedProtocol()
{
    const std::optional<ProtocolStore::Entry> protocol = editing();
    if (!protocol)
        return false;
    const bool stored = guarded(QStringLiteral("SaveEditedProtocol"), [&protocol] {
        ProtocolStore::replaceProtocol(protocol->id, protocol->name, ProtocolStore::programExercises());
    });
    if (stored)
        emit changes().protocolStored();
    return stored;
}

void EndComposition()
{
    // Read before end(), which clears the state it asks about.
    const bool wasComposing = composing();
    end();
    // Panel 2 shows the state of the program given back, no longer the protocol's.
    if (wasComposing)
        mainWindow().SetStatusBarReady();
    emit changes().compositionEnded();
}

} // namespace ProtocolWork
