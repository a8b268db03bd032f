/*
 * Brings the library, main and picklist databases up to version 3.8 in place, running for each
 * file just the steps its stored version has not reached. UpgradeDatabases opens one file at a
 * time with foreign keys off, hands it to its upgrade function and then checks the resulting
 * schema. The steps go through runStep, which puts the work and the new version number in one
 * transaction, so an upgrade that stopped can resume at the step that failed. Changes of column
 * size, column form or foreign keys are made by rebuildTable, which copies the rows to a new table
 * and swaps it in. Shortened instructions are gathered in one shared list and reported after the
 * last file.
 */
#include "core/modUpgradeDB.h"

#include "core/Dialogs.h"
#include "core/ProgramFolder.h"
#include "core/Schema.h"
#include "core/modGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <functional>

namespace {

const QString kVideoSource = QStringLiteral("Video.MDB");
const QString kLibrarySource = QStringLiteral("CRN Exercise Library.MDB");
// The exercises that came with the library; the clinic's own have higher numbers.
constexpr int kLastSuppliedExerciseId = 9999;

// Quotes a name for use in SQL, doubling quotes inside it: a"b becomes "a""b". Names such as Desc
// are SQL keywords and would not parse bare.
QString q(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Instructions cut to their size during this run: "file, table, column" -> rows.
QList<QPair<QString, int>> &truncations()
{
    static QList<QPair<QString, int>> list;
    return list;
}

struct Column
{
    QString name;
    QString decl;
};

// The columns in table order, with their declared types only, not their defaults or constraints. A
// table that does not exist gives an empty list, so hasColumn answers false for it.
QList<Column> columnsOf(db::Database &db, const QString &table)
{
    QList<Column> cols;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"), {table});
    for (; !rs->atEOF(); rs->MoveNext())
        cols.append({rs->field(QStringLiteral("name")).toText(), rs->field(QStringLiteral("type")).toText()});
    return cols;
}

bool hasColumn(db::Database &db, const QString &table, const QString &column)
{
    for (const Column &c : columnsOf(db, table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Finds our definition by name alone, searching the main, library and picklist schemas in that
// order; the first match wins. An unknown table throws, so a rebuild cannot start without a
// target.
db::TableDef currentDef(const QString &table)
{
    for (Schema::File f : {Schema::File::Main, Schema::File::Library, Schema::File::Picklist})
        for (const db::TableDef &t : Schema::tables(f))
            if (t.name().compare(table, Qt::CaseInsensitive) == 0)
                return t;
    throw db::Error(ErrorNumber::ItemNotFound, QStringLiteral("No definition of the table %1").arg(table));
}

// Creates the indexes of our schema (those on child keys among them, so loads, stores
// and cascades never scan a table) that a file lacks.
void ensureIndexes(db::Database &db, Schema::File file)
{
    for (const db::TableDef &t : Schema::tables(file)) {
        if (!db.hasTable(t.name()))
            continue;
        for (const db::Index &ix : t.indexes()) {
            // An index is made only when all its columns exist, since SQLite refuses one on a
            // missing column.
            bool present = true;
            for (const QString &f : ix.fields)
                present = present && hasColumn(db, t.name(), f);
            if (present)
                db.Execute(db::TableDef::indexSql(t.name(), ix, true));
        }
    }
}

// Rebuilds a table in our schema's form (its columns with their types, NOCASE, defaults
// and foreign keys; the sizes of the columns given an expression), keeping its rows, their rowids, its key sequence and its
// other indexes. Columns of the old table that our schema does not know are kept as
// they are (a later step drops them); each value is copied through its expression when
// one is given. Runs inside the caller's transaction, with foreign keys off on the
// upgrade's connection, so no cascade fires.
void rebuildTable(db::Database &db, const QString &table, const QHash<QString, QString> &expressions = {})
{
    const db::TableDef target = currentDef(table);
    const QList<Column> old = columnsOf(db, table);
    QStringList defs;
    QStringList names;
    QStringList values;
    bool hasAutoKey = false;
    // The loop runs over the old columns, so the new table keeps their order, and a schema column
    // that the old table lacks is not added here. Known columns take the schema's spelling of
    // their name.
    for (const Column &c : old) {
        if (const db::Field *f = target.findField(c.name)) {
            // A copy, because the size may be changed below and the definition must stay as it is.
            // The expression keys are looked up in lower case, so callers have to insert them that
            // way.
            db::Field field = *f;
            // A text column keeps the size it had until the step that resizes it.
            if (!expressions.contains(f->name.toLower())) {
                int oldSize = 0;
                if (db::fieldTypeFromDecl(c.decl, &oldSize) == db::FieldType::Text)
                    field.size = oldSize;
            }
            defs << db::TableDef::columnSql(field);
            hasAutoKey = hasAutoKey || f->type == db::FieldType::AutoNumber;
            names << q(f->name);
            QString value = expressions.value(f->name.toLower(), q(c.name));
            // A null in a required column would stop the copy. It is replaced by the column's
            // default, or by 0 when there is none: with a default of 5, a null arrives as 5. The
            // default is inserted as SQL text.
            if (field.required && !field.defaultValue.isEmpty())
                value = QStringLiteral("coalesce(%1, %2)").arg(value, field.defaultValue);
            else if (field.required)
                value = QStringLiteral("coalesce(%1, 0)").arg(value);
            values << value;
        } else {
            defs << q(c.name) + QLatin1Char(' ') + c.decl;
            names << q(c.name);
            values << q(c.name);
        }
    }
    // The key sequence and the indexes that the old table had.
    const db::Value sequence =
        db.hasTable(QStringLiteral("sqlite_sequence"))
            ? db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE"), {table})
            : db::Value();
    QStringList indexSql;
    {
        // Indexes that SQLite makes by itself for keys and unique columns have no SQL text and
        // come back with the new table, so they are left out. The inner block ends the recordset
        // before the table is dropped, as an open read would lock it.
        auto rs = db.OpenRecordset(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                                                  "COLLATE NOCASE AND sql IS NOT NULL"),
                                   {table});
        for (; !rs->atEOF(); rs->MoveNext())
            indexSql << rs->field(QStringLiteral("sql")).toText();
    }
    const QString temp = QStringLiteral("corvane_rebuild");
    // A leftover table of this name would make the CREATE below fail.
    db.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(q(temp)));
    db.Execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(q(temp), defs.join(QStringLiteral(", "))));
    // With an automatic key the rowid is the key column itself and is already among the names.
    // Without one it is copied explicitly; otherwise rows 1, 3 and 7 could be renumbered 1, 2 and
    // 3, and queries that order by rowid or take the first row rely on it.
    if (hasAutoKey)
        db.Execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                       .arg(q(temp), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), q(table)));
    else
        db.Execute(QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rowid, %3 FROM %4 ORDER BY rowid")
                       .arg(q(temp), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), q(table)));
    // The old table goes first to free its name, and its indexes go with it, which frees theirs.
    // With foreign keys on, SQLite would delete the rows first and set off cascades in the
    // referring tables.
    db.Execute(QStringLiteral("DROP TABLE %1").arg(q(table)));
    // Foreign keys in other tables refer to this one by name, so they hold again once the new
    // table has taken it.
    db.Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(q(temp), q(target.name())));
    // This has to follow the rename, because the saved statements name the table by its final
    // name.
    for (const QString &sql : indexSql)
        db.Execute(sql);
    // Dropping the old table also removed its entry in sqlite_sequence, which is why the value was
    // read beforehand. If the highest copied key is 40 but the sequence had reached 57, max keeps
    // 57, so keys of deleted rows are not given out again.
    if (hasAutoKey && !sequence.isNull()) {
        db.Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1"),
                   {target.name(), sequence.toInt64()});
        // With no entry to update, one is added, so the old count is kept even then.
        if (db.RecordsAffected() == 0)
            db.Execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"),
                       {target.name(), sequence.toInt64()});
    }
}

