/*
 * Copies exercises between recordset rows and ExerciseRecord values. The constructor turns column
 * names into positions, and read and write then use those positions alone, so one object serves a
 * whole loop over rows. Three of the columns may be missing; their position is then -1 and both
 * directions pass over them.
 */
#include "core/model/ExerciseRows.h"

#include "core/modHelpers.h"

namespace {

// Asks hasField first and gives -1 for a missing column, the mark that read and write test with >=
// 0 before they touch the field.
int optionalColumn(const db::Recordset &rs, const char *name)
{
    const QString n = QString::fromLatin1(name);
    return rs.hasField(n) ? rs.fieldIndex(n) : -1;
}

} // namespace

ExerciseRows::ExerciseRows(const db::Recordset &rs)
{
    const auto col = [&rs](const char *name) { return rs.fieldIndex(QString::fromLatin1(name)); };
    m_id = col("ExerciseID");
    m_code = col("code");
    m_desc = col("Desc");
    m_abbrev = col("AbbrevDesc");
    m_movie = col("Movie");
    m_icon = col("Icon");
    m_reps = col("Reps");
    m_hold = col("Hold");
    m_sets = col("Sets");
    m_hasVideo = col("HasVideo");
    m_videoReps = col("VideoReps");
    m_videoHold = col("VideoHold");
    m_videoSets = col("VideoSets");
    // The names end in the loop number: p = 1 looks up Picture1 and Instruct1.
    for (int p = 0; p < 3; ++p) {
        m_picture[p] = rs.fieldIndex(QStringLiteral("Picture%1").arg(p));
        m_instruct[p] = rs.fieldIndex(QStringLiteral("Instruct%1").arg(p));
    }
    m_joint = optionalColumn(rs, "Joint");
    m_motion = optionalColumn(rs, "Motion");
    m_type = optionalColumn(rs, "Type");
}

// Fills a fresh record, so Joint, Motion and Type keep their initial values when their column is
// missing. The columns passed through NullToStr or NullToInt may hold Null.
ExerciseRecord ExerciseRows::read(const db::Recordset &rs) const
{
    ExerciseRecord e;
    e.ExerciseID = rs.fieldAt(m_id).toLong();
    e.code = rs.fieldAt(m_code).toText();
    e.Desc = NullToStr(rs.fieldAt(m_desc));
    e.AbbrevDesc = NullToStr(rs.fieldAt(m_abbrev));
    if (m_joint >= 0)
        e.Joint = NullToStr(rs.fieldAt(m_joint));
    if (m_motion >= 0)
        e.Motion = NullToStr(rs.fieldAt(m_motion));
    if (m_type >= 0)
        e.Type = NullToStr(rs.fieldAt(m_type));
    e.Reps = rs.fieldAt(m_reps).toShort();
    e.Hold = rs.fieldAt(m_hold).toShort();
    e.Sets = rs.fieldAt(m_sets).toShort();
    e.Movie = NullToStr(rs.fieldAt(m_movie));
    e.Icon = NullToStr(rs.fieldAt(m_icon));
    for (size_t p = 0; p < 3; ++p) {
        e.Picture[p] = NullToStr(rs.fieldAt(m_picture[p]));
        e.Instruct[p] = NullToStr(rs.fieldAt(m_instruct[p]));
    }
    e.HasVideo = rs.fieldAt(m_hasVideo).toBool();
    e.VideoReps = NullToInt(rs.fieldAt(m_videoReps));
    e.VideoHold = NullToInt(rs.fieldAt(m_videoHold));
    e.VideoSets = NullToInt(rs.fieldAt(m_videoSets));
    return e;
}

// Mirrors read field by field, so a field added to one belongs in the other too. The positions
// come from the constructor, so rs must have the same column order as the recordset given there.
void ExerciseRows::write(db::Recordset &rs, const ExerciseRecord &e) const
{
    rs.setFieldAt(m_id, e.ExerciseID);
    rs.setFieldAt(m_code, e.code);
    rs.setFieldAt(m_desc, e.Desc);
    rs.setFieldAt(m_abbrev, e.AbbrevDesc);
    if (m_joint >= 0)
        rs.setFieldAt(m_joint, e.Joint);
    if (m_motion >= 0)
        rs.setFieldAt(m_motion, e.Motion);
    if (m_type >= 0)
        rs.setFieldAt(m_type, e.Type);
    rs.setFieldAt(m_reps, int(e.Reps));
    rs.setFieldAt(m_hold, int(e.Hold));
    rs.setFieldAt(m_sets, int(e.Sets));
    rs.setFieldAt(m_movie, e.Movie);
    rs.setFieldAt(m_icon, e.Icon);
    for (size_t p = 0; p < 3; ++p) {
        rs.setFieldAt(m_picture[p], e.Picture[p]);
        rs.setFieldAt(m_instruct[p], e.Instruct[p]);
    }
    rs.setFieldAt(m_hasVideo, e.HasVideo);
    rs.setFieldAt(m_videoReps, int(e.VideoReps));
    rs.setFieldAt(m_videoHold, int(e.VideoHold));
    rs.setFieldAt(m_videoSets, int(e.VideoSets));
}
