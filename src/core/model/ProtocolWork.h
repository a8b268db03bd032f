#pragma once

// A protocol being composed in the exercise-selection window. The protocol's working
// list is the program's exercise list; the patient's exercises, their count and the
// modified flag are kept aside while a protocol is composed and given back when the
// work ends, so nothing ever prints or stores a protocol as the patient's program.
// No widgets here.

#include "core/model/ProtocolStore.h"

#include <optional>

namespace ProtocolWork {

// Keeps the patient's program aside (once) and starts composing; editing names the
// stored protocol being edited, none for a new one.
void begin(std::optional<ProtocolStore::Entry> editing);
bool composing();
// The protocol being edited, remembered when the work began.
std::optional<ProtocolStore::Entry> editing();
// Gives the patient's program back; nothing happens when no protocol is being composed.
void end();

// The composed list stored as a new protocol under the name; false when the store failed
// (reported). The windows are told of a stored protocol.
bool SaveProtocol(const QString &Name);
// The composed list stored under a name asked for (SaveProtocol); false when the name
// prompt was cancelled or left empty, or the store failed (reported).
bool AddNewProtocol();
// The composed list stored over the protocol that "Edit" loaded, whatever the editor
// shows now; false (reported) when nothing was stored and the composition goes on.
bool SaveEditedProtocol();
// Ends a composition: the patient's program comes back, panel 2 shows its state, and
// the windows are told. Nothing is given back when no protocol is being composed.
void EndComposition();

} // namespace ProtocolWork
