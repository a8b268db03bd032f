// The schema upgrade: files of every older version, made here from the table
// definitions as they stood, brought to the current one with their rows; one question;
// a failing step leaving its file as it was.

#include "core/Schema.h"
#include "core/modDatabases.h"
#include "core/modGlobals.h"
#include "core/modUpgradeDB.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QtTest>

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

void makeFiles(const QString &dir, double version)
{
    const QString stamp = QString::number(version, 'f', 1);
    const QString icon12 = version < 3.4 ? QStringLiteral("12.BMP") : QStringLiteral("12.JPG");
    const QString instruct = version < 3.5 ? kLong80 : kLong80.left(75);
    db::Workspace ws;
    auto create = [&](Schema::File f) {
        auto db = ws.CreateDatabase(QDir(dir).filePath(Schema::fileName(f)));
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
    exec(*video, QStringLiteral("CREATE TABLE Video (ExerciseID INTEGER, HasVideo INTEGER, VideoReps INTEGER, VideoHold "
                                "INTEGER, VideoSets INTEGER)"));
    exec(*video, QStringLiteral("INSERT INTO Video VALUES (12, -1, 5, 6, 7), (12, 0, 1, 1, 1), (385, 0, 2, 2, 2)"));
    auto fresh = ws.CreateDatabase(QDir(dir).filePath(QStringLiteral("CRN Exercise Library.MDB")));
    exec(*fresh, QStringLiteral("CREATE TABLE ExerciseLibrary (ExerciseID INTEGER, code TEXT, \"Desc\" TEXT, AbbrevDesc TEXT, "
                                "Reps INTEGER, Hold INTEGER, Sets INTEGER, Icon TEXT, Movie TEXT, Picture0 TEXT, "
                                "Instruct0 TEXT, Picture1 TEXT, Instruct1 TEXT, Picture2 TEXT, Instruct2 TEXT, "
                                "HasVideo INTEGER, VideoReps INTEGER, VideoHold INTEGER, VideoSets INTEGER)"));
    exec(*fresh, QStringLiteral("INSERT INTO ExerciseLibrary (ExerciseID, \"Desc\", Reps, Icon, Picture0, Instruct0, HasVideo, "
                                "VideoReps) VALUES (12, 'New text 12', 3, '12.JPG', '12.JPG', ?1, -1, 5)"),
         {kLong80.left(75)});
    ws.Close();
}

QVariant value(db::Database &db, const QString &sql, const db::Params &params = {})
{
    const db::Value v = db.scalar(sql, params);
    return v.isNull() ? QVariant() : QVariant(v.toText());
}

int updateTextQuestions(const ScriptedDialogs &d)
{
    int n = 0;
    for (const auto &a : d.asked())
        n += a.request.title == QLatin1String("Update Text") ? 1 : 0;
    return n;
}

} // namespace

