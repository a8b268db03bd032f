#pragma once

// Protocols in the main database: a named, ordered list of up to 20 exercises with their
// parameters. Every store is one transaction; a failure raises and leaves the file as it
// was. No widgets here.

#include "core/model/modGlobals.h"

#include <QList>
#include <QString>

#include <vector>

namespace ProtocolStore {

struct Entry
{
    qint32 id = 0;
    QString name;
};

// Every protocol, by name (without regard to case), equal names in the order stored.
QList<Entry> listProtocols();
// The stored exercises of a protocol in their order, at most kMaxExercises of them.
std::vector<ExerciseRecord> loadExercises(qint32 protocolId);
// Stores a new protocol under the name with the exercises in their order; its key. More
// than kMaxExercises exercises raise an error and store nothing (replaceProtocol too).
qint32 saveProtocol(const QString &name, const std::vector<ExerciseRecord> &exercises);
// Stores the exercises as a new protocol under the name and deletes the old one with
// its exercises, in one transaction; the new key.
qint32 replaceProtocol(qint32 oldId, const QString &name, const std::vector<ExerciseRecord> &exercises);
// Deletes the protocol and its exercises.
void deleteProtocol(qint32 protocolId);

// The program's exercises 0 .. gNumExercises - 1.
std::vector<ExerciseRecord> programExercises();
// The program's exercises become the protocol's, in their order (each slot keeps its
// joint, motion and type), and the windows are told; key 0 empties the list. Read whole
// first: a failure raises and leaves the program as it was. The program is not marked
// modified.
void loadIntoProgram(qint32 protocolId);

} // namespace ProtocolStore
