/*
 * Saves named exercise protocols in the main database as one Protocol row plus one
 * ProtocolExercise row per exercise, and reads them back. New and edited protocols both pass
 * through insertProtocol, whose callers hold the db::Transaction, so a failure part way leaves
 * neither table changed. List order lives in RankOnTape: writing stores the vector index there and
 * loading sorts by it. The count is capped at kMaxExercises on both paths. The database functions
 * share gMainDb, while programExercises takes its list from the program globals.
 */
#include "protocols/ProtocolStore.h"

#include "core/db/Engine.h"
#include "core/modHelpers.h"

#include <algorithm>

namespace ProtocolStore {

namespace {

// One protocol exercise row: the fields of ExerciseRecord except Joint, Motion and Type.
ExerciseRecord readRow(const db::Recordset &rs)
{
    ExerciseRecord e;
    e.ExerciseID = rs.field(QStringLiteral("ExerciseID")).toLong();
    e.code = NullToStr(rs.field(QStringLiteral("code")));
    e.Desc = NullToStr(rs.field(QStringLiteral("Desc")));
    e.AbbrevDesc = NullToStr(rs.field(QStringLiteral("AbbrevDesc")));
    e.Reps = NullToInt(rs.field(QStringLiteral("Reps")));
    e.Hold = NullToInt(rs.field(QStringLiteral("Hold")));
    e.Sets = NullToInt(rs.field(QStringLiteral("Sets")));
    e.Movie = NullToStr(rs.field(QStringLiteral("Movie")));
    e.Icon = NullToStr(rs.field(QStringLiteral("Icon")));
    // The column names are built from the index, so p = 2 reads Picture2 and Instruct2. writeRow
    // builds the same names and must stay in step.
    for (int p = 0; p < 3; ++p) {
        e.Picture[size_t(p)] = NullToStr(rs.field(QStringLiteral("Picture%1").arg(p)));
        e.Instruct[size_t(p)] = NullToStr(rs.field(QStringLiteral("Instruct%1").arg(p)));
    }
    e.HasVideo = rs.field(QStringLiteral("HasVideo")).toBool();
    e.VideoReps = NullToInt(rs.field(QStringLiteral("VideoReps")));
    e.VideoHold = NullToInt(rs.field(QStringLiteral("VideoHold")));
    e.VideoSets = NullToInt(rs.field(QStringLiteral("VideoSets")));
    return e;
}

// Mirrors readRow column for column; a field added to one but not the other would be lost between
// saving and loading. The rank is stored separately because ExerciseRecord does not carry it here.
void writeRow(db::Recordset &rs, qint32 protocolId, int rank, const ExerciseRecord &e)
{
    rs.AddNew();
    rs.setField(QStringLiteral("ProtocolID"), protocolId);
    rs.setField(QStringLiteral("RankOnTape"), rank);
    rs.setField(QStringLiteral("ExerciseID"), e.ExerciseID);
    rs.setField(QStringLiteral("code"), e.code);
    rs.setField(QStringLiteral("Desc"), e.Desc);
    rs.setField(QStringLiteral("AbbrevDesc"), e.AbbrevDesc);
    rs.setField(QStringLiteral("Reps"), int(e.Reps));
    rs.setField(QStringLiteral("Hold"), int(e.Hold));
    rs.setField(QStringLiteral("Sets"), int(e.Sets));
    rs.setField(QStringLiteral("Movie"), e.Movie);
    rs.setField(QStringLiteral("Icon"), e.Icon);
    for (int p = 0; p < 3; ++p) {
        rs.setField(QStringLiteral("Picture%1").arg(p), e.Picture[size_t(p)]);
        rs.setField(QStringLiteral("Instruct%1").arg(p), e.Instruct[size_t(p)]);
    }
    rs.setField(QStringLiteral("HasVideo"), e.HasVideo);
    rs.setField(QStringLiteral("VideoReps"), int(e.VideoReps));
    rs.setField(QStringLiteral("VideoHold"), int(e.VideoHold));
    rs.setField(QStringLiteral("VideoSets"), int(e.VideoSets));
    rs.Update();
}

// Opens no transaction of its own: the header and its exercises are separate writes, so the caller
// must hold one around the call.
qint32 insertProtocol(const QString &name, const std::vector<ExerciseRecord> &exercises)
{
    // The condition 0 is false for every row, so the recordset opens empty and serves just to add
    // the header.
    auto protocol = gMainDb->OpenDynaset(QStringLiteral("Protocol"), QStringLiteral("0"));
    protocol->AddNew();
    protocol->setField(QStringLiteral("Name"), name);
    protocol->Update();
    // The database assigns ProtocolID on Update, so the cursor must move to the row just stored
    // before the key can be read.
    protocol->setBookmark(protocol->LastModified());
    const qint32 key = protocol->field(QStringLiteral("ProtocolID")).toLong();
    protocol->Close();

    auto rows = gMainDb->OpenDynaset(QStringLiteral("ProtocolExercise"), QStringLiteral("ProtocolID = ?1"), {key});
    // Exercises past kMaxExercises are left out without an error. An empty list stores a protocol
    // that has a header and no exercises.
    const int n = std::min<int>(int(exercises.size()), kMaxExercises);
    for (int i = 0; i < n; ++i)
        writeRow(*rows, key, i, exercises[size_t(i)]);
    rows->Close();
    return key;
}

} // namespace

// ProtocolID breaks ties, so protocols that share a name keep a steady order between calls.
QList<Entry> listProtocols()
{
    QList<Entry> entries;
    auto rs = gMainDb->OpenRecordset(QStringLiteral("SELECT ProtocolID, Name FROM Protocol ORDER BY Name ASC, ProtocolID ASC"),
                                     {}, db::RecordsetKind::ForwardOnly);
    for (; !rs->atEOF(); rs->MoveNext())
        entries.append({qint32(rs->field(QStringLiteral("ProtocolID")).toLong()), NullToStr(rs->field(QStringLiteral("Name")))});
    return entries;
}

std::vector<ExerciseRecord> loadExercises(qint32 protocolId)
{
    std::vector<ExerciseRecord> exercises;
    // The limit is a constant and goes into the text through %1, while the id is bound as ?1. An
    // id with no rows gives an empty vector.
    auto rs = gMainDb->OpenRecordset(
        QStringLiteral("SELECT * FROM ProtocolExercise WHERE ProtocolID = ?1 ORDER BY RankOnTape LIMIT %1").arg(kMaxExercises),
        {protocolId});
    for (; !rs->atEOF(); rs->MoveNext())
        exercises.push_back(readRow(*rs));
    return exercises;
}

qint32 saveProtocol(const QString &name, const std::vector<ExerciseRecord> &exercises)
{
    db::Transaction trans(*gMainDb);
    const qint32 key = insertProtocol(name, exercises);
    trans.commit();
    return key;
}

// The edited protocol gets a new key, so callers must go on with the returned value and drop
// oldId. Inserting and deleting share one transaction: if either fails, the old protocol is still
// there.
qint32 replaceProtocol(qint32 oldId, const QString &name, const std::vector<ExerciseRecord> &exercises)
{
    db::Transaction trans(*gMainDb);
    const qint32 key = insertProtocol(name, exercises);
    // Deleting the header is enough, because the schema cascades the delete to its
    // ProtocolExercise rows.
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

std::vector<ExerciseRecord> programExercises()
{
    // Keeps the end iterator inside the array: a count of -1 becomes 0 and gives an empty list,
    // and a count above kMaxExercises becomes kMaxExercises.
    const int n = std::clamp<int>(gNumExercises, 0, kMaxExercises);
    return {gProgram.Exercises.begin(), gProgram.Exercises.begin() + n};
}

} // namespace ProtocolStore
