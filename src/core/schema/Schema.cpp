/*
 * Builds the table definitions of the three database files in code and uses them to create new
 * files, check existing ones and give them their indexes. The list from tables() is the common
 * source: createFile, addMissingIndexes, checkFile and checkCurrent walk it, and the upgrade
 * compares stored tables with it, so a changed definition reaches them all. At start-up an
 * existing file goes through checkFile and then addMissingIndexes, both before the upgrade;
 * checkCurrent also looks at columns and belongs after it. Definitions are built anew on each
 * call, and no state is kept between calls.
 */
#include "core/schema/Schema.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using db::Field;
using db::FieldType;
using db::TableDef;

namespace Schema {

namespace {

// A size of 0 leaves the text without a length limit; the upgrade's limitOf tests a length only
// when the size is above 0.
void text(TableDef &t, const QString &name, int size = 0)
{
    t.CreateField(name, FieldType::Text, size);
}

// Records which parent column the values must match. SQLite wants that parent column to be a
// primary key or unique.
Field &reference(TableDef &t, const QString &name, FieldType type, const QString &table, const QString &column)
{
    Field &f = t.CreateField(name, type);
    f.referencesTable = table;
    f.referencesColumn = column;
    return f;
}

// The exercise columns that stored programs and protocols share with the library.
void exerciseColumns(TableDef &t)
{
    // Neither unique nor a reference: one exercise may occur in many programs, and the library is
    // a separate file, which a SQLite foreign key cannot reach.
    t.CreateField(QStringLiteral("ExerciseID"), FieldType::Long);
    for (const char *c : {"code", "Desc", "AbbrevDesc", "Movie", "Icon", "Picture0", "Picture1", "Picture2"})
        text(t, QString::fromLatin1(c));
    // The 75 also stands in ResizeInstructionFields and RefreshFromNewLibrary, which cut texts to
    // it. If the sizes part, the upgrade's rebuild sets the rows with longer texts aside.
    for (const char *c : {"Instruct0", "Instruct1", "Instruct2"})
        text(t, QString::fromLatin1(c), 75);
    // Integer columns hold -32768 to 32767 (see limitOf), while the video counts below are Long
    // and have no such limit there.
    for (const char *c : {"Reps", "Hold", "Sets"})
        t.CreateField(QString::fromLatin1(c), FieldType::Integer);
    t.CreateField(QStringLiteral("HasVideo"), FieldType::YesNo);
    for (const char *c : {"VideoReps", "VideoHold", "VideoSets"})
        t.CreateField(QString::fromLatin1(c), FieldType::Long);
}

// Parents stand before their children, and the order matters: setAsideOrphans walks this list
// once. When an invoice is moved out because its patient is missing, its Exercise and Items rows
// are tested later and follow it.
QList<TableDef> mainTables()
{
    TableDef patient(QStringLiteral("Patient"));
    patient.CreateField(QStringLiteral("PatientID"), FieldType::AutoNumber);
    for (const char *c : {"FullName", "ID", "FirstName", "LastName"})
        text(patient, QString::fromLatin1(c));

    TableDef invoice(QStringLiteral("Invoice"));
    invoice.CreateField(QStringLiteral("InvoiceID"), FieldType::AutoNumber);
    reference(invoice, QStringLiteral("PatientID"), FieldType::Long, QStringLiteral("Patient"),
              QStringLiteral("PatientID"));
    invoice.CreateField(QStringLiteral("Date"), FieldType::DateTime);
    // The same 40 is passed to ResizeTextFieldTruncate in upgradeMain, so older, longer names are
    // cut before the table takes this form.
    text(invoice, QStringLiteral("Provider"), 40);
    for (const char *c :
         {"Usage", "BillAddr", "PayMethod", "CardNum", "NameOnCard", "ShipAddr", "ShipPhone", "ShipMethod"})
        text(invoice, QString::fromLatin1(c));
    invoice.CreateField(QStringLiteral("CardDate"), FieldType::DateTime);
    invoice.CreateField(QStringLiteral("Tax"), FieldType::Integer);
    invoice.CreateIndex(QStringLiteral("InvoicePatient"), QStringLiteral("PatientID"));

    TableDef exercise(QStringLiteral("Exercise"));
    reference(exercise, QStringLiteral("InvoiceID"), FieldType::Long, QStringLiteral("Invoice"),
              QStringLiteral("InvoiceID"));
    // Required and without a default, so the upgrade's rebuild stores 0 where an old row has no
    // rank.
    exercise.CreateField(QStringLiteral("RankOnTape"), FieldType::Long).required = true;
    exerciseColumns(exercise);
    exercise.CreateIndex(QStringLiteral("RankOnTape"), QStringLiteral("RankOnTape"));
    // With the invoice first and the rank second, the rows of one invoice can be read in rank
    // order straight from the index.
    exercise.CreateIndex(QStringLiteral("ExerciseInvoice"),
                         QStringList{QStringLiteral("InvoiceID"), QStringLiteral("RankOnTape")});

    TableDef items(QStringLiteral("Items"));
    reference(items, QStringLiteral("InvoiceID"), FieldType::Long, QStringLiteral("Invoice"),
              QStringLiteral("InvoiceID"));
    text(items, QStringLiteral("PartNumber"));
    text(items, QStringLiteral("Description"));
    items.CreateField(QStringLiteral("Qty"), FieldType::Integer);
    items.CreateField(QStringLiteral("Price"), FieldType::Currency);
    items.CreateField(QStringLiteral("RankOnOrder"), FieldType::Integer);
    items.CreateIndex(QStringLiteral("ItemsInvoice"), QStringLiteral("InvoiceID"));

    TableDef clinic(QStringLiteral("Clinic"));
    for (const char *c : {"Name", "Phone", "ShipAddr", "ShipMethod", "BillAddr", "PayMethod", "CardNum", "NameOnCard"})
        text(clinic, QString::fromLatin1(c));
    clinic.CreateField(QStringLiteral("CardDate"), FieldType::DateTime);

    TableDef protocol(QStringLiteral("Protocol"));
    protocol.CreateField(QStringLiteral("ProtocolID"), FieldType::AutoNumber);
    text(protocol, QStringLiteral("Name"));

    TableDef protocolExercise(QStringLiteral("ProtocolExercise"));
    reference(protocolExercise, QStringLiteral("ProtocolID"), FieldType::Long, QStringLiteral("Protocol"),
              QStringLiteral("ProtocolID"));
    // Narrower than the rank in Exercise and not required: a rank of 40000 fits there, but here
    // the upgrade would set the row aside.
    protocolExercise.CreateField(QStringLiteral("RankOnTape"), FieldType::Integer);
    exerciseColumns(protocolExercise);
    protocolExercise.CreateIndex(QStringLiteral("ProtocolExerciseProtocol"), QStringLiteral("ProtocolID"));

    return {patient, invoice, exercise, items, clinic, protocol, protocolExercise, versionTable()};
}

QList<TableDef> libraryTables()
{
    // This table must stay first in the returned list, because insertSampleLibrary takes its
    // columns from first().
    TableDef lib(QStringLiteral("ExerciseLibrary"));
    // When an older file repeats a number, the upgrade keeps the earliest row and moves the others
    // to a table of their own.
    lib.CreateField(QStringLiteral("ExerciseID"), FieldType::Long).unique = true;
    for (const char *c : {"code", "Desc", "AbbrevDesc", "Joint", "Motion", "Type"})
        text(lib, QString::fromLatin1(c));
    for (const char *c : {"Reps", "Hold", "Sets"})
        lib.CreateField(QString::fromLatin1(c), FieldType::Integer);
    for (const char *c : {"Movie", "Icon", "Picture0", "Picture1", "Picture2"})
        text(lib, QString::fromLatin1(c));
    for (const char *c : {"Instruct0", "Instruct1", "Instruct2"})
        text(lib, QString::fromLatin1(c), 75);
    lib.CreateField(QStringLiteral("HasVideo"), FieldType::YesNo);
    for (const char *c : {"VideoReps", "VideoHold", "VideoSets"})
        lib.CreateField(QString::fromLatin1(c), FieldType::Long);
    lib.CreateField(QStringLiteral("IconSrc"), FieldType::Integer);
    for (const char *c : {"Picture0Src", "Picture1Src", "Picture2Src"})
        text(lib, QString::fromLatin1(c));
    return {lib, versionTable()};
}

QList<TableDef> picklistTables()
{
    TableDef label(QStringLiteral("Label"));
    // Unique because Level1.LabelID refers to it.
    label.CreateField(QStringLiteral("ID"), FieldType::Integer).unique = true;
    text(label, QStringLiteral("Name"));

    TableDef level1(QStringLiteral("Level1"));
    level1.CreateField(QStringLiteral("ID"), FieldType::Integer);
    reference(level1, QStringLiteral("LabelID"), FieldType::Integer, QStringLiteral("Label"), QStringLiteral("ID"));
    text(level1, QStringLiteral("Name"), 40);
    level1.CreateIndex(QStringLiteral("Level1Label"), QStringLiteral("LabelID"));
    return {label, level1, versionTable()};
}

// Text that does not parse gives a null document, which the callers read as an empty array or
// object, so no sample rows are inserted.
QJsonDocument readResource(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(ErrorNumber::FileNotFound,
                        QStringLiteral("The sample data %1 is missing from the program").arg(name));
    return QJsonDocument::fromJson(f.readAll());
}

// A file the user may not read is said as such, with the system's reason, not taken
// for a file of another program.
void requireReadable(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw db::Error(ErrorNumber::FileAccess, QStringLiteral("The file '%1' cannot be read: %2.")
                                                     .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
}

} // namespace

QString fileName(File f)
{
    // There is no default branch, so a compiler can warn when a new File value is not handled
    // here.
    switch (f) {
    case File::Main:
        return kMainFile;
    case File::Library:
        return kLibraryFile;
    case File::Picklist:
        return kPicklistFile;
    }
    return {};
}

TableDef versionTable()
{
    TableDef version(QStringLiteral("Version"));
    // Stored as text but compared as a number by the upgrade, so \"3.10\" would read as 3.1 and
    // count as older than 3.8.
    Field &v = version.CreateField(QStringLiteral("Version"), FieldType::Text, 20);
    v.allowZeroLength = false;
    return version;
}

QList<TableDef> tables(File f)
{
    switch (f) {
    case File::Main:
        return mainTables();
    case File::Library:
        return libraryTables();
    case File::Picklist:
        return picklistTables();
    }
    return {};
}

// Opens no transaction of its own; createFile calls it inside the one that also makes the tables.
void insertSampleLibrary(db::Database &db)
{
    const QJsonArray rows = readResource(QStringLiteral(":/sample/sample_library.json")).array();
    const TableDef lib = libraryTables().first();
    for (const QJsonValue &v : rows) {
        const QJsonObject o = v.toObject();
        QStringList cols;
        QStringList marks;
        db::Params params;
        for (const Field &f : lib.fields()) {
            // A column the sample row does not name is left out of the INSERT. Keys that are no
            // column of the table are ignored, since the loop runs over the definition.
            if (!o.contains(f.name))
                continue;
            // The quotes are needed because Desc is an SQL keyword.
            cols << QLatin1Char('"') + f.name + QLatin1Char('"');
            // The size is read after the append, so marks start at ?1 and have no gaps: a row with
            // only ExerciseID and Desc gives ?1 and ?2.
            marks << QStringLiteral("?%1").arg(cols.size());
            const QJsonValue jv = o.value(f.name);
            // The JSON type decides the bound value, not the column's type. Numbers must be whole:
            // toInteger gives 0 for 2.5.
            if (jv.isBool())
                params << db::Value(jv.toBool());
            else if (jv.isDouble())
                params << db::Value(qint64(jv.toInteger()));
            else
                params << db::Value(jv.toString());
        }
        db.Execute(QStringLiteral("INSERT INTO ExerciseLibrary (%1) VALUES (%2)")
                       .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                   params);
    }
}

void insertSamplePicklists(db::Database &db)
{
    const QJsonObject lists = readResource(QStringLiteral(":/sample/sample_picklists.json")).object();
    // Numbers as the pick-list tree gives them: one numbering for lists and entries.
    int node = 1;
    // A QJsonObject is walked in key order, so lists are numbered by name, not by their place in
    // the resource. If the first has three entries, it gets 2 and they get 3, 4 and 5; the next
    // list gets 6.
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        const int labelId = ++node;
        // The label goes in before its entries, which refer to it.
        db.Execute(QStringLiteral("INSERT INTO Label (ID, Name) VALUES (?1, ?2)"), {labelId, it.key()});
        for (const QJsonValue &entry : it.value().toArray())
            db.Execute(QStringLiteral("INSERT INTO Level1 (ID, LabelID, Name) VALUES (?1, ?2, ?3)"),
                       {++node, labelId, entry.toString()});
    }
}

// Any error deletes the file at path, so pass a name that holds nothing worth keeping; build
// passes its temporary name.
void createFile(File f, const QString &path)
{
    db::Workspace ws;
    auto db = ws.CreateDatabase(path);
    try {
        // Declared inside the try, so it is destroyed before the handler below closes the
        // database.
        db::Transaction tx(*db);
        for (const TableDef &t : tables(f))
            db->Append(t);
        db->Execute(QStringLiteral("INSERT INTO Version (Version) VALUES (?1)"), {kCurrentVersion});
        if (f == File::Library)
            insertSampleLibrary(*db);
        else if (f == File::Picklist)
            insertSamplePicklists(*db);
        tx.commit();
    } catch (...) {
        db->Close();
        QFile::remove(path);
        throw;
    }
    db->Close();
}

// Needs the tables to exist, so checkFile comes first. As it runs before the upgrade, an indexed
// column must be present in older files too.
void addMissingIndexes(File f, const QString &path)
{
    try {
        db::Workspace ws;
        auto db = ws.OpenDatabase(path);
        db::Transaction tx(*db);
        for (const TableDef &t : tables(f))
            for (const db::Index &ix : t.indexes())
                db->Execute(TableDef::indexSql(t.name(), ix, true));
        tx.commit();
    } catch (const db::Error &e) {
        // An error that already names the file passes unchanged; others get the path added and
        // keep their number.
        if (e.description().contains(path))
            throw;
        throw db::Error(e.number(),
                        QStringLiteral("The indexes of '%1' could not be made: %2").arg(path, e.description()));
    }
}

void checkFile(File f, const QString &path)
{
    auto notOurs = [&](const QString &why) {
        return db::Error(ErrorNumber::NotOurDatabase,
                         QStringLiteral("The file '%1' is not a database of this program (%2).").arg(path, why));
    };
    requireReadable(path);
    if (!db::Engine::isSqliteFile(path))
        throw notOurs(QStringLiteral("not a database file"));
    db::Workspace ws;
    std::shared_ptr<db::Database> db;
    try {
        db = ws.OpenDatabase(path);
        // A file of an older schema has the same tables; the version table came later.
        for (const TableDef &t : tables(f)) {
            // Without a Version table storedVersion finds no number, and the upgrade then runs
            // every step.
            if (t.name() != QLatin1String("Version") && !db->hasTable(t.name()))
                throw notOurs(QStringLiteral("the table %1 is missing").arg(t.name()));
        }
    } catch (const db::Error &e) {
        // Lets the missing-table error thrown above through without wrapping it twice, and keeps a
        // read-only error distinct from a foreign file. Other failures to open or read count as
        // not ours.
        if (e.number() == ErrorNumber::NotOurDatabase || e.number() == ErrorNumber::ReadOnlyDatabase)
            throw;
        throw notOurs(e.description());
    }
}

void checkCurrent(File f, db::Database &db)
{
    // It runs at every start: the columns of all the file's tables come in one read.
    QHash<QString, QSet<QString>> columns; // by table, both in lower case
    auto rs = db.OpenRecordset(QStringLiteral("SELECT lower(m.name) AS tbl, lower(c.name) AS col FROM sqlite_master m, "
                                              "pragma_table_info(m.name) c WHERE m.type = 'table'"));
    for (; !rs->atEOF(); rs->MoveNext())
        columns[rs->field(QStringLiteral("tbl")).toText()].insert(rs->field(QStringLiteral("col")).toText());
    for (const TableDef &t : tables(f)) {
        // SQLite ignores case in table and column names, so both sides are compared in lower case.
        const auto stored = columns.constFind(t.name().toLower());
        if (stored == columns.constEnd())
            throw db::Error(ErrorNumber::NotOurDatabase,
                            QStringLiteral("The file '%1' is not a database of this program (the table %2 is missing).")
                                .arg(db.path(), t.name()));
        // Only presence is tested, and extra columns pass. Types, sizes and indexes are compared
        // by the upgrade's differsFromSchema.
        for (const Field &field : t.fields())
            if (!stored->contains(field.name.toLower()))
                throw db::Error(ErrorNumber::NotOurDatabase,
                                QStringLiteral(
                                    "The file '%1' is not a database of this program (the column %2.%3 is missing).")
                                    .arg(db.path(), t.name(), field.name));
    }
}

} // namespace Schema