// Rebuilds each table that lacks a foreign key of our schema (a file of an older version
// may have been made without them), so that rows referring to a deleted row go with it.
void ensureForeignKeys(db::Database &db, Schema::File file)
{
    for (const db::TableDef &t : Schema::tables(file)) {
        if (!db.hasTable(t.name()))
            continue;
        // Each key becomes one lower-case text, so that spelling does not matter: field A
        // referring to column C of table B with cascading deletes gives "a|b|c|cascade". A key
        // with another delete rule does not match and counts as missing.
        QSet<QString> stored;
        auto rs = db.OpenRecordset(QStringLiteral("SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?1)"),
                                   {t.name()});
        for (; !rs->atEOF(); rs->MoveNext())
            stored.insert(QStringList{rs->field(QStringLiteral("from")).toText(), rs->field(QStringLiteral("table")).toText(),
                                      rs->field(QStringLiteral("to")).toText(), rs->field(QStringLiteral("on_delete")).toText()}
                              .join(QLatin1Char('|'))
                              .toLower());
        bool complete = true;
        for (const db::Field &f : t.fields())
            if (!f.referencesTable.isEmpty())
                complete = complete
                           && stored.contains(QStringList{f.name, f.referencesTable, f.referencesColumn, QStringLiteral("cascade")}
                                                  .join(QLatin1Char('|'))
                                                  .toLower());
        // One missing key is enough for a rebuild, which writes all of them. No expressions are
        // passed, so text columns keep their present sizes.
        if (!complete)
            rebuildTable(db, t.name());
    }
}

