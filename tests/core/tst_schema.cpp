// The three database files: created with every table at the current schema, opened in
// order, refused when they are not ours.

#include "core/model/modGlobals.h"
#include "core/schema/Schema.h"
#include "core/schema/modDatabases.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QtTest>

// Tests that pass false to TestEnvironment start without database files and call
// PrepareDatabaseFiles themselves; the others find the global databases already open.
// PrepareDatabaseFiles creates what is missing, returns the names of the files it created and
// throws AppError for a foreign file, whereas OpenDatabases only opens what exists.
class SchemaTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs this with the test of the same name and runs that test once per row, each time
    // with a new environment.
    void firstRunCreatesAllThreeFilesWithEveryTable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("tables");
        // The lists are compared in order, so a new table has to be entered at the place where
        // TableDefs returns it.
        QTest::newRow("main") << Schema::kMainFile << QStringList{"Clinic",  "Exercise", "Invoice",          "Items",
                                                                  "Patient", "Protocol", "ProtocolExercise", "Version"};
        QTest::newRow("library") << Schema::kLibraryFile << QStringList{"ExerciseLibrary", "Version"};
        QTest::newRow("picklist") << Schema::kPicklistFile << QStringList{"Label", "Level1", "Version"};
    }
    void firstRunCreatesAllThreeFilesWithEveryTable()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, tables);
        TestEnvironment env(false);
        QCOMPARE(PrepareDatabaseFiles(env.programDir()).size(), 3);
        db::Workspace ws;
        auto db = ws.OpenDatabase(env.path(file));
        QStringList got = db->TableDefs();
        // SQLite adds this table by itself when a table uses AUTOINCREMENT, so it is not part of
        // the schema.
        got.removeAll(QStringLiteral("sqlite_sequence"));
        QCOMPARE(got, tables);
        QCOMPARE(db->scalar(QStringLiteral("SELECT Version FROM Version")).toText(), QStringLiteral("3.8"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Version")).toInt64(), 1);
        // Every column of the definition is there with its declared type.
        for (const db::TableDef &def : Schema::tables(file == Schema::kMainFile      ? Schema::File::Main
                                                      : file == Schema::kLibraryFile ? Schema::File::Library
                                                                                     : Schema::File::Picklist)) {
            const db::TableDef stored = db->tableDef(def.name());
            // The loop below walks the definition only and would miss a surplus column in the
            // file; comparing the counts catches it.
            QCOMPARE(stored.fields().size(), def.fields().size());
            for (const db::Field &f : def.fields()) {
                const db::Field *s = stored.findField(f.name);
                // findField gives null for an unknown column, and QVERIFY2 leaves the test before
                // s is dereferenced.
                QVERIFY2(s, qPrintable(def.name() + QLatin1Char('.') + f.name));
                QCOMPARE(int(s->type), int(f.type));
                QCOMPARE(s->size, f.size);
            }
        }
    }

    void schemaDetailsThatReadersRelyOn()
    {
        TestEnvironment env;
        const db::TableDef exercise = gMainDb->tableDef(QStringLiteral("Exercise"));
        // The position matters here: RankOnTape has to be the last index listed. It is not unique,
        // so a rank may occur more than once.
        QCOMPARE(exercise.indexes().size(), 2);
        QCOMPARE(exercise.indexes().last().name, QStringLiteral("RankOnTape"));
        QVERIFY(!exercise.indexes().last().unique);
        QVERIFY(exercise.findField(QStringLiteral("RankOnTape"))->required);
        QCOMPARE(gMainDb->tableDef(QStringLiteral("Invoice")).findField(QStringLiteral("Provider"))->size, 40);
        QCOMPARE(gPicklistDb->tableDef(QStringLiteral("Level1")).findField(QStringLiteral("Name"))->size, 40);
        QVERIFY(!gMainDb->tableDef(QStringLiteral("Version")).findField(QStringLiteral("Version"))->allowZeroLength);
        for (const char *t : {"Patient", "Invoice", "Protocol"})
            QCOMPARE(int(gMainDb->tableDef(QString::fromLatin1(t)).fields().first().type),
                     int(db::FieldType::AutoNumber));
    }

    void childKeysAreIndexedAlsoInOlderFiles()
    {
        struct Expected
        {
            Schema::File file;
            const char *table;
            QStringList columns;
        };
        // Indexes are matched by their full column list in order, not by name. With InvoiceID
        // ahead of RankOnTape, one index can both find an invoice's exercises and deliver them by
        // rank.
        const QList<Expected> expected{
            {Schema::File::Main, "Exercise", {QStringLiteral("InvoiceID"), QStringLiteral("RankOnTape")}},
            {Schema::File::Main, "Items", {QStringLiteral("InvoiceID")}},
            {Schema::File::Main, "Invoice", {QStringLiteral("PatientID")}},
            {Schema::File::Main, "ProtocolExercise", {QStringLiteral("ProtocolID")}},
            {Schema::File::Picklist, "Level1", {QStringLiteral("LabelID")}},
        };
        TestEnvironment env(false);
        PrepareDatabaseFiles(env.programDir());
        // The workspace lives only for the call, so each check reads the file afresh and holds no
        // connection while the file is changed.
        auto indexed = [&](const Expected &e) {
            db::Workspace ws;
            auto db = ws.OpenDatabase(env.path(Schema::fileName(e.file)));
            const db::TableDef def = db->tableDef(QString::fromLatin1(e.table));
            for (const db::Index &ix : def.indexes())
                if (ix.fields == e.columns)
                    return true;
            return false;
        };
        for (const Expected &e : expected)
            QVERIFY2(indexed(e), e.table);
        // Files made before the indexes existed get them at the next start.
        for (Schema::File f : {Schema::File::Main, Schema::File::Picklist}) {
            db::Workspace ws;
            auto db = ws.OpenDatabase(env.path(Schema::fileName(f)));
            // Drops the indexes by their leading column: the one on InvoiceID and RankOnTape goes,
            // while one that starts with RankOnTape stays.
            for (const db::TableDef &t : Schema::tables(f))
                for (const db::Index &ix : t.indexes())
                    if (ix.fields.first() != QLatin1String("RankOnTape"))
                        db->Execute(QStringLiteral("DROP INDEX \"%1\"").arg(ix.name));
        }
        // Proves that the drop took effect; otherwise the last loop could pass on indexes that
        // were never rebuilt.
        QVERIFY(!indexed(expected.first()));
        // An empty list, because adding indexes to an existing file does not count as creating it.
        QCOMPARE(PrepareDatabaseFiles(env.programDir()), QStringList{});
        for (const Expected &e : expected)
            QVERIFY2(indexed(e), e.table);
    }

    void openDatabasesGivesTheWholeLibraryInShortNameOrder()
    {
        TestEnvironment env;
        // A lower bound, so the library can grow without a change here.
        QVERIFY(gLibraryRs->RecordCount() >= 40);
        QStringList names;
        for (gLibraryRs->MoveFirst(); !gLibraryRs->atEOF(); gLibraryRs->MoveNext())
            names << gLibraryRs->field(QStringLiteral("AbbrevDesc")).toText();
        QStringList sorted = names;
        // Case is ignored: "ankle" comes before "Back", where a plain comparison would put the
        // capital first.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(names, sorted);
        // A filter left behind does not survive a reopen, and the keys are cleared, the
        // rest of the program kept.
        gLibraryRs->setFilter(QStringLiteral("ExerciseID = ?1"), {1});
        gProgram.PatientID = 7;
        gProgram.InvoiceID = 9;
        gProgram.PatientName = QStringLiteral("Kept");
        env.reopen();
        QVERIFY(gLibraryRs->Filter().isEmpty());
        QVERIFY(!gProgram.PatientID && !gProgram.InvoiceID);
        QCOMPARE(gProgram.PatientName, QStringLiteral("Kept"));
        CloseDatabases();
        QVERIFY(!gLibraryRs && !gMainDb && !gLibraryDb && !gPicklistDb);
    }

    void oneMissingFileIsCreatedAndReported()
    {
        TestEnvironment env(false);
        PrepareDatabaseFiles(env.programDir());
        QFile::remove(env.path(Schema::kPicklistFile));
        QCOMPARE(PrepareDatabaseFiles(env.programDir()), QStringList{Schema::kPicklistFile});
        // A second run finds nothing to create, so the first one left a file that is accepted as
        // ours.
        QCOMPARE(PrepareDatabaseFiles(env.programDir()), QStringList{});
    }

    void aFileThatIsNotOursIsRefusedAndLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("zero bytes") << QByteArray();
        // The length is given because QByteArray would otherwise stop at the embedded zero after
        // 15 bytes. The 26 are those 15, the zero, 9 more characters and the literal's closing
        // zero.
        QTest::newRow("text") << QByteArray("Standard Jet DB\0 not ours", 26);
        // Only a marker: the test sees this word and builds a real SQLite database instead of
        // writing it to the file.
        QTest::newRow("sqlite without our tables") << QByteArray("sqlite");
    }
    void aFileThatIsNotOursIsRefusedAndLeftAlone()
    {
        QFETCH(QByteArray, content);
        TestEnvironment env(false);
        const QString path = env.path(Schema::kLibraryFile);
        if (content == "sqlite") {
            db::Workspace ws;
            ws.CreateDatabase(path)->Execute(QStringLiteral("CREATE TABLE Other (x)"));
            // Closed before the bytes are read below, so the copy taken for comparison is the
            // finished file.
            ws.Close();
        } else {
            // Opening for writing creates the file even when content is empty, which gives the
            // zero-byte case. The end of the block closes it and flushes the text.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Reads inside a lambda so that the file is closed again before PrepareDatabaseFiles looks
        // at it.
        const QByteArray before = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        try {
            PrepareDatabaseFiles(env.programDir());
            QFAIL("accepted a foreign file");
        } catch (const AppError &e) {
            // The message has to carry the full path, so that the user can tell which of the three
            // files was refused.
            QVERIFY2(e.description().contains(path), qPrintable(e.description()));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // Nothing else was created before the refusal was known.
        QVERIFY(!QFile::exists(env.path(Schema::kMainFile)));
    }

    void reopeningNeverCreatesAFile()
    {
        TestEnvironment env;
        // The connection has to be released first, since Windows does not delete a file that is
        // still open.
        CloseDatabases();
        QFile::remove(env.path(Schema::kMainFile));
        // SQLite by default creates an empty database when asked to open a missing one, so a lost
        // file could pass for an empty one; here it has to raise an error.
        QVERIFY_THROWS_EXCEPTION(AppError, OpenDatabases());
        QVERIFY(!QFile::exists(env.path(Schema::kMainFile)));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(SchemaTest)
#include "tst_schema.moc"
