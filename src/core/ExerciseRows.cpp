/*
 * Copies an exercise between a record and a table row, in both directions, finding columns by
 * name. The reader takes the current row and does not move the recordset; the writer adds a row
 * and stores it before it returns. The owner column and RankOnTape are written but not read back,
 * so a caller that needs them asks the recordset itself.
 */
#include "core/ExerciseRows.h"

#include "core/modHelpers.h"

ExerciseRecord ReadExerciseRow(const db::Recordset &rs)
{
    ExerciseRecord e;
    e.AbbrevDesc = NullToStr(rs.field(QStringLiteral("AbbrevDesc")));
    e.Desc = NullToStr(rs.field(QStringLiteral("Desc")));
    e.Icon = NullToStr(rs.field(QStringLiteral("Icon")));
    e.Movie = NullToStr(rs.field(QStringLiteral("Movie")));
    // p runs from 0 to 2, giving Instruct0 to Instruct2 and Picture0 to Picture2. The loop in
    // WriteExerciseRow builds the same names and has to change together with this one.
    for (int p = 0; p < 3; ++p) {
        e.Instruct[size_t(p)] = NullToStr(rs.field(QStringLiteral("Instruct%1").arg(p)));
        e.Picture[size_t(p)] = NullToStr(rs.field(QStringLiteral("Picture%1").arg(p)));
    }
    e.code = rs.field(QStringLiteral("code")).toText();
    e.ExerciseID = rs.field(QStringLiteral("ExerciseID")).toLong();
    e.Hold = rs.field(QStringLiteral("Hold")).toShort();
    e.Reps = rs.field(QStringLiteral("Reps")).toShort();
    e.Sets = rs.field(QStringLiteral("Sets")).toShort();
    e.HasVideo = rs.field(QStringLiteral("HasVideo")).toBool();
    e.VideoReps = NullToInt(rs.field(QStringLiteral("VideoReps")));
    e.VideoHold = NullToInt(rs.field(QStringLiteral("VideoHold")));
    e.VideoSets = NullToInt(rs.field(QStringLiteral("VideoSets")));
    return e;
}

void WriteExerciseRow(db::Recordset &rs, const QString &ownerColumn, qint32 ownerId, int rank, const ExerciseRecord &e)
{
    rs.AddNew();
    // The column name comes from the caller so that one function serves both kinds of list; it
    // must be a column of the table behind rs.
    rs.setField(ownerColumn, ownerId);
    rs.setField(QStringLiteral("AbbrevDesc"), e.AbbrevDesc);
    rs.setField(QStringLiteral("code"), e.code);
    rs.setField(QStringLiteral("Desc"), e.Desc);
    rs.setField(QStringLiteral("ExerciseID"), e.ExerciseID);
    rs.setField(QStringLiteral("Hold"), int(e.Hold));
    rs.setField(QStringLiteral("Icon"), e.Icon);
    rs.setField(QStringLiteral("Movie"), e.Movie);
    for (int p = 0; p < 3; ++p) {
        rs.setField(QStringLiteral("Instruct%1").arg(p), e.Instruct[size_t(p)]);
        rs.setField(QStringLiteral("Picture%1").arg(p), e.Picture[size_t(p)]);
    }
    // The rank is not part of the record, so a list read back keeps its order only if the query
    // sorts by this column.
    rs.setField(QStringLiteral("RankOnTape"), rank);
    rs.setField(QStringLiteral("Reps"), int(e.Reps));
    rs.setField(QStringLiteral("Sets"), int(e.Sets));
    rs.setField(QStringLiteral("HasVideo"), e.HasVideo);
    rs.setField(QStringLiteral("VideoReps"), int(e.VideoReps));
    rs.setField(QStringLiteral("VideoHold"), int(e.VideoHold));
    rs.setField(QStringLiteral("VideoSets"), int(e.VideoSets));
    rs.Update();
}