// Rebuilds the table with text columns cut to their size, counting the rows cut.
void rebuildTruncating(db::Database &db, const QString &table, const QStringList &fields, int size, bool report)
{
    QHash<QString, QString> expressions;
    for (const QString &f : fields) {
        // Without this check a missing column would go unnoticed, as rebuildTable ignores
        // expressions for columns it does not find.
        if (!hasColumn(db, table, f))
            throw db::Error(ErrorNumber::ItemNotFound, QStringLiteral("The column %1 of the table %2 is missing").arg(f, table));
        // Counted before the rebuild, while the long texts still exist. Each column is counted
        // separately, so a row with two long instructions appears in two entries.
        const qint64 longer =
            db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE length(%2) > ?1").arg(q(table), q(f)), {size}).toInt64();
        if (longer > 0 && report)
            truncations().append({QStringLiteral("%1, table %2, column %3").arg(QFileInfo(db.path()).fileName(), table, f),
                                  int(longer)});
        // For Instruct0 and 75 this gives substr("Instruct0", 1, 75), which counts characters and
        // leaves shorter texts and nulls as they are.
        expressions.insert(f.toLower(), QStringLiteral("substr(%1, 1, %2)").arg(q(f)).arg(size));
    }
    rebuildTable(db, table, expressions);
}

// A column that is already gone is passed over, so a step may run on a table that was partly
// changed before.
void dropColumnIfPresent(db::Database &db, const QString &table, const QString &column)
{
    if (hasColumn(db, table, column))
        db.Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(q(table), q(column)));
}

// A step: its work and its version stamp in one transaction, with an upgrade source
// attached as "src" around it when it needs one.
void runStep(db::Database &db, const QString &version, const std::function<void()> &work, const QString &source = {})
{
    bool attached = false;
    if (!source.isEmpty()) {
        const QString path = AppPathAndFName(source);
        // Checked first because ATTACH can create an empty database in place of a missing file,
        // and the step would then fail later with a less helpful message.
        if (!QFileInfo::exists(path))
            throw db::Error(ErrorNumber::FileNotFound,
                            QStringLiteral("The file '%1', from which the upgrade to %2 takes its data, is missing").arg(path, version));
        db.Execute(QStringLiteral("ATTACH DATABASE ?1 AS src"), {QFileInfo(path).absoluteFilePath()});
        attached = true;
    }
    try {
        // The transaction lives inside the try block, so it has ended before the handler runs;
        // SQLite cannot detach a database that an open transaction is using.
        db::Transaction tx(db);
        // A step may have no work and just record its version; calling an empty std::function
        // would throw.
        if (work)
            work();
        SetVersion(db, version);
        tx.commit();
    } catch (...) {
        if (attached) {
            // An error while detaching is dropped so that the caller gets the one that made the
            // step fail.
            try {
                db.Execute(QStringLiteral("DETACH DATABASE src"));
            } catch (...) {
            }
        }
        throw;
    }
    if (attached)
        db.Execute(QStringLiteral("DETACH DATABASE src"));
}