class UpgradeTest : public QObject
{
    Q_OBJECT

private slots:
    void olderFilesReachTheCurrentVersion_data()
    {
        QTest::addColumn<double>("version");
        QTest::newRow("no version table") << 0.0;
        for (double v : {3.2, 3.3, 3.4, 3.5, 3.6, 3.7})
            QTest::newRow(qPrintable(QString::number(v, 'f', 1))) << v;
    }
    void olderFilesReachTheCurrentVersion()
    {
        QFETCH(double, version);
        TestEnvironment env(false);
        makeFiles(env.programDir(), version);
        ScriptedDialogs dialogs;
        dialogs.answer(MsgResult::Yes);
        QVERIFY(PrepareDatabaseFiles(env.programDir()).isEmpty());
        OpenDatabases();

        QCOMPARE(updateTextQuestions(dialogs), version < 3.6 ? 1 : 0);
        const QStringList boxes = dialogs.messages();
        const bool cut = version < 3.5;
        QCOMPARE(boxes.filter(QStringLiteral("Corvane.MDB, table Exercise, column Instruct0")).size(), cut ? 1 : 0);
        QCOMPARE(boxes.filter(QStringLiteral("Exercise Library.MDB, table ExerciseLibrary, column Instruct0")).size(), cut ? 1 : 0);
        QCOMPARE(boxes.size(), (version < 3.6 ? 1 : 0) + (cut ? 1 : 0));

        for (db::Database *db : {gMainDb.get(), gLibraryDb.get(), gPicklistDb.get()}) {
            QCOMPARE(value(*db, "SELECT group_concat(Version) FROM Version").toString(), QStringLiteral("3.8"));
            QVERIFY(!value(*db, "SELECT 1 FROM pragma_table_info('Exercise') WHERE name IN ('Picture3', 'Temp')").isValid());
        }
        // Rows intact.
        QCOMPARE(value(*gMainDb, "SELECT count(*) FROM Exercise").toInt(), 3);
        QCOMPARE(value(*gMainDb, "SELECT count(*) FROM ProtocolExercise").toInt(), 3);
        QCOMPARE(value(*gLibraryDb, "SELECT count(*) FROM ExerciseLibrary").toInt(), 4);
        QCOMPARE(value(*gPicklistDb, "SELECT count(*) FROM Level1").toInt(), 1);
        QCOMPARE(gLibraryRs->RecordCount(), 4);

        // Picture names of the supplied exercises end in JPG; short and missing ones stay.
        for (const QString &t : {QStringLiteral("Exercise"), QStringLiteral("ProtocolExercise")}) {
            db::Database &db = *gMainDb;
            QCOMPARE(value(db, QStringLiteral("SELECT Icon FROM %1 WHERE ExerciseID = 12").arg(t)).toString(), "12.JPG");
            QCOMPARE(value(db, QStringLiteral("SELECT Icon FROM %1 WHERE ExerciseID = 100001").arg(t)).toString(), "100001.BMP");
            QVERIFY(!value(db, QStringLiteral("SELECT Icon FROM %1 WHERE ExerciseID = 13").arg(t)).isValid());
            QCOMPARE(value(db, QStringLiteral("SELECT Picture0 FROM %1 WHERE ExerciseID = 13").arg(t)).toString(), "ab");
            // The library's texts after "Yes", when the question came.
            QCOMPARE(value(db, QStringLiteral("SELECT \"Desc\" FROM %1 WHERE ExerciseID = 12").arg(t)).toString(),
                     version < 3.6 ? "New text 12" : "Old text 12");
            QCOMPARE(value(db, QStringLiteral("SELECT HasVideo + 0 FROM %1 WHERE ExerciseID = 13").arg(t)).toString(), "0");
        }
        QCOMPARE(value(*gLibraryDb, "SELECT \"Desc\" FROM ExerciseLibrary WHERE ExerciseID = 12").toString(),
                 version < 3.6 ? "New text 12" : "Old text 12");
        QCOMPARE(value(*gLibraryDb, "SELECT VideoReps FROM ExerciseLibrary WHERE ExerciseID = 385").toInt(),
                 version < 3.2 ? 2 : 99);
        QCOMPARE(value(*gLibraryDb, "SELECT HasVideo + 0 FROM ExerciseLibrary WHERE ExerciseID = 12").toInt(),
                 version < 3.6 || version < 3.2 ? 1 : 0);
        QCOMPARE(value(*gMainDb, "SELECT length(Instruct0) FROM Exercise WHERE ExerciseID = 12").toInt(), 75);
        QCOMPARE(value(*gMainDb, "SELECT length(Provider) FROM Invoice").toInt(), 40);
        QCOMPARE(value(*gPicklistDb, "SELECT length(Name) FROM Level1").toInt(), 40);

        // Our schema: sizes, required rank, foreign keys, child-key indexes.
        const db::TableDef exercise = gMainDb->tableDef(QStringLiteral("Exercise"));
        QCOMPARE(exercise.findField(QStringLiteral("Instruct0"))->size, 75);
        QVERIFY(exercise.findField(QStringLiteral("RankOnTape"))->required);
        QCOMPARE(gMainDb->tableDef(QStringLiteral("Invoice")).findField(QStringLiteral("Provider"))->size, 40);
        QVERIFY(value(*gMainDb, "SELECT sql FROM sqlite_master WHERE name = 'Invoice'").toString().contains("REFERENCES"));
        QVERIFY(value(*gMainDb, "SELECT sql FROM sqlite_master WHERE name = 'Invoice'").toString().contains("NOCASE"));
        for (const char *t : {"Items", "Invoice", "Exercise", "ProtocolExercise"})
            QVERIFY2(value(*gMainDb, "SELECT count(*) FROM pragma_index_list(?1)", {QString::fromLatin1(t)}).toInt() > 0, t);
        QVERIFY(value(*gPicklistDb, "SELECT count(*) FROM pragma_index_list('Level1')").toInt() > 0);
        QVERIFY(value(*gLibraryDb, "SELECT count(*) FROM pragma_index_list('ExerciseLibrary')").toInt() > 0);
        // A deleted program's key is not given out again.
        gMainDb->Execute(QStringLiteral("INSERT INTO Invoice (PatientID) VALUES (1)"));
        QCOMPARE(value(*gMainDb, "SELECT max(InvoiceID) FROM Invoice").toInt(), 3);

        // A second start asks nothing and changes nothing.
        dialogs.clear();
        env.reopen();
        QVERIFY(dialogs.asked().isEmpty());
        QCOMPARE(value(*gMainDb, "SELECT count(*) FROM Exercise").toInt(), 3);
    }

