#include "support/UpgradeFixtures.h"

#include "core/Schema.h"

#include <QDir>

namespace {

const QString kLong80 = QString(80, QLatin1Char('i'));
const QString kLong45 = QString(45, QLatin1Char('p'));

bool isExerciseTable(const QString &name)
{
    return name == QLatin1String("Exercise") || name == QLatin1String("ProtocolExercise")
           || name == QLatin1String("ExerciseLibrary");
}

// The tables of a file at an older version (0: before the version table existed).
QList<db::TableDef> tablesAt(Schema::File file, double version)
{
    QList<db::TableDef> out;
    for (const db::TableDef &current : Schema::tables(file)) {
        if (current.name() == QLatin1String("Version")) {
            if (version >= 3.2 && file != Schema::File::Picklist)
                out << current;
            continue;
        }
        db::TableDef old(current.name());
        for (db::Field f : current.fields()) {
            const bool video = f.name == QLatin1String("HasVideo") || f.name.startsWith(QLatin1String("Video"));
            if (isExerciseTable(current.name()) && video && version < 3.2)
                continue;
            f.referencesTable.clear();
            if (f.name.startsWith(QLatin1String("Instruct")) && version < 3.5)
                f.size = 0;
            if ((f.name == QLatin1String("Provider") || current.name() == QLatin1String("Level1")) && version < 3.8)
                f.size = 0;
            if (f.name == QLatin1String("RankOnTape") && version < 3.3)
                f.required = false;
            db::Field &added = old.CreateField(f.name, f.type, f.size);
            added = f;
        }
        if (isExerciseTable(current.name()) && version < 3.7) {
            old.CreateField(QStringLiteral("Picture3"), db::FieldType::Text);
            old.CreateField(QStringLiteral("Instruct3"), db::FieldType::Text);
        }
        if (current.name() == QLatin1String("ExerciseLibrary") && version < 3.2)
            for (const char *c : {"reps_opts", "hold_opts", "sets_opts"})
                old.CreateField(QString::fromLatin1(c), db::FieldType::Text);
        if (current.name() == QLatin1String("Exercise") && version >= 3.3)
            old.CreateIndex(QStringLiteral("RankOnTape"), QStringLiteral("RankOnTape"));
        out << old;
    }
    return out;
}

void exec(db::Database &db, const QString &sql, const db::Params &params = {})
{
    db.Execute(sql, params);
}

// One exercise row of a stored program, a protocol or the library.
void addExercise(db::Database &db, const QString &table, int id, const QString &icon, const QString &instruct,
                 double version, const QString &keyColumn = {}, int key = 0)
{
    QString cols = QStringLiteral("ExerciseID, \"Desc\", Icon, Picture0, Instruct0, Reps");
    QString marks = QStringLiteral("?1, ?2, ?3, ?4, ?5, 10");
    db::Params params{id, QStringLiteral("Old text %1").arg(id), icon.isNull() ? db::Value() : db::Value(icon),
                      id == 13 ? db::Value(QStringLiteral("ab")) : db::Value(icon), instruct};
    if (!keyColumn.isEmpty()) {
        cols += QStringLiteral(", %1, RankOnTape").arg(keyColumn);
        marks += QStringLiteral(", ?6, 0");
        params << key;
    }
    if (version >= 3.2) {
        cols += QStringLiteral(", HasVideo, VideoReps");
        marks += QStringLiteral(", 0, 99");
    }
    exec(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols, marks), params);
}

} // namespace