// Any answer but Yes leaves the stored texts alone.
bool askUpdateText()
{
    return MsgBox(QStringLiteral("Do you want the browser to update the text\r\n"
                                 "for your stored protocols and exercise programs\r\n"
                                 "to match the new pictures.\r\n"
                                 "We recommend you answer Yes."),
                  MsgButtons::YesNo, MsgIcon::Information, QStringLiteral("Update Text"), 0)
           == MsgResult::Yes;
}

// Each test reads the version that the step before has just stored, so a file at 3.4 skips the
// first three steps and runs 3.5 to 3.8. The order matters: 3.2 adds the video columns that the
// refresh in 3.6 fills, and 3.5 sets the instruction size to which the refresh cuts its texts.
void upgradeLibrary(db::Database &db)
{
    const QString t = QStringLiteral("ExerciseLibrary");
    if (IsVersionAtLeast(db, QStringLiteral("3.8")))
        return;
    if (!IsVersionAtLeast(db, QStringLiteral("3.2"))) {
        runStep(db, QStringLiteral("3.2"), [&] { AddVideoColumns(db, t); }, kVideoSource);
        // Recorded first; the old option columns go in a step of their own.
        db::Transaction tx(db);
        for (const char *c : {"reps_opts", "hold_opts", "sets_opts"})
            dropColumnIfPresent(db, t, QString::fromLatin1(c));
        tx.commit();
    }
    // The library has no work at this version; the stamp keeps its numbering level with the main
    // database.
    if (!IsVersionAtLeast(db, QStringLiteral("3.3")))
        runStep(db, QStringLiteral("3.3"), {});
    if (!IsVersionAtLeast(db, QStringLiteral("3.4")))
        runStep(db, QStringLiteral("3.4"), [&] { ConvertPictureNamesToJPG(db, t); });
    if (!IsVersionAtLeast(db, QStringLiteral("3.5")))
        runStep(db, QStringLiteral("3.5"), [&] { ResizeInstructionFields(db, t); });
    if (!IsVersionAtLeast(db, QStringLiteral("3.6")))
        runStep(db, QStringLiteral("3.6"), [&] { RefreshFromNewLibrary(db, t); }, kLibrarySource);
    if (!IsVersionAtLeast(db, QStringLiteral("3.7")))
        runStep(db, QStringLiteral("3.7"), [&] { DropFourthPicture(db, t); });
    // No test is needed here, since a file already at 3.8 returned at the top.
    runStep(db, QStringLiteral("3.8"), [&] { ensureIndexes(db, Schema::File::Library); });
}

