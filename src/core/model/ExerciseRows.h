#pragma once

// The one reader and writer of exercise rows: the library, a stored program's exercises
// and a protocol's exercises share their columns. The columns are looked up once per
// recordset; the rows are then read and written by position.

#include "core/db/Engine.h"
#include "core/model/modGlobals.h"

class ExerciseRows
{
public:
    // Looks the columns up in rs. Joint, Motion and Type exist in the library only:
    // where a table lacks them they are neither read nor written.
    explicit ExerciseRows(const db::Recordset &rs);

    // The current row of rs (the recordset the columns were looked up in, or a copy of it).
    ExerciseRecord read(const db::Recordset &rs) const;
    // Sets the exercise's fields in rs's edit buffer (after AddNew or Edit); the caller
    // sets the keys and ranks of its own table and calls Update.
    void write(db::Recordset &rs, const ExerciseRecord &e) const;

private:
    int m_id, m_code, m_desc, m_abbrev, m_movie, m_icon, m_reps, m_hold, m_sets, m_hasVideo;
    int m_videoReps, m_videoHold, m_videoSets;
    int m_picture[3], m_instruct[3];
    int m_joint = -1, m_motion = -1, m_type = -1;
};