void makeOldDatabaseFiles(const QString &dir, double version)
{
    const QString stamp = QString::number(version, 'f', 1);
    const QString icon12 = version < 3.4 ? QStringLiteral("12.BMP") : QStringLiteral("12.JPG");
    const QString instruct = version < 3.5 ? kLong80 : kLong80.left(75);
    db::Workspace ws;
    auto create = [&](Schema::File f) {
        auto db = ws.CreateDatabase(QDir(dir).filePath(Schema::fileName(f)));
        db->Execute(QStringLiteral("PRAGMA synchronous = OFF")); // fixtures need no durability
        for (const db::TableDef &t : tablesAt(f, version))
            db->Append(t);
        if (version >= 3.2 && f != Schema::File::Picklist)
            exec(*db, QStringLiteral("INSERT INTO Version (Version) VALUES (?1)"), {stamp});
        return db;
    };
    auto lib = create(Schema::File::Library);
    addExercise(*lib, QStringLiteral("ExerciseLibrary"), 12, icon12, instruct, version);
    addExercise(*lib, QStringLiteral("ExerciseLibrary"), 13, QString(), QString(), version);
    addExercise(*lib, QStringLiteral("ExerciseLibrary"), 385, QStringLiteral("385.BMP"), QString(), version);
    addExercise(*lib, QStringLiteral("ExerciseLibrary"), 100001, QStringLiteral("100001.BMP"), QString(), version);

    auto main = create(Schema::File::Main);
    exec(*main, QStringLiteral("INSERT INTO Patient (FullName) VALUES ('Able, Amy')"));
    exec(*main, QStringLiteral("INSERT INTO Invoice (PatientID, Provider) VALUES (1, ?1)"), {kLong45});
    exec(*main, QStringLiteral("INSERT INTO Invoice (PatientID, Provider) VALUES (1, 'gone')"));
    exec(*main, QStringLiteral("DELETE FROM Invoice WHERE InvoiceID = 2")); // its key is never given out again
    exec(*main, QStringLiteral("INSERT INTO Items (InvoiceID, Qty) VALUES (1, 1)"));
    exec(*main, QStringLiteral("INSERT INTO Protocol (Name) VALUES ('Knee')"));
    for (int id : {12, 13, 100001}) {
        addExercise(*main, QStringLiteral("Exercise"), id, id == 12 ? icon12 : id == 13 ? QString() : QStringLiteral("100001.BMP"),
                    id == 12 ? instruct : QString(), version, QStringLiteral("InvoiceID"), 1);
        addExercise(*main, QStringLiteral("ProtocolExercise"), id, id == 12 ? icon12 : id == 13 ? QString() : QStringLiteral("100001.BMP"),
                    QString(), version, QStringLiteral("ProtocolID"), 1);
    }

    auto pick = create(Schema::File::Picklist);
    exec(*pick, QStringLiteral("INSERT INTO Label (ID, Name) VALUES (1, 'Provider')"));
    exec(*pick, QStringLiteral("INSERT INTO Level1 (ID, LabelID, Name) VALUES (2, 1, ?1)"), {kLong45});

    // The two upgrade sources beside the program.
    auto video = ws.CreateDatabase(QDir(dir).filePath(QStringLiteral("Video.MDB")));
    video->Execute(QStringLiteral("PRAGMA synchronous = OFF"));
    exec(*video, QStringLiteral("CREATE TABLE Video (ExerciseID INTEGER, HasVideo INTEGER, VideoReps INTEGER, VideoHold "
                                "INTEGER, VideoSets INTEGER)"));
    exec(*video, QStringLiteral("INSERT INTO Video VALUES (12, -1, 5, 6, 7), (12, 0, 1, 1, 1), (385, 0, 2, 2, 2)"));
    auto fresh = ws.CreateDatabase(QDir(dir).filePath(QStringLiteral("CRN Exercise Library.MDB")));
    fresh->Execute(QStringLiteral("PRAGMA synchronous = OFF"));
    exec(*fresh, QStringLiteral("CREATE TABLE ExerciseLibrary (ExerciseID INTEGER, code TEXT, \"Desc\" TEXT, AbbrevDesc TEXT, "
                                "Reps INTEGER, Hold INTEGER, Sets INTEGER, Icon TEXT, Movie TEXT, Picture0 TEXT, "
                                "Instruct0 TEXT, Picture1 TEXT, Instruct1 TEXT, Picture2 TEXT, Instruct2 TEXT, "
                                "HasVideo INTEGER, VideoReps INTEGER, VideoHold INTEGER, VideoSets INTEGER)"));
    exec(*fresh, QStringLiteral("INSERT INTO ExerciseLibrary (ExerciseID, \"Desc\", Reps, Icon, Picture0, Instruct0, HasVideo, "
                                "VideoReps) VALUES (12, 'New text 12', 3, '12.JPG', '12.JPG', ?1, -1, 5)"),
         {kLong80.left(75)});
    ws.Close();
}