// Follows the library's sequence for two tables, the exercises of programs and those of protocols.
// Both are changed within the same step, so they cannot end up at different versions.
void upgradeMain(db::Database &db)
{
    const QString ex = QStringLiteral("Exercise");
    const QString px = QStringLiteral("ProtocolExercise");
    if (IsVersionAtLeast(db, QStringLiteral("3.8")))
        return;
    if (!IsVersionAtLeast(db, QStringLiteral("3.2")))
        runStep(db, QStringLiteral("3.2"),
                [&] {
                    AddVideoColumns(db, ex);
                    AddVideoColumns(db, px);
                },
                kVideoSource);
    if (!IsVersionAtLeast(db, QStringLiteral("3.3")))
        runStep(db, QStringLiteral("3.3"), [&] { RebuildRankOnTape(db, ex); });
    if (!IsVersionAtLeast(db, QStringLiteral("3.4")))
        runStep(db, QStringLiteral("3.4"), [&] {
            ConvertPictureNamesToJPG(db, ex);
            ConvertPictureNamesToJPG(db, px);
            AllowEmptyProtocolInstruction(db);
        });
    if (!IsVersionAtLeast(db, QStringLiteral("3.5")))
        runStep(db, QStringLiteral("3.5"), [&] {
            ResizeInstructionFields(db, ex);
            ResizeInstructionFields(db, px);
        });
    if (!IsVersionAtLeast(db, QStringLiteral("3.6"))) {
        // The question comes before the step's transaction, so no lock is held while it waits.
        const bool refresh = askUpdateText();
        // After a No the source is neither needed nor attached, but the version still moves on, so
        // the question does not come up again once the step is committed.
        runStep(db, QStringLiteral("3.6"),
                [&] {
                    if (refresh) {
                        RefreshFromNewLibrary(db, ex);
                        RefreshFromNewLibrary(db, px);
                    }
                },
                refresh ? kLibrarySource : QString());
    }
    if (!IsVersionAtLeast(db, QStringLiteral("3.7")))
        runStep(db, QStringLiteral("3.7"), [&] {
            DropFourthPicture(db, ex);
            DropFourthPicture(db, px);
        });
    // The resize comes first, and a later rebuild for foreign keys keeps the size it set. The
    // indexes come last because a rebuild restores only those the table already had.
    runStep(db, QStringLiteral("3.8"), [&] {
        ResizeTextFieldTruncate(db, QStringLiteral("Invoice"), QStringLiteral("Provider"), 40);
        ensureForeignKeys(db, Schema::File::Main);
        ensureIndexes(db, Schema::File::Main);
    });
}

// The picklist has a single step, which takes a file of any earlier version straight to 3.8.
void upgradePicklist(db::Database &db)
{
    if (IsVersionAtLeast(db, QStringLiteral("3.8")))
        return;
    runStep(db, QStringLiteral("3.8"), [&] {
        ResizeTextFieldTruncate(db, QStringLiteral("Level1"), QStringLiteral("Name"), 40);
        ensureForeignKeys(db, Schema::File::Picklist);
        ensureIndexes(db, Schema::File::Picklist);
    });
}

} // namespace

// No Version table, no row, a null or a text that is not a number all answer false, so such a file
// goes through every step.
bool IsVersionAtLeast(db::Database &db, const QString &version)
{
    if (!db.hasTable(QStringLiteral("Version")))
        return false;
    const db::Value stored = db.scalar(QStringLiteral("SELECT Version FROM Version ORDER BY rowid LIMIT 1"));
    if (stored.isNull())
        return false;
    bool ok = false;
    const float have = stored.toText().trimmed().toFloat(&ok);
    if (!ok)
        return false;
    // Both sides must be float: 3.8 as a float is slightly below 3.8 as a double, and a mixed
    // comparison would call a current file old. Versions compare as decimal numbers, so "3.10"
    // would count as 3.1, below 3.2.
    return have >= version.toFloat();
}

// Making the table anew leaves exactly one row, whatever it held before. Between the drop and the
// insert the file has no version, so callers need a transaction around this.
void SetVersion(db::Database &db, const QString &version)
{
    db.Execute(QStringLiteral("DROP TABLE IF EXISTS Version"));
    db.Append(Schema::versionTable());
    db.Execute(QStringLiteral("INSERT INTO Version (Version) VALUES (?1)"), {version});
}

// The column forms come from our schema, which must define all four for the given table, as the
// result of findField is used without a test.
void CreateVideoFields(db::Database &db, const QString &table)
{
    const db::TableDef def = currentDef(table);
    // A column that an interrupted run of an older program already added stays as it is.
    for (const char *c : {"HasVideo", "VideoReps", "VideoHold", "VideoSets"})
        if (!hasColumn(db, table, QString::fromLatin1(c)))
            db.AppendField(table, *def.findField(QString::fromLatin1(c)));
}

