/*
 * Moves exercise lists between the Protocol and ProtocolExercise tables and the program in memory.
 * A save takes a copy of the program's used slots, writes one Protocol row to obtain its key, then
 * writes one ranked row per exercise under that key. A load reads the rows back by rank and copies
 * them over the program's slots. The public store functions open the transaction and commit last,
 * so the shared insert step must run inside one of them.
 */
#include "core/model/ProtocolStore.h"

#include "core/AppError.h"
#include "core/db/Engine.h"
#include "core/modHelpers.h"
#include "core/model/Changes.h"
#include "core/model/ExerciseRows.h"
#include "core/model/ProgramSlots.h"

#include <algorithm>

namespace ProtocolStore {

namespace {

// Opens no transaction of its own: both callers hold one, so an exception halfway through the rows
// leaves before their commit.
qint32 insertProtocol(const QString &name, const std::vector<ExerciseRecord> &exercises)
{
    // A protocol that cannot hold every exercise given is not stored at all.
    if (exercises.size() > size_t(kMaxExercises))
        throw AppError(ErrorNumber::SubscriptOutOfRange,
                       QStringLiteral("Subscript out of range: a protocol holds at most %1 exercises, not %2")
                           .arg(kMaxExercises)
                           .arg(exercises.size()));
    // The criterion 0 matches no row, as this recordset serves just to add one.
    auto protocol = gMainDb->OpenDynaset(QStringLiteral("Protocol"), QStringLiteral("0"));
    protocol->AddNew();
    protocol->setField(QStringLiteral("Name"), name);
    protocol->Update();
    // The key is known after the row is stored, so the recordset goes back to the row just written
    // before reading ProtocolID.
    protocol->setBookmark(protocol->LastModified());
    const qint32 key = protocol->field(QStringLiteral("ProtocolID")).toLong();
    protocol->Close();

    auto rows = gMainDb->OpenDynaset(QStringLiteral("ProtocolExercise"), QStringLiteral("ProtocolID = ?1"), {key});
    const ExerciseRows columns(*rows);
    for (int i = 0; i < int(exercises.size()); ++i) {
        rows->AddNew();
        rows->setField(QStringLiteral("ProtocolID"), key);
        // Ranks start at 0 and follow the vector: three exercises get 0, 1 and 2. loadExercises
        // sorts by this column, so it alone carries the order.
        rows->setField(QStringLiteral("RankOnTape"), i);
        columns.write(*rows, exercises[size_t(i)]);
        rows->Update();
    }
    rows->Close();
    return key;
}

} // namespace

QList<Entry> listProtocols()
{
    QList<Entry> entries;
    auto rs = gMainDb->OpenRecordset(QStringLiteral(
                                         "SELECT ProtocolID, Name FROM Protocol ORDER BY Name ASC, ProtocolID ASC"),
                                     {}, db::RecordsetKind::ForwardOnly);
    for (; !rs->atEOF(); rs->MoveNext())
        entries.append(
            {qint32(rs->field(QStringLiteral("ProtocolID")).toLong()), NullToStr(rs->field(QStringLiteral("Name")))});
    return entries;
}

std::vector<ExerciseRecord> loadExercises(qint32 protocolId)
{
    std::vector<ExerciseRecord> exercises;
    auto rs = gMainDb->OpenRecordset(
        QStringLiteral("SELECT * FROM ProtocolExercise WHERE ProtocolID = ?1 ORDER BY RankOnTape LIMIT %1")
            .arg(kMaxExercises),
        {protocolId});
    const ExerciseRows columns(*rs);
    for (; !rs->atEOF(); rs->MoveNext())
        exercises.push_back(columns.read(*rs));
    return exercises;
}

qint32 saveProtocol(const QString &name, const std::vector<ExerciseRecord> &exercises)
{
    db::Transaction trans(*gMainDb);
    const qint32 key = insertProtocol(name, exercises);
    trans.commit();
    return key;
}

// The protocol gets a new key, so an oldId held elsewhere no longer finds it. Insert and delete
// share one commit; a list that is too long raises before the delete is reached.
qint32 replaceProtocol(qint32 oldId, const QString &name, const std::vector<ExerciseRecord> &exercises)
{
    db::Transaction trans(*gMainDb);
    const qint32 key = insertProtocol(name, exercises);
    gMainDb->Execute(QStringLiteral("DELETE FROM Protocol WHERE ProtocolID = ?1"), {oldId});
    trans.commit();
    return key;
}

void deleteProtocol(qint32 protocolId)
{
    db::Transaction trans(*gMainDb);
    gMainDb->Execute(QStringLiteral("DELETE FROM Protocol WHERE ProtocolID = ?1"), {protocolId});
    trans.commit();
}

// Returns copies, so later changes to the slots don't reach the list. The clamp keeps the end
// iterator inside the array: a count of -1 gives an empty list, 25 gives 20 exercises.
std::vector<ExerciseRecord> programExercises()
{
    const int n = std::clamp<int>(gNumExercises, 0, kMaxExercises);
    return {gProgram.Exercises.begin(), gProgram.Exercises.begin() + n};
}

void loadIntoProgram(qint32 protocolId)
{
    // The rows are read completely before the first slot is touched, which is what keeps the
    // program intact when the read raises.
    const std::vector<ExerciseRecord> rows = protocolId == 0 ? std::vector<ExerciseRecord>{}
                                                             : loadExercises(protocolId);
    const int n = std::min<int>(int(rows.size()), kMaxExercises);
    for (int i = 0; i < n; ++i) {
        ExerciseRecord &slot = gProgram.Exercises[size_t(i)];
        ExerciseRecord e = rows[size_t(i)];
        e.Joint = slot.Joint; // these three are not stored with a protocol
        e.Motion = slot.Motion;
        e.Type = slot.Type;
        slot = e;
    }
    // Slots from n upwards keep their old records and are hidden by the count alone: loading 3
    // exercises over 7 rewrites slots 0 to 2 and leaves 3 to 6 as they were.
    gNumExercises = qint16(n);
    // The new identities are given before the signal, so a window reacting to it already sees the
    // replaced exercises as new ones.
    ProgramSlots::renewAll();
    emit changes().exercisesReplaced();
}

} // namespace ProtocolStore
