/*
 * Builds a set of database files in the shape an older version gave them, filled with rows for
 * upgrade code to work on. The table functions turn a version number into CREATE statements;
 * makeOldDatabaseFiles runs them file by file, stamps the version where a Version table exists,
 * and inserts rows through addExercise and exec. One version value must reach both the table
 * functions and addExercise, because some columns named in the inserts exist only from a certain
 * version on. Two source databases with differing data are written last, in the same workspace.
 */
#include "support/UpgradeFixtures.h"

#include "core/schema/Schema.h"

#include <QDir>

namespace {

// Longer than the 75 characters that instructions are declared with from 3.5 on, so cutting it to
// that size changes the text.
const QString kLong80 = QString(80, QLatin1Char('i'));
const QString kLong45 = QString(45, QLatin1Char('p'));

// The tables as the files of each version defined them: plain column types, no key but
// the engine-assigned ones, no relation, and the only index the "RankOnTape" one (from
// 3.3 on). Text(n) keeps its size in the declared type where the version set one.

// The exercise columns shared by stored programs, protocols and the library.
QStringList exerciseColumns(double version, bool protocol)
{
    // The first four columns must stay first and in this number, because libraryTables skips them
    // by position. The version limits below are compared as doubles, so pass a plain literal such
    // as 3.4; a value reached by adding steps may fall just short of a limit.
    QStringList c{QStringLiteral("ExerciseID INTEGER"), QStringLiteral("code TEXT"),
                  QStringLiteral("\"Desc\" TEXT"),      QStringLiteral("AbbrevDesc TEXT"),
                  QStringLiteral("Movie TEXT"),         QStringLiteral("Icon TEXT"),
                  QStringLiteral("Picture0 TEXT"),      QStringLiteral("Picture1 TEXT"),
                  QStringLiteral("Picture2 TEXT")};
    const QString instruct = version >= 3.5 ? QStringLiteral("TEXT(75)") : QStringLiteral("TEXT");
    // A protocol's first instruction could not be empty before 3.4.
    c << QStringLiteral("Instruct0 ") + instruct
             + (protocol && version < 3.4 ? QStringLiteral(" CHECK (Instruct0 <> '')") : QString());
    c << QStringLiteral("Instruct1 ") + instruct << QStringLiteral("Instruct2 ") + instruct;
    c << QStringLiteral("Reps SMALLINT") << QStringLiteral("Hold SMALLINT") << QStringLiteral("Sets SMALLINT");
    // addExercise names HasVideo and VideoReps under the same condition; the two limits must
    // change together.
    if (version >= 3.2)
        c << QStringLiteral("HasVideo BOOLEAN") << QStringLiteral("VideoReps INTEGER")
          << QStringLiteral("VideoHold INTEGER") << QStringLiteral("VideoSets INTEGER");
    // A fourth picture and instruction, present up to 3.6 and absent from 3.7 on.
    if (version < 3.7)
        c << QStringLiteral("Picture3 TEXT") << QStringLiteral("Instruct3 TEXT");
    return c;
}

QString table(const QString &name, const QStringList &columns)
{
    // Names and columns go in as written, so a caller must itself quote a name such as "Desc" or
    // "Date" that SQL could take for a keyword.
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns.join(QStringLiteral(", ")));
}

QString versionTable()
{
    return QStringLiteral("CREATE TABLE Version (Version TEXT(20))");
}

QStringList libraryTables(double version)
{
    QStringList c{QStringLiteral("ExerciseID INTEGER"), QStringLiteral("code TEXT"),  QStringLiteral("\"Desc\" TEXT"),
                  QStringLiteral("AbbrevDesc TEXT"),    QStringLiteral("Joint TEXT"), QStringLiteral("Motion TEXT"),
                  QStringLiteral("\"Type\" TEXT")};
    // Skips ExerciseID, code, "Desc" and AbbrevDesc, already listed above, and goes on from Movie.
    // This puts Joint, Motion and "Type" between the two parts; a wrong offset would repeat a
    // column or lose one.
    for (const QString &col : exerciseColumns(version, false).mid(4))
        c << col;
    c << QStringLiteral("IconSrc SMALLINT") << QStringLiteral("Picture0Src TEXT") << QStringLiteral("Picture1Src TEXT")
      << QStringLiteral("Picture2Src TEXT");
    // The option lists end at the version where the video columns begin, so a library table has
    // one set or the other.
    if (version < 3.2)
        c << QStringLiteral("reps_opts TEXT") << QStringLiteral("hold_opts TEXT") << QStringLiteral("sets_opts TEXT");
    QStringList out{table(QStringLiteral("ExerciseLibrary"), c)};
    if (version >= 3.2)
        out << versionTable();
    return out;
}