// The columns have to exist before the copy names them. The caller must have the video source
// attached as src.
void AddVideoColumns(db::Database &db, const QString &table)
{
    CreateVideoFields(db, table);
    CopyVideoSettings(db, table);
}

void AllowEmptyProtocolInstruction(db::Database &db)
{
    const QString table = QStringLiteral("ProtocolExercise");
    // This is the definition as the file has it, not the schema's, so a table that already accepts
    // empty text is not copied again.
    const db::TableDef stored = db.tableDef(table);
    const db::Field *f = stored.findField(QStringLiteral("Instruct0"));
    if (!f)
        throw db::Error(ErrorNumber::ItemNotFound, QStringLiteral("The column Instruct0 of the table %1 is missing").arg(table));
    // Our form of the table allows an empty first instruction.
    if (!f->allowZeroLength)
        rebuildTable(db, table);
}

// Needs the source attached as src. The outer WHERE protects exercises the source does not list:
// for them the subquery finds no row, and all four columns would be set to null.
void CopyVideoSettings(db::Database &db, const QString &table)
{
    // The first source row of each exercise; a true value of the old engine may be -1.
    db.Execute(QStringLiteral("UPDATE %1 SET (HasVideo, VideoReps, VideoHold, VideoSets) = "
                              "(SELECT CASE WHEN v.HasVideo THEN 1 ELSE 0 END, v.VideoReps, v.VideoHold, v.VideoSets "
                              "FROM src.Video v WHERE v.ExerciseID = %1.ExerciseID ORDER BY v.rowid LIMIT 1) "
                              "WHERE ExerciseID IN (SELECT ExerciseID FROM src.Video)")
                   .arg(q(table)));
}

void RebuildRankOnTape(db::Database &db, const QString &table)
{
    if (!hasColumn(db, table, QStringLiteral("RankOnTape")))
        throw db::Error(ErrorNumber::ItemNotFound, QStringLiteral("The column RankOnTape of the table %1 is missing").arg(table));
    // Dropped before the rebuild, which would otherwise save its old statement and create it
    // again. The rebuild gives the column the schema's form, and the index is then made fresh.
    db.Execute(QStringLiteral("DROP INDEX IF EXISTS RankOnTape"));
    rebuildTable(db, table);
    db.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS RankOnTape ON %1(RankOnTape)").arg(q(table)));
}

// Swaps the last three characters for JPG: "12_1.BMP" has 8, so its first 5 are kept and the
// result is "12_1.JPG". Names under three characters and nulls stay as they are. The id range 1 to
// 9999 leaves the clinic's own exercises out.
void ConvertPictureNamesToJPG(db::Database &db, const QString &table)
{
    QStringList sets;
    for (const char *c : {"Icon", "Picture0", "Picture1", "Picture2"})
        sets << QStringLiteral("%1 = CASE WHEN length(%1) >= 3 THEN substr(%1, 1, length(%1) - 3) || 'JPG' ELSE %1 END")
                    .arg(q(QString::fromLatin1(c)));
    db.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE ExerciseID > 0 AND ExerciseID <= ?1")
                   .arg(q(table), sets.join(QStringLiteral(", "))),
               {kLastSuppliedExerciseId});
}

void ResizeInstructionFields(db::Database &db, const QString &table)
{
    // A Temp column left behind by an interrupted run of an older program goes first.
    dropColumnIfPresent(db, table, QStringLiteral("Temp"));
    // Cuts made here are counted for the closing message; those of ResizeTextFieldTruncate are
    // not.
    rebuildTruncating(db, table, {QStringLiteral("Instruct0"), QStringLiteral("Instruct1"), QStringLiteral("Instruct2")}, 75,
                      true);
}

void ResizeTextFieldTruncate(db::Database &db, const QString &table, const QString &field, int size)
{
    dropColumnIfPresent(db, table, QStringLiteral("Temp"));
    rebuildTruncating(db, table, {field}, size, false);
}

