#pragma once

// A protocol being composed in the exercise-selection window. The protocol's working
// list is the program's exercise list; the patient's exercises, their count and the
// modified flag are kept aside while a protocol is composed and given back when the
// work ends, so nothing ever prints or stores a protocol as the patient's program.
// No widgets here.

#include "protocols/ProtocolStore.h"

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

} // namespace ProtocolWork