QStringList mainTables(double version)
{
    // Only Exercise gets the NOT NULL rank; ProtocolExercise below keeps a nullable SMALLINT in
    // each version.
    const QString rank = version >= 3.3 ? QStringLiteral("RankOnTape INTEGER NOT NULL")
                                        : QStringLiteral("RankOnTape INTEGER");
    QStringList out{
        table(QStringLiteral("Patient"),
              {QStringLiteral("PatientID INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("FullName TEXT"),
               QStringLiteral("ID TEXT"), QStringLiteral("FirstName TEXT"), QStringLiteral("LastName TEXT")}),
        table(QStringLiteral("Invoice"),
              {QStringLiteral("InvoiceID INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("PatientID INTEGER"),
               QStringLiteral("\"Date\" DATETIME"), QStringLiteral("Provider TEXT"), QStringLiteral("Usage TEXT"),
               QStringLiteral("BillAddr TEXT"), QStringLiteral("CardNum TEXT"), QStringLiteral("NameOnCard TEXT"),
               QStringLiteral("ShipAddr TEXT"), QStringLiteral("ShipPhone TEXT"), QStringLiteral("PayMethod TEXT"),
               QStringLiteral("ShipMethod TEXT"), QStringLiteral("CardDate DATETIME"), QStringLiteral("Tax SMALLINT")}),
        table(QStringLiteral("Exercise"),
              QStringList{QStringLiteral("InvoiceID INTEGER"), rank} + exerciseColumns(version, false)),
        table(QStringLiteral("Items"), {QStringLiteral("InvoiceID INTEGER"), QStringLiteral("PartNumber TEXT"),
                                        QStringLiteral("Description TEXT"), QStringLiteral("Qty SMALLINT"),
                                        QStringLiteral("Price CURRENCY"), QStringLiteral("RankOnOrder SMALLINT")}),
        table(QStringLiteral("Clinic"),
              {QStringLiteral("Name TEXT"), QStringLiteral("Phone TEXT"), QStringLiteral("ShipAddr TEXT"),
               QStringLiteral("ShipMethod TEXT"), QStringLiteral("BillAddr TEXT"), QStringLiteral("PayMethod TEXT"),
               QStringLiteral("CardNum TEXT"), QStringLiteral("NameOnCard TEXT"), QStringLiteral("CardDate DATETIME")}),
        table(QStringLiteral("Protocol"),
              {QStringLiteral("ProtocolID INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("Name TEXT")}),
        table(QStringLiteral("ProtocolExercise"),
              QStringList{QStringLiteral("ProtocolID INTEGER"), QStringLiteral("RankOnTape SMALLINT")}
                  + exerciseColumns(version, true)),
    };
    // Appended after the tables because the statements are run in list order and the index needs
    // Exercise to exist.
    if (version >= 3.3)
        out << QStringLiteral("CREATE INDEX RankOnTape ON Exercise (RankOnTape)");
    if (version >= 3.2)
        out << versionTable();
    return out;
}

// The pick lists had no version before 3.8.
QStringList picklistTables()
{
    return {table(QStringLiteral("Label"), {QStringLiteral("ID SMALLINT"), QStringLiteral("Name TEXT")}),
            table(QStringLiteral("Level1"),
                  {QStringLiteral("ID SMALLINT"), QStringLiteral("LabelID SMALLINT"), QStringLiteral("Name TEXT")})};
}

void exec(db::Database &db, const QString &sql, const db::Params &params = {})
{
    db.Execute(sql, params);
}

// One exercise row of a stored program, a protocol or the library.
void addExercise(db::Database &db, const QString &table, int id, const QString &icon, const QString &instruct,
                 double version, const QString &keyColumn = {}, int key = 0)
{
    // The marks are numbered, so their order must match params below: ?1 is the id and ?5 the
    // instruction. Reps is a fixed 10.
    QString cols = QStringLiteral("ExerciseID, \"Desc\", Icon, Picture0, Instruct0, Reps");
    QString marks = QStringLiteral("?1, ?2, ?3, ?4, ?5, 10");
    // An empty instruction is bound as null, not as ''. Before 3.4 the CHECK on a protocol's
    // Instruct0 refuses '' but lets null pass, since a comparison with null is not false. Exercise
    // 13 gets 'ab' as its picture while its icon is null; in the other rows both hold the same
    // name.
    db::Params params{id, QStringLiteral("Old text %1").arg(id), icon.isNull() ? db::Value() : db::Value(icon),
                      id == 13 ? db::Value(QStringLiteral("ab")) : db::Value(icon),
                      instruct.isEmpty() ? db::Value() : db::Value(instruct)};
    // The library has no owner key or rank, so its calls leave keyColumn empty. Otherwise the key
    // becomes the sixth parameter, matching ?6. Rank is always 0, so exercises under one key share
    // it; it has to be given because Exercise refuses a null rank from 3.3 on.
    if (!keyColumn.isEmpty()) {
        cols += QStringLiteral(", %1, RankOnTape").arg(keyColumn);
        marks += QStringLiteral(", ?6, 0");
        params << key;
    }
    if (version >= 3.2) {
        cols += QStringLiteral(", HasVideo, VideoReps");
        // The 99 appears in neither upgrade source, so a VideoReps taken from one of them can be
        // told from the value stored here.
        marks += QStringLiteral(", 0, 99");
    }
    exec(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols, marks), params);
}

} // namespace

void makeOldDatabaseFiles(const QString &dir, double version)
{
    // One decimal, so 3.2 is stored as "3.2". Version 0 would give "0.0", which is not written
    // because those files have no Version table.
    const QString stamp = QString::number(version, 'f', 1);
    // The two limits differ: 3.3 gives 12.BMP with 80 letters, 3.4 gives 12.JPG with 80 letters,
    // and 3.5 gives 12.JPG with 75, the size its column declares.
    const QString icon12 = version < 3.4 ? QStringLiteral("12.BMP") : QStringLiteral("12.JPG");
    const QString instruct = version < 3.5 ? kLong80 : kLong80.left(75);
    db::Workspace ws;
    auto create = [&](Schema::File f, const QStringList &tables) {
        auto db = ws.CreateDatabase(QDir(dir).filePath(Schema::fileName(f)));
        db->Execute(QStringLiteral("PRAGMA synchronous = OFF")); // fixtures need no durability
        for (const QString &sql : tables)
            exec(*db, sql);
        // Asks the new file instead of the version number, since the pick list file has no Version
        // table at any version.
        if (db->hasTable(QStringLiteral("Version")))
            exec(*db, QStringLiteral("INSERT INTO Version (Version) VALUES (?1)"), {stamp});
        return db;
    };
    auto lib = create(Schema::File::Library, libraryTables(version));
    addExercise(*lib, QStringLiteral("ExerciseLibrary"), 12, icon12, instruct, version);
    addExercise(*lib, QStringLiteral("ExerciseLibrary"), 13, QString(), QString(), version);
    // Exercise 385 is stored in the library only; no program or protocol below uses it.
    addExercise(*lib, QStringLiteral("ExerciseLibrary"), 385, QStringLiteral("385.BMP"), QString(), version);
    addExercise(*lib, QStringLiteral("ExerciseLibrary"), 100001, QStringLiteral("100001.BMP"), QString(), version);

    auto main = create(Schema::File::Main, mainTables(version));
    // The first row in a new file gets key 1, which the later inserts rely on when they write 1
    // for the patient, invoice and protocol.
    exec(*main, QStringLiteral("INSERT INTO Patient (FullName) VALUES ('Able, Amy')"));
    exec(*main, QStringLiteral("INSERT INTO Invoice (PatientID, Provider) VALUES (1, ?1)"), {kLong45});
    // Must be the second invoice, as the delete below names key 2. AUTOINCREMENT remembers that
    // key, so the next invoice added gets 3.
    exec(*main, QStringLiteral("INSERT INTO Invoice (PatientID, Provider) VALUES (1, 'gone')"));
    exec(*main, QStringLiteral("DELETE FROM Invoice WHERE InvoiceID = 2")); // its key is never given out again
    exec(*main, QStringLiteral("INSERT INTO Items (InvoiceID, Qty) VALUES (1, 1)"));
    exec(*main, QStringLiteral("INSERT INTO Protocol (Name) VALUES ('Knee')"));
    for (int id : {12, 13, 100001}) {
        const QString icon = id == 12 ? icon12 : id == 13 ? QString() : QStringLiteral("100001.BMP");
        addExercise(*main, QStringLiteral("Exercise"), id, icon, id == 12 ? instruct : QString(), version,
                    QStringLiteral("InvoiceID"), 1);
        // The protocol row gets no instruction even for exercise 12, whose program row above
        // carries the long text.
        addExercise(*main, QStringLiteral("ProtocolExercise"), id, icon, QString(), version,
                    QStringLiteral("ProtocolID"), 1);
    }

    auto pick = create(Schema::File::Picklist, picklistTables());
    exec(*pick, QStringLiteral("INSERT INTO Label (ID, Name) VALUES (1, 'Provider')"));
    // The same 45 letters as the provider of invoice 1, so the long name is found in both the main
    // and the pick list file.
    exec(*pick, QStringLiteral("INSERT INTO Level1 (ID, LabelID, Name) VALUES (2, 1, ?1)"), {kLong45});

    // The two upgrade sources beside the program.
    auto video = ws.CreateDatabase(QDir(dir).filePath(QStringLiteral("Video.MDB")));
    video->Execute(QStringLiteral("PRAGMA synchronous = OFF"));
    exec(*video,
         QStringLiteral("CREATE TABLE Video (ExerciseID INTEGER, HasVideo INTEGER, VideoReps INTEGER, VideoHold "
                        "INTEGER, VideoSets INTEGER)"));
    // Exercise 12 comes twice with different values, which the table accepts because it has no
    // key. Exercises 13 and 100001 have no row here.
    exec(*video, QStringLiteral("INSERT INTO Video VALUES (12, -1, 5, 6, 7), (12, 0, 1, 1, 1), (385, 0, 2, 2, 2)"));
    auto fresh = ws.CreateDatabase(QDir(dir).filePath(QStringLiteral("CRN Exercise Library.MDB")));
    fresh->Execute(QStringLiteral("PRAGMA synchronous = OFF"));
    exec(*fresh,
         QStringLiteral("CREATE TABLE ExerciseLibrary (ExerciseID INTEGER, code TEXT, \"Desc\" TEXT, AbbrevDesc TEXT, "
                        "Reps INTEGER, Hold INTEGER, Sets INTEGER, Icon TEXT, Movie TEXT, Picture0 TEXT, "
                        "Instruct0 TEXT, Picture1 TEXT, Instruct1 TEXT, Picture2 TEXT, Instruct2 TEXT, "
                        "HasVideo INTEGER, VideoReps INTEGER, VideoHold INTEGER, VideoSets INTEGER)"));
    // Holds exercise 12 alone, with 'New text 12' and 3 reps against 'Old text 12' and 10 in the
    // old files, so a test can see which source a row came from. Columns not named here, such as
    // VideoHold, stay null.
    exec(*fresh,
         QStringLiteral("INSERT INTO ExerciseLibrary (ExerciseID, \"Desc\", Reps, Icon, Picture0, Instruct0, HasVideo, "
                        "VideoReps) VALUES (12, 'New text 12', 3, '12.JPG', '12.JPG', ?1, -1, 5)"),
         {kLong80.left(75)});
    // Comes after the last insert, since all five databases were created through this workspace.
    ws.Close();
}