// Overwrites the listed columns of each exercise whose id the new library has, including any edits
// made to them; other rows are untouched. The library must be attached as src.
void RefreshFromNewLibrary(db::Database &db, const QString &table)
{
    static const char *const columns[] = {"code",      "Desc",      "AbbrevDesc", "Reps",     "Hold",     "Sets",
                                          "Icon",      "Movie",     "Picture0",   "Instruct0", "Picture1", "Instruct1",
                                          "Picture2",  "Instruct2", "HasVideo",   "VideoReps", "VideoHold", "VideoSets"};
    // The two lists are matched by position in the UPDATE, so each column has to add exactly one
    // entry to both.
    QStringList targets;
    QStringList sources;
    for (const char *c : columns) {
        const QString name = QString::fromLatin1(c);
        targets << q(name);
        // Any true value, -1 included, is stored as 1. Instructions are cut to 75 characters
        // because the source may hold longer ones than the columns were sized for.
        if (name == QLatin1String("HasVideo"))
            sources << QStringLiteral("CASE WHEN s.HasVideo THEN 1 ELSE 0 END");
        else if (name.startsWith(QLatin1String("Instruct")))
            sources << QStringLiteral("substr(s.%1, 1, 75)").arg(q(name));
        else
            sources << QStringLiteral("s.") + q(name);
    }
    db.Execute(QStringLiteral("UPDATE %1 SET (%2) = (SELECT %3 FROM src.ExerciseLibrary s WHERE s.ExerciseID = %1.ExerciseID "
                              "ORDER BY s.rowid LIMIT 1) WHERE ExerciseID IN (SELECT ExerciseID FROM src.ExerciseLibrary)")
                   .arg(q(table), targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", "))));
}

void DropFourthPicture(db::Database &db, const QString &table)
{
    dropColumnIfPresent(db, table, QStringLiteral("Picture3"));
    dropColumnIfPresent(db, table, QStringLiteral("Instruct3"));
}

void UpgradeDatabases()
{
    // Clears what a run that ended in an error may have left, so its counts are not reported
    // again.
    truncations().clear();
    struct Block
    {
        QString path;
        Schema::File file;
        void (*upgrade)(db::Database &);
    };
    // The files are handled in this order, and an error ends the loop: files already done stay
    // upgraded and later ones are not opened. On the next run the finished files return from their
    // upgrade function at once.
    const Block blocks[] = {
        {gLibraryDbPath, Schema::File::Library, &upgradeLibrary},
        {gMainDbPath, Schema::File::Main, &upgradeMain},
        {gPicklistDbPath, Schema::File::Picklist, &upgradePicklist},
    };
    for (const Block &b : blocks) {
        db::Workspace ws;
        try {
            auto db = ws.OpenDatabase(b.path);
            // No cascade may fire while tables are rebuilt.
            db->Execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
            b.upgrade(*db);
            // Runs for files that needed no step too, so a version number alone is not enough to
            // be accepted.
            Schema::checkCurrent(b.file, *db);
            db->Close();
        } catch (const db::Error &e) {
            ws.Close();
            // An error that already names the file, or says that it is not our database, passes
            // unchanged. Others get the path and target version added and keep their number, so
            // callers can still tell them apart.
            if (e.number() == ErrorNumber::NotOurDatabase || e.description().contains(b.path))
                throw;
            throw db::Error(e.number(), QStringLiteral("The database '%1' could not be brought to version %2: %3")
                                            .arg(b.path, Schema::kCurrentVersion, e.description()));
        }
        ws.Close();
    }
    if (!truncations().isEmpty()) {
        QStringList lines;
        for (const auto &t : truncations())
            lines << QStringLiteral("%1 (%2 rows)").arg(t.first).arg(t.second);
        MsgBox(QStringLiteral("Instructions longer than 75 characters were shortened to their first 75 characters in:\r\n")
                   + lines.join(QStringLiteral("\r\n")),
               MsgButtons::OK, MsgIcon::Information);
        truncations().clear();
    }
}
