// The schema upgrade: files of every older version, made here from the table
// definitions as they stood, brought to the current one with their rows; one question;
// a failing step leaving its file as it was.

#include "core/model/modGlobals.h"
#include "core/model/modPicklists.h"
#include "core/schema/Schema.h"
#include "core/schema/modDatabases.h"
#include "core/schema/modUpgradeDB.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/UpgradeFixtures.h"

#include <QDir>
#include <QtTest>

namespace {

// Most tests build database files of an old version in a temporary program folder, damage or
// extend them through a separate workspace, then open them the way the program does and query the
// result. Opening brings a file to version 3.8, and the user's answers come from scripted dialogs
// that also record what was asked. The scripted dialogs have to exist before the files are opened,
// and the workspace used for preparation is closed or out of scope by then. The strictest check
// compares the stored schema text with that of a newly created file.
const QString kLong80 = QString(80, QLatin1Char('i'));

// Hands back an invalid QVariant for SQL NULL, and callers use isValid() the same way to see that
// a query found no row. Any other value travels as text, so numbers are compared after toInt() or
// as strings.
QVariant value(db::Database &db, const QString &sql, const db::Params &params = {})
{
    const db::Value v = db.scalar(sql, params);
    return v.isNull() ? QVariant() : QVariant(v.toText());
}

// Every object of a file's schema, one line each, with the text SQLite keeps of it.
QStringList schemaOf(db::Database &db)
{
    QStringList out;
    // Sorting by type and name makes the result independent of the order in which objects were
    // created. The SQL text is compared literally, so a table that merely gained a column through
    // ALTER TABLE would differ from one created with the current statement.
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    for (; !rs->atEOF(); rs->MoveNext())
        out << QStringList{rs->field(QStringLiteral("type")).toText(), rs->field(QStringLiteral("name")).toText(),
                           rs->field(QStringLiteral("tbl_name")).toText(), rs->field(QStringLiteral("sql")).toText()}
                   .join(QLatin1Char('|'));
    return out;
}

// Picks the question out by its title, because other messages, such as those about shortened
// texts, are recorded in the same list.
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
        // The value 0.0 stands for a file with no Version table at all, older than any numbered
        // version.
        QTest::newRow("no version table") << 0.0;
        for (double v : {3.2, 3.3, 3.4, 3.5, 3.6, 3.7})
            QTest::newRow(qPrintable(QString::number(v, 'f', 1))) << v;
    }
    void olderFilesReachTheCurrentVersion()
    {
        QFETCH(double, version);
        TestEnvironment env(false);
        makeOldDatabaseFiles(env.programDir(), version);
        ScriptedDialogs dialogs;
        // Yes lets the upgrade replace the stored exercise texts; files from 3.6 on never reach
        // the question.
        dialogs.answer(MsgResult::Yes);
        QVERIFY(PrepareDatabaseFiles(env.programDir()).isEmpty());
        OpenDatabases();

        QCOMPARE(updateTextQuestions(dialogs), version < 3.6 ? 1 : 0);
        const QStringList boxes = dialogs.messages();
        const bool cut = version < 3.5;
        // Only files below 3.5 still go through the resize that shortens texts, and the message
        // names file, table and column.
        QCOMPARE(boxes.filter(QStringLiteral("Corvane.MDB, table Exercise, column Instruct0")).size(), cut ? 1 : 0);
        QCOMPARE(boxes.filter(QStringLiteral("Exercise Library.MDB, table ExerciseLibrary, column Instruct0")).size(),
                 cut ? 1 : 0);
        // Both shortened tables are reported in one box. A 3.4 file therefore gives two boxes, the
        // question and that message; a 3.5 file gives one, and a 3.7 file none.
        QCOMPARE(boxes.size(), (version < 3.6 ? 1 : 0) + (cut ? 1 : 0));

        for (db::Database *db : {gMainDb.get(), gLibraryDb.get(), gPicklistDb.get()}) {
            // group_concat would give "3.8,3.8" if a step had added a second row, so this checks
            // the row count along with the value.
            QCOMPARE(value(*db, "SELECT group_concat(Version) FROM Version").toString(), QStringLiteral("3.8"));
            QVERIFY(!value(*db, "SELECT 1 FROM pragma_table_info('Exercise') WHERE name IN ('Picture3', 'Temp')")
                         .isValid());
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
            // Exercise 12 is a supplied one and its icon is renamed to JPG, while 100001 keeps
            // BMP. Exercise 13 has no icon and a two-letter picture name, and both must pass
            // through the renaming unchanged.
            QCOMPARE(value(db, QStringLiteral("SELECT Icon FROM %1 WHERE ExerciseID = 12").arg(t)).toString(),
                     "12.JPG");
            QCOMPARE(value(db, QStringLiteral("SELECT Icon FROM %1 WHERE ExerciseID = 100001").arg(t)).toString(),
                     "100001.BMP");
            QVERIFY(!value(db, QStringLiteral("SELECT Icon FROM %1 WHERE ExerciseID = 13").arg(t)).isValid());
            QCOMPARE(value(db, QStringLiteral("SELECT Picture0 FROM %1 WHERE ExerciseID = 13").arg(t)).toString(),
                     "ab");
            // The library's texts after "Yes", when the question came.
            QCOMPARE(value(db, QStringLiteral("SELECT \"Desc\" FROM %1 WHERE ExerciseID = 12").arg(t)).toString(),
                     version < 3.6 ? "New text 12" : "Old text 12");
            // Adding 0 turns the column into a plain numeric expression without a declared type,
            // so the value is read as the number 0.
            QCOMPARE(value(db, QStringLiteral("SELECT HasVideo + 0 FROM %1 WHERE ExerciseID = 13").arg(t)).toString(),
                     "0");
        }
        QCOMPARE(value(*gLibraryDb, "SELECT \"Desc\" FROM ExerciseLibrary WHERE ExerciseID = 12").toString(),
                 version < 3.6 ? "New text 12" : "Old text 12");
        // Only the step to 3.2 fills in the video values. A file that is already at 3.2 or later
        // keeps its stored 99, which shows that the step was not run again.
        QCOMPARE(value(*gLibraryDb, "SELECT VideoReps FROM ExerciseLibrary WHERE ExerciseID = 385").toInt(),
                 version < 3.2 ? 2 : 99);
        QCOMPARE(value(*gLibraryDb, "SELECT HasVideo + 0 FROM ExerciseLibrary WHERE ExerciseID = 12").toInt(),
                 version < 3.6 || version < 3.2 ? 1 : 0);
        QCOMPARE(value(*gMainDb, "SELECT length(Instruct0) FROM Exercise WHERE ExerciseID = 12").toInt(), 75);
        QCOMPARE(value(*gMainDb, "SELECT length(Provider) FROM Invoice").toInt(), 40);
        QCOMPARE(value(*gPicklistDb, "SELECT length(Name) FROM Level1").toInt(), 40);

        // Our schema: sizes, required rank, foreign keys, child-key indexes.
        const db::TableDef exercise = gMainDb->tableDef(QStringLiteral("Exercise"));
        // The declared size must agree with the stored text: above, the longest instruction was
        // found to be 75 characters and the provider 40.
        QCOMPARE(exercise.findField(QStringLiteral("Instruct0"))->size, 75);
        QVERIFY(exercise.findField(QStringLiteral("RankOnTape"))->required);
        QCOMPARE(gMainDb->tableDef(QStringLiteral("Invoice")).findField(QStringLiteral("Provider"))->size, 40);
        QVERIFY(
            value(*gMainDb, "SELECT sql FROM sqlite_master WHERE name = 'Invoice'").toString().contains("REFERENCES"));
        QVERIFY(value(*gMainDb, "SELECT sql FROM sqlite_master WHERE name = 'Invoice'").toString().contains("NOCASE"));
        for (const char *t : {"Items", "Invoice", "Exercise", "ProtocolExercise"})
            QVERIFY2(value(*gMainDb, "SELECT count(*) FROM pragma_index_list(?1)", {QString::fromLatin1(t)}).toInt()
                         > 0,
                     t);
        QVERIFY(value(*gPicklistDb, "SELECT count(*) FROM pragma_index_list('Level1')").toInt() > 0);
        QVERIFY(value(*gLibraryDb, "SELECT count(*) FROM pragma_index_list('ExerciseLibrary')").toInt() > 0);
        // A deleted program's key is not given out again.
        gMainDb->Execute(QStringLiteral("INSERT INTO Invoice (PatientID) VALUES (1)"));
        // Program 1 is the only one left and key 2 was used by a deleted one. Taking the largest
        // remaining key plus one would give 2 again; the upgraded table must remember its highest
        // key across the rebuild and give 3.
        QCOMPARE(value(*gMainDb, "SELECT max(InvoiceID) FROM Invoice").toInt(), 3);

        // A second start asks nothing and changes nothing.
        dialogs.clear();
        env.reopen();
        QVERIFY(dialogs.asked().isEmpty());
        QCOMPARE(value(*gMainDb, "SELECT count(*) FROM Exercise").toInt(), 3);

        // Exactly the schema of a fresh file: every table with its columns, types,
        // collations, checks, keys and relations, and every index.
        QTemporaryDir freshDir;
        for (Schema::File f : {Schema::File::Main, Schema::File::Library, Schema::File::Picklist}) {
            const QString freshPath = QDir(freshDir.path()).filePath(Schema::fileName(f));
            Schema::createFile(f, freshPath);
            db::Workspace ws;
            auto fresh = ws.OpenDatabase(freshPath);
            // Picks the open database that matches the fresh file, so that all three are compared
            // in the same loop.
            db::Database &upgraded = f == Schema::File::Main      ? *gMainDb
                                     : f == Schema::File::Library ? *gLibraryDb
                                                                  : *gPicklistDb;
            QCOMPARE(schemaOf(upgraded), schemaOf(*fresh));
            ws.Close();
        }
        // The pick lists can be stored again, and the relation holds.
        PicklistTree tree = LoadPicklistTree();
        // The first child of the root is the Provider list, as the check two lines down shows.
        // Saving works only if the rebuilt tables accept the keys that the tree writes.
        tree.addEntry(tree.children(tree.rootId()).first(), QStringLiteral("Dr New"), QStringLiteral("new"));
        SavePicklistTree(tree);
        QCOMPARE(PicklistEntries(QStringLiteral("Provider")), (QStringList{QString(40, QLatin1Char('p')), "Dr New"}));
        // Only the parent rows are deleted; the children must go by cascade. This fails if a
        // rebuild lost the relation or if foreign keys were left switched off after the upgrade.
        gMainDb->Execute(QStringLiteral("DELETE FROM Patient"));
        gMainDb->Execute(QStringLiteral("DELETE FROM Protocol"));
        for (const char *t : {"Invoice", "Exercise", "Items", "ProtocolExercise"})
            QVERIFY2(value(*gMainDb, QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(t))).toInt()
                         == 0,
                     t);
        gPicklistDb->Execute(QStringLiteral("DELETE FROM Label"));
        QCOMPARE(value(*gPicklistDb, "SELECT count(*) FROM Level1").toInt(), 0);
    }

    // Rows that the fresh form of a table cannot keep: a unique key that an earlier row
    // has (the first row stays), a reference to a row that is not there (the rows that
    // refer to a set-aside row follow it), a value that its column cannot hold. They go
    // to tables of their own in the same file, with one message, and the upgrade goes on.
    void rowsTheFreshFormCannotKeepAreSetAside_data()
    {
        QTest::addColumn<double>("version");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("sideTables");
        // The same duplicate is tried at 3.4 and at 3.6, because the older file still goes through
        // the resize of its texts and the newer one does not. Both ways must set the second row
        // aside and keep the first.
        QTest::newRow("library number twice, before the resize")
            << 3.4 << Schema::kLibraryFile
            << "INSERT INTO ExerciseLibrary (ExerciseID, \"Desc\") VALUES (385, 'Second 385')"
            << "ExerciseLibrary"
            << "SELECT group_concat(\"Desc\") FROM ExerciseLibrary WHERE ExerciseID = 385"
            << QStringList{"ExerciseLibraryDuplicates"};
        QTest::newRow("library number twice, after the resize")
            << 3.6 << Schema::kLibraryFile
            << "INSERT INTO ExerciseLibrary (ExerciseID, \"Desc\") VALUES (385, 'Second 385')"
            << "ExerciseLibrary"
            << "SELECT group_concat(\"Desc\") FROM ExerciseLibrary WHERE ExerciseID = 385"
            << QStringList{"ExerciseLibraryDuplicates"};
        QTest::newRow("list number twice")
            << 0.0 << Schema::kPicklistFile << "INSERT INTO Label (ID, Name) VALUES (1, 'Usage')"
            << "Label"
            << "SELECT group_concat(Name) FROM Label" << QStringList{"LabelDuplicates"};
        // Program 7 names patient 99, who does not exist, so it is set aside. Its exercise was
        // valid until then but now refers to a missing program and has to follow, hence two side
        // tables for one bad reference.
        QTest::newRow("program of a deleted patient")
            << 3.7 << Schema::kMainFile
            << "INSERT INTO Invoice (InvoiceID, PatientID) VALUES (7, 99); INSERT INTO Exercise (InvoiceID, "
               "RankOnTape) VALUES (7, 0)"
            << "Invoice"
            << "SELECT group_concat(InvoiceID) FROM Invoice" << QStringList{"InvoiceOrphans", "ExerciseOrphans"};
        // The text has 80 characters and the column holds 75. A file at 3.6 is past the resize
        // that shortens texts, so the row is moved as a whole and its text is not cut.
        QTest::newRow("text longer than its column")
            << 3.6 << Schema::kLibraryFile
            << QStringLiteral("UPDATE ExerciseLibrary SET Instruct1 = '%1' WHERE ExerciseID = 13").arg(kLong80)
            << "ExerciseLibrary"
            << "SELECT group_concat(ExerciseID) FROM ExerciseLibrary" << QStringList{"ExerciseLibraryOutOfRange"};
        // Both 40000 and -40000 lie outside the 16-bit range of -32768 to 32767, one beyond each
        // end. The two rows sit in different tables, so each table gets a side table of its own.
        QTest::newRow("number outside its column")
            << 3.7 << Schema::kMainFile
            << "UPDATE Exercise SET Reps = 40000 WHERE ExerciseID = 13; INSERT INTO Items (InvoiceID, Qty) VALUES (1, "
               "-40000)"
            << "Exercise"
            << "SELECT group_concat(ExerciseID) FROM Exercise" << QStringList{"ExerciseOutOfRange", "ItemsOutOfRange"};
    }
    void rowsTheFreshFormCannotKeepAreSetAside()
    {
        QFETCH(double, version);
        QFETCH(QString, file);
        QFETCH(QString, rows);
        QFETCH(QString, table);
        QFETCH(QString, kept);
        QFETCH(QStringList, sideTables);
        TestEnvironment env(false);
        makeOldDatabaseFiles(env.programDir(), version);
        {
            db::Workspace ws;
            auto db = ws.OpenDatabase(env.path(file));
            // Statements are run one by one, split at a semicolon followed by a space; a row's SQL
            // must not contain that pair inside a quoted text.
            for (const QString &sql : rows.split(QStringLiteral("; ")))
                db->Execute(sql);
        }
        ScriptedDialogs dialogs;
        // The No is for the question that files below 3.6 bring up; files from 3.6 on do not ask
        // it.
        dialogs.answer(MsgResult::No);
        OpenDatabases();
        // Looks the global up at every call. After the reopen below it is called again, rather
        // than relying on the reference taken before.
        auto current = [&]() -> db::Database & {
            return file == Schema::kMainFile ? *gMainDb : file == Schema::kLibraryFile ? *gLibraryDb : *gPicklistDb;
        };
        db::Database &db = current();
        QCOMPARE(value(db, "SELECT Version FROM Version").toString(), QStringLiteral("3.8"));
        // Works out what the kept query should return. For out-of-range rows it is the exercise
        // numbers without 13, the row that was spoiled; for duplicates it is the text of the
        // earlier row; for the deleted patient it is program 1, the only one left.
        const QString first = sideTables.first().endsWith(QLatin1String("OutOfRange"))
                                  ? (table == QLatin1String("Exercise") ? QStringLiteral("12,100001")
                                                                        : QStringLiteral("12,385,100001"))
                              : table == QLatin1String("ExerciseLibrary") ? QStringLiteral("Old text 385")
                              : table == QLatin1String("Label")           ? QStringLiteral("Provider")
                                                                          : QStringLiteral("1");
        QCOMPARE(value(db, kept).toString(), first);
        for (const QString &side : sideTables) {
            QCOMPARE(value(db, QStringLiteral("SELECT count(*) FROM %1").arg(side)).toInt(), 1);
            // Filtering by the side table's name shows that each one is reported once, and the
            // message must also name the file, so that the user can find the rows.
            const QStringList told = dialogs.messages().filter(side);
            QCOMPARE(told.size(), 1);
            QVERIFY2(told.first().contains(file), qPrintable(told.first()));
        }
        QCOMPARE(value(db, "SELECT count(*) FROM pragma_foreign_key_check").toInt(), 0);

        // Said once: the next start tells nothing and moves nothing.
        dialogs.clear();
        env.reopen();
        QVERIFY(dialogs.asked().isEmpty());
        // Still one row: a second start must neither move more rows nor empty or recreate the side
        // table.
        QCOMPARE(value(current(), QStringLiteral("SELECT count(*) FROM %1").arg(sideTables.first())).toInt(), 1);
    }

    // A file at the current version that an earlier program left unlike a fresh one (the
    // list numbers without their key) is mended when it is opened, without a word.
    void fileAtTheCurrentVersionIsMendedWhenOpened()
    {
        TestEnvironment env;
        CloseDatabases();
        QTemporaryDir freshDir;
        const QString freshPath = QDir(freshDir.path()).filePath(Schema::kPicklistFile);
        // Copied before the damage is done, this file serves as the model for the schema at the
        // end.
        QVERIFY(QFile::copy(env.path(Schema::kPicklistFile), freshPath));
        {
            db::Workspace ws;
            auto pick = ws.OpenDatabase(env.path(Schema::kPicklistFile));
            // With foreign keys on, SQLite deletes a table's rows before dropping it, and dropping
            // Label would then take the Level1 rows along by cascade.
            pick->Execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
            // The replacement holds the same numbers and names but has no key, so nothing in it
            // keeps a number unique any more.
            pick->Execute(QStringLiteral("CREATE TABLE OldLabel (ID SMALLINT, Name TEXT)"));
            pick->Execute(QStringLiteral("INSERT INTO OldLabel SELECT ID, Name FROM Label"));
            pick->Execute(QStringLiteral("DROP TABLE Label"));
            pick->Execute(QStringLiteral("ALTER TABLE OldLabel RENAME TO Label"));
            // A file of a later program stays as it made it.
            auto lib = ws.OpenDatabase(env.path(Schema::kLibraryFile));
            lib->Execute(QStringLiteral("ALTER TABLE ExerciseLibrary ADD COLUMN Later TEXT"));
            // 3.9 is above the current 3.8, which marks the library as made by a later program;
            // its extra column must survive the opening.
            lib->Execute(QStringLiteral("UPDATE Version SET Version = '3.9'"));
        }
        ScriptedDialogs dialogs;
        OpenDatabases();
        const QStringList before = PicklistEntries(QStringLiteral("Usage"));
        // Saving what was just loaded must not change the list. It writes to the mended Label
        // table and so tests its key as well.
        SavePicklistTree(LoadPicklistTree());
        QCOMPARE(PicklistEntries(QStringLiteral("Usage")), before);
        QVERIFY(dialogs.asked().isEmpty());
        QVERIFY(gLibraryDb->tableDef(QStringLiteral("ExerciseLibrary")).findField(QStringLiteral("Later")));
        db::Workspace ws;
        QCOMPARE(schemaOf(*gPicklistDb), schemaOf(*ws.OpenDatabase(freshPath)));
        ws.Close();
    }

    // Only the indexes of a file at the current version unlike a fresh one's (one missing,
    // one beyond ours): they are mended when it is opened, its rows left as they are.
    void indexesOfAFileAtTheCurrentVersionAreMendedWhenOpened()
    {
        TestEnvironment env;
        CloseDatabases();
        {
            db::Workspace ws;
            ws.OpenDatabase(env.path(Schema::kPicklistFile))->Execute(QStringLiteral("DROP INDEX Level1Label"));
            // The table is written in lower case on purpose of the check: SQLite ignores case in
            // table names, so the surplus index must be found under either spelling.
            ws.OpenDatabase(env.path(Schema::kLibraryFile))
                ->Execute(QStringLiteral("CREATE INDEX Extra ON exerciselibrary (Joint)"));
        }
        ScriptedDialogs dialogs;
        OpenDatabases();
        QVERIFY(dialogs.asked().isEmpty());
        QCOMPARE(value(*gPicklistDb, "SELECT count(*) FROM sqlite_master WHERE name = 'Level1Label'").toInt(), 1);
        QCOMPARE(value(*gLibraryDb, "SELECT count(*) FROM sqlite_master WHERE name = 'Extra'").toInt(), 0);
        QVERIFY(value(*gLibraryDb, "SELECT count(*) FROM ExerciseLibrary").toInt() > 0);
    }

    // What an interrupted run of an older program left behind: a Temp column of a text
    // resize, video columns added before the version was recorded.
    void leftoversOfAnInterruptedRunGo_data()
    {
        QTest::addColumn<double>("version");
        QTest::addColumn<QString>("column");
        // The leftover Temp column meets the text resize, which a 3.4 file still has to go
        // through.
        QTest::newRow("Temp") << 3.4 << "Temp TEXT";
        // At version 0.0 the video columns are still to be added. Adding HasVideo where it already
        // exists is an error in SQLite, so the step has to cope with a column that is there.
        QTest::newRow("video column") << 0.0 << "HasVideo INTEGER NOT NULL DEFAULT 0";
    }
    void leftoversOfAnInterruptedRunGo()
    {
        QFETCH(double, version);
        QFETCH(QString, column);
        TestEnvironment env(false);
        makeOldDatabaseFiles(env.programDir(), version);
        {
            db::Workspace ws;
            auto db = ws.OpenDatabase(env.path(Schema::kMainFile));
            for (const char *t : {"Exercise", "ProtocolExercise", "Invoice"})
                db->Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(QString::fromLatin1(t), column));
            ws.Close();
        }
        ScriptedDialogs dialogs;
        dialogs.answer(MsgResult::No);
        OpenDatabases();
        QCOMPARE(value(*gMainDb, "SELECT Version FROM Version").toString(), "3.8");
        // No table may keep Temp, whichever leftover the row planted; the table name is bound and
        // also serves as the failure message.
        for (const char *t : {"Exercise", "ProtocolExercise", "Invoice"})
            QVERIFY2(!value(*gMainDb, "SELECT 1 FROM pragma_table_info(?1) WHERE name = 'Temp'",
                            {QString::fromLatin1(t)})
                          .isValid(),
                     t);
        QCOMPARE(value(*gMainDb, "SELECT count(*) FROM Exercise").toInt(), 3);
    }

    void emptyProtocolInstructionAllowed()
    {
        QTemporaryDir dir;
        db::Workspace ws;
        auto db = ws.CreateDatabase(dir.filePath("p.db"));
        db->Execute(QStringLiteral(
            "CREATE TABLE ProtocolExercise (ProtocolID INTEGER, RankOnTape SMALLINT, ExerciseID INTEGER, "
            "Instruct0 TEXT CHECK (Instruct0 <> ''), Instruct1 TEXT, Instruct2 TEXT, Picture3 TEXT)"));
        db->Execute(
            QStringLiteral("INSERT INTO ProtocolExercise (ProtocolID, ExerciseID, Instruct0) VALUES (1, 12, 'kept')"));
        // Shows first that the old table really refuses an empty instruction, so that the later
        // insert proves the change.
        QVERIFY_THROWS_EXCEPTION(db::Error,
                                 db->Execute(QStringLiteral("INSERT INTO ProtocolExercise (Instruct0) VALUES ('')")));
        db->Execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        {
            db::Transaction tx(*db);
            AllowEmptyProtocolInstruction(*db);
            tx.commit();
        }
        db->Execute(
            QStringLiteral("INSERT INTO ProtocolExercise (ProtocolID, ExerciseID, Instruct0) VALUES (1, 13, '')"));
        // The result "kept|" is the old text, the separator and the new empty text: the old row
        // survived and the empty string was stored as such, since group_concat would have skipped
        // a NULL.
        QCOMPARE(value(*db, "SELECT group_concat(Instruct0, '|') FROM ProtocolExercise").toString(),
                 QStringLiteral("kept|"));
        // The instructions keep their size until the step that resizes them; a column of
        // the old form stays for its own step.
        QCOMPARE(db->tableDef(QStringLiteral("ProtocolExercise")).findField(QStringLiteral("Instruct0"))->size, 0);
        QVERIFY(db->tableDef(QStringLiteral("ProtocolExercise")).findField(QStringLiteral("Picture3")));
        ws.Close();
    }

    void answerNoKeepsStoredTexts()
    {
        TestEnvironment env(false);
        // 3.5 is the newest version that still brings the question, and it is past the shortening
        // of texts.
        makeOldDatabaseFiles(env.programDir(), 3.5);
        ScriptedDialogs dialogs;
        dialogs.answer(MsgResult::No);
        OpenDatabases();
        QCOMPARE(updateTextQuestions(dialogs), 1);
        QCOMPARE(value(*gMainDb, "SELECT \"Desc\" FROM Exercise WHERE ExerciseID = 12").toString(), "Old text 12");
        // The No covers the numbers stored with an exercise as well as its texts, yet the version
        // still moves on to 3.8.
        QCOMPARE(value(*gMainDb, "SELECT Reps FROM Exercise WHERE ExerciseID = 12").toInt(), 10);
        QCOMPARE(value(*gMainDb, "SELECT Version FROM Version").toString(), "3.8");
        // The library is refreshed without a question.
        QCOMPARE(value(*gLibraryDb, "SELECT \"Desc\" FROM ExerciseLibrary WHERE ExerciseID = 12").toString(),
                 "New text 12");
    }

    void versionReading_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("atLeast");
        QTest::newRow("equal") << "CREATE TABLE Version (Version TEXT); INSERT INTO Version VALUES ('3.8')"
                               << "3.8" << true;
        QTest::newRow("lower") << "CREATE TABLE Version (Version TEXT); INSERT INTO Version VALUES ('3.5')"
                               << "3.6" << false;
        QTest::newRow("higher") << "CREATE TABLE Version (Version TEXT); INSERT INTO Version VALUES ('3.7')"
                                << "3.2" << true;
        // The empty setup yields no statements, so the file has no Version table. A missing table,
        // a missing row and text that is no number all count as lower than any version asked for.
        QTest::newRow("no table") << ""
                                  << "3.2" << false;
        QTest::newRow("no row") << "CREATE TABLE Version (Version TEXT)"
                                << "3.2" << false;
        QTest::newRow("not a number") << "CREATE TABLE Version (Version TEXT); INSERT INTO Version VALUES ('x')"
                                      << "3.2" << false;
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
        // Runs after every setup, so it has to work with no table, no row or an existing value.
        // The second call must replace the first: a result of "3.3,3.4" would mean that rows pile
        // up.
        SetVersion(*db, QStringLiteral("3.3"));
        SetVersion(*db, QStringLiteral("3.4"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT group_concat(Version) FROM Version")).toText(),
                 QStringLiteral("3.4"));
    }

    // A step that fails half-way leaves its file as it was; the next open goes on.
    void failedStepLeavesTheFileAtItsVersion()
    {
        TestEnvironment env(false);
        makeOldDatabaseFiles(env.programDir(), 0);
        {
            // The 3.2 step fills the video columns of Exercise, then fails on ProtocolExercise.
            db::Workspace ws;
            auto db = ws.OpenDatabase(env.path(Schema::kMainFile));
            // The trigger aborts the first update of a ProtocolExercise row, at which point the
            // changes to Exercise have already been made in the same step.
            db->Execute(QStringLiteral("CREATE TRIGGER injected BEFORE UPDATE ON ProtocolExercise "
                                       "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
        }
        ScriptedDialogs dialogs;
        QString message;
        // If nothing is thrown the message stays empty and the check for the file's path fails, so
        // a missing error is noticed too.
        try {
            OpenDatabases();
        } catch (const db::Error &e) {
            message = e.description();
        }
        QVERIFY2(message.contains(env.path(Schema::kMainFile)), qPrintable(message));
        {
            db::Workspace ws;
            auto db = ws.OpenDatabase(env.path(Schema::kMainFile));
            // Neither the version stamp nor the columns added to Exercise may remain, although
            // that table was finished before the failure. The whole step is undone, not just the
            // statement that failed.
            QVERIFY(!db->hasTable(QStringLiteral("Version")));
            QVERIFY(!db->tableDef(QStringLiteral("Exercise")).findField(QStringLiteral("HasVideo")));
            QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Exercise")).toInt64(), 3);
            QVERIFY(!db->tableDef(QStringLiteral("ProtocolExercise")).findField(QStringLiteral("VideoSets")));
            // Removes the cause, so that the next opening can start again from the untouched file.
            db->Execute(QStringLiteral("DROP TRIGGER injected"));
            // The library, upgraded first, was finished all the same.
            auto lib = ws.OpenDatabase(env.path(Schema::kLibraryFile));
            QCOMPARE(lib->scalar(QStringLiteral("SELECT Version FROM Version")).toText(), QStringLiteral("3.8"));
        }
        // The resumed run gets past the 3.2 step and on to the text question, so the answer is
        // scripted before it.
        dialogs.answer(MsgResult::Yes);
        OpenDatabases();
        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT Version FROM Version")).toText(), QStringLiteral("3.8"));
        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT count(*) FROM Exercise")).toInt64(), 3);
        // The 5 comes from the video step, which shows that it ran again in full after having been
        // undone.
        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT VideoReps FROM Exercise WHERE ExerciseID = 12")).toInt64(), 5);
    }

    // The library's first step drops its old option columns in the same transaction as
    // its video columns and stamp: a failing drop leaves the file as it was.
    void libraryFirstStepIsWholeOrNothing()
    {
        TestEnvironment env(false);
        makeOldDatabaseFiles(env.programDir(), 0);
        {
            db::Workspace ws;
            // SQLite refuses to drop a column that a view uses, so this view makes the step fail
            // when it comes to sets_opts.
            ws.OpenDatabase(env.path(Schema::kLibraryFile))
                ->Execute(QStringLiteral("CREATE VIEW injected AS SELECT sets_opts FROM ExerciseLibrary"));
        }
        ScriptedDialogs dialogs;
        QVERIFY_THROWS_EXCEPTION(db::Error, OpenDatabases());
        {
            db::Workspace ws;
            auto lib = ws.OpenDatabase(env.path(Schema::kLibraryFile));
            // No stamp, no video column and the old option column still present: each part of the
            // step must be undone together with the failed drop.
            QVERIFY(!lib->hasTable(QStringLiteral("Version")));
            const db::TableDef def = lib->tableDef(QStringLiteral("ExerciseLibrary"));
            QVERIFY(!def.findField(QStringLiteral("HasVideo")));
            QVERIFY(def.findField(QStringLiteral("reps_opts")));
            lib->Execute(QStringLiteral("DROP VIEW injected"));
        }
        dialogs.answer(MsgResult::Yes);
        OpenDatabases();
        const db::TableDef def = gLibraryDb->tableDef(QStringLiteral("ExerciseLibrary"));
        QVERIFY(!def.findField(QStringLiteral("reps_opts")));
        // Exercise 385 gets its 2 from the repeated step, as in a file upgraded without trouble.
        QCOMPARE(value(*gLibraryDb, "SELECT VideoReps FROM ExerciseLibrary WHERE ExerciseID = 385").toInt(), 2);
    }

    void fileWithoutOurTablesIsStillRefused()
    {
        TestEnvironment env(false);
        makeOldDatabaseFiles(env.programDir(), 0);
        {
            db::Workspace ws;
            auto db = ws.OpenDatabase(env.path(Schema::kPicklistFile));
            db->Execute(QStringLiteral("DROP TABLE Level1"));
        }
        // The refusal comes from preparing the files, before any of them is opened for use. A
        // missing Level1 is not treated as something to be created, since the file may not be one
        // of ours.
        QVERIFY_THROWS_EXCEPTION(db::Error, PrepareDatabaseFiles(env.programDir()));
    }

    // A file of a later program is left as it is, but it must still hold every column this
    // program reads: the start names the file and the column it lacks.
    void laterFileWithoutOurColumnIsRefused()
    {
        TestEnvironment env;
        CloseDatabases();
        {
            db::Workspace ws;
            auto db = ws.OpenDatabase(env.path(Schema::kMainFile));
            // The later version keeps the upgrade and the mending away from the file, so the
            // dropped column is not put back before the check for it.
            db->Execute(QStringLiteral("UPDATE Version SET Version = '3.9'"));
            db->Execute(QStringLiteral("ALTER TABLE Invoice DROP COLUMN Tax"));
        }
        try {
            OpenDatabases();
            // Reached only if the opening succeeds; without it the test would pass when no error
            // is thrown.
            QFAIL("a file without a column of ours was opened");
        } catch (const db::Error &e) {
            // The number lets callers tell this refusal from other database errors, and the
            // description must name both the file and the missing column.
            QCOMPARE(e.number(), ErrorNumber::NotOurDatabase);
            QVERIFY2(e.description().contains(env.path(Schema::kMainFile)), qPrintable(e.description()));
            QVERIFY2(e.description().contains(QStringLiteral("(the column Invoice.Tax is missing)")),
                     qPrintable(e.description()));
        }
    }
};

// The tests run without a GUI application, which is possible because the scripted dialogs answer
// in place of real windows.
QTEST_GUILESS_MAIN(UpgradeTest)
#include "tst_upgrade.moc"