    void answerNoKeepsStoredTexts()
    {
        TestEnvironment env(false);
        makeFiles(env.programDir(), 3.5);
        ScriptedDialogs dialogs;
        dialogs.answer(MsgResult::No);
        OpenDatabases();
        QCOMPARE(updateTextQuestions(dialogs), 1);
        QCOMPARE(value(*gMainDb, "SELECT \"Desc\" FROM Exercise WHERE ExerciseID = 12").toString(), "Old text 12");
        QCOMPARE(value(*gMainDb, "SELECT Reps FROM Exercise WHERE ExerciseID = 12").toInt(), 10);
        QCOMPARE(value(*gMainDb, "SELECT Version FROM Version").toString(), "3.8");
        // The library is refreshed without a question.
        QCOMPARE(value(*gLibraryDb, "SELECT \"Desc\" FROM ExerciseLibrary WHERE ExerciseID = 12").toString(), "New text 12");
    }

    void versionReading_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("atLeast");
        QTest::newRow("equal") << "CREATE TABLE Version (Version TEXT); INSERT INTO Version VALUES ('3.8')" << "3.8" << true;
        QTest::newRow("lower") << "CREATE TABLE Version (Version TEXT); INSERT INTO Version VALUES ('3.5')" << "3.6" << false;
        QTest::newRow("higher") << "CREATE TABLE Version (Version TEXT); INSERT INTO Version VALUES ('3.7')" << "3.2" << true;
        QTest::newRow("no table") << "" << "3.2" << false;
        QTest::newRow("no row") << "CREATE TABLE Version (Version TEXT)" << "3.2" << false;
        QTest::newRow("not a number") << "CREATE TABLE Version (Version TEXT); INSERT INTO Version VALUES ('x')" << "3.2" << false;
    }
    void versionReading()
    {
        QFETCH(QString, setup);
        QFETCH(QString, asked);
        QFETCH(bool, atLeast);
        QTemporaryDir dir;
        db::Workspace ws;
        auto db = ws.CreateDatabase(dir.filePath("v.db"));
        for (const QString &sql : setup.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            db->Execute(sql);
        QCOMPARE(IsVersionAtLeast(*db, asked), atLeast);
        SetVersion(*db, QStringLiteral("3.3"));
        SetVersion(*db, QStringLiteral("3.4"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT group_concat(Version) FROM Version")).toText(), QStringLiteral("3.4"));
    }

    // A step that fails half-way leaves its file as it was; the next open goes on.
    void failedStepLeavesTheFileAtItsVersion()
    {
        TestEnvironment env(false);
        makeFiles(env.programDir(), 0);
        {
            // The 3.2 step adds the video columns to Exercise, then fails on ProtocolExercise.
            db::Workspace ws;
            auto db = ws.OpenDatabase(env.path(Schema::kMainFile));
            db->Execute(QStringLiteral("ALTER TABLE ProtocolExercise ADD COLUMN VideoSets INTEGER"));
        }
        ScriptedDialogs dialogs;
        QString message;
        try {
            OpenDatabases();
        } catch (const db::Error &e) {
            message = e.description();
        }
        QVERIFY2(message.contains(env.path(Schema::kMainFile)), qPrintable(message));
        {
            db::Workspace ws;
            auto db = ws.OpenDatabase(env.path(Schema::kMainFile));
            QVERIFY(!db->hasTable(QStringLiteral("Version")));
            QVERIFY(!db->tableDef(QStringLiteral("Exercise")).findField(QStringLiteral("HasVideo")));
            QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Exercise")).toInt64(), 3);
            db->Execute(QStringLiteral("ALTER TABLE ProtocolExercise DROP COLUMN VideoSets"));
            // The library, upgraded first, was finished all the same.
            auto lib = ws.OpenDatabase(env.path(Schema::kLibraryFile));
            QCOMPARE(lib->scalar(QStringLiteral("SELECT Version FROM Version")).toText(), QStringLiteral("3.8"));
        }
        dialogs.answer(MsgResult::Yes);
        OpenDatabases();
        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT Version FROM Version")).toText(), QStringLiteral("3.8"));
        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT count(*) FROM Exercise")).toInt64(), 3);
        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT VideoReps FROM Exercise WHERE ExerciseID = 12")).toInt64(), 5);
    }

    void fileWithoutOurTablesIsStillRefused()
    {
        TestEnvironment env(false);
        makeFiles(env.programDir(), 0);
        {
            db::Workspace ws;
            auto db = ws.OpenDatabase(env.path(Schema::kPicklistFile));
            db->Execute(QStringLiteral("DROP TABLE Level1"));
        }
        QVERIFY_THROWS_EXCEPTION(db::Error, PrepareDatabaseFiles(env.programDir()));
    }
};

QTEST_GUILESS_MAIN(UpgradeTest)
#include "tst_upgrade.moc"
