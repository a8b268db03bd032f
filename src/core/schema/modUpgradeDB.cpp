#include "core/schema/modUpgradeDB.h"

#include "core/files/ProgramFolder.h"
#include "core/model/modGlobals.h"
#include "core/schema/Schema.h"
#include "core/services/Dialogs.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace {

const QString kVideoSource = QStringLiteral("Video.MDB");
const QString kLibrarySource = QStringLiteral("CRN Exercise Library.MDB");
// The exercises that came with the library; the clinic's own have higher numbers.
constexpr int kLastSuppliedExerciseId = 9999;

QString q(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// What an upgrade step tells the user. Each note is stored in the file inside the step's
// transaction, so a start cut short after the step still shows it; the next start shows
// the notes of all three files once and then removes them.
const QString kNoticeTable = QStringLiteral("UpgradeNotice");
const QString kShortened = QStringLiteral("shortened");
const QString kSetAside = QStringLiteral("set aside");

void recordNotice(db::Database &db, const QString &kind, const QString &text)
{
    db.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Kind TEXT, Notice TEXT)").arg(q(kNoticeTable)));
    db.Execute(QStringLiteral("INSERT INTO %1 (Kind, Notice) VALUES (?1, ?2)").arg(q(kNoticeTable)), {kind, text});
}

// The stored version as a number; none without a Version table, a row or a number.
std::optional<float> storedVersion(db::Database &db)
{
    if (!db.hasTable(QStringLiteral("Version")))
        return std::nullopt;
    const db::Value stored = db.scalar(QStringLiteral("SELECT Version FROM Version ORDER BY rowid LIMIT 1"));
    if (stored.isNull())
        return std::nullopt;
    bool ok = false;
    const float have = stored.toText().trimmed().toFloat(&ok);
    return ok ? std::optional<float>(have) : std::nullopt;
}

struct Column
{
    QString name;
    QString decl;
};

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

db::TableDef currentDef(const QString &table)
{
    for (Schema::File f : {Schema::File::Main, Schema::File::Library, Schema::File::Picklist})
        for (const db::TableDef &t : Schema::tables(f))
            if (t.name().compare(table, Qt::CaseInsensitive) == 0)
                return t;
    throw db::Error(ErrorNumber::ItemNotFound, QStringLiteral("No definition of the table %1").arg(table));
}

// Our form of a table while a step rebuilds it: its text columns keep the size they had,
// except those the step resizes.
db::TableDef stepDef(db::Database &db, const QString &table, const QStringList &resized = {})
{
    const db::TableDef def = currentDef(table);
    const QList<Column> stored = columnsOf(db, table);
    db::TableDef out(def.name());
    for (db::Field f : def.fields()) {
        if (f.type == db::FieldType::Text && !resized.contains(f.name, Qt::CaseInsensitive)) {
            f.size = 0;
            for (const Column &c : stored)
                if (c.name.compare(f.name, Qt::CaseInsensitive) == 0)
                    db::fieldTypeFromDecl(c.decl, &f.size);
        }
        out.CreateField(f.name, f.type, f.size) = f;
    }
    for (const db::Index &ix : def.indexes())
        out.CreateIndex(ix.name, ix.fields, ix.unique);
    return out;
}

// Moves the rows that the condition chooses to a table of their own, "<table><what>",
// numbered when a table of that name is there already, and notes it: "whose" tells what
// the rows have in common.
void setAside(db::Database &db, const QString &table, const QString &what, const QString &condition,
              const QString &whose)
{
    const qint64 n = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(q(table), condition)).toInt64();
    if (n == 0)
        return;
    QString name = table + what;
    for (int i = 2; db.hasTable(name); ++i)
        name = table + what + QString::number(i);
    db.Execute(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2 WHERE %3 ORDER BY rowid")
                   .arg(q(name), q(table), condition));
    db.Execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(table), condition));
    const QString rows = n == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(n);
    recordNotice(db, kSetAside,
                 QStringLiteral("%1: %2 of the table %3 whose %4, in the table %5")
                     .arg(QFileInfo(db.path()).fileName(), rows, table, whose, name));
}

// Rows whose unique key repeats that of an earlier row (in stored order) go to a table of
// their own; the first row of each key stays.
void setAsideDuplicates(db::Database &db, const db::TableDef &def)
{
    for (const db::Field &f : def.fields()) {
        if (!f.unique || !hasColumn(db, def.name(), f.name))
            continue;
        const QString condition = QStringLiteral(
                                      "%1 IS NOT NULL AND rowid NOT IN (SELECT min(rowid) FROM %2 GROUP BY %1)")
                                      .arg(q(f.name), q(def.name()));
        setAside(db, def.name(), QStringLiteral("Duplicates"), condition,
                 f.name + QStringLiteral(" an earlier row has already"));
    }
}

// Rows that refer to a row that is not there go to a table of their own, parents before
// children, so the rows of a set-aside row follow it.
void setAsideOrphans(db::Database &db, Schema::File file)
{
    for (const db::TableDef &t : Schema::tables(file)) {
        for (const db::Field &f : t.fields()) {
            if (f.referencesTable.isEmpty())
                continue;
            const QString condition = QStringLiteral(
                                          "%1 IS NOT NULL AND %1 NOT IN (SELECT %2 FROM %3 WHERE %2 IS NOT NULL)")
                                          .arg(q(f.name), q(f.referencesColumn), q(f.referencesTable));
            setAside(db, t.name(), QStringLiteral("Orphans"), condition,
                     QStringLiteral("%1 names no row of %2").arg(f.name, f.referencesTable));
        }
    }
}

// What a column of our form holds, as its check says it, over the value the rebuild
// copies into it; empty for a column without such a limit.
QString limitOf(const db::Field &f, const QString &value, QString *said)
{
    if (f.type == db::FieldType::Text && f.size > 0) {
        *said = QStringLiteral("more than %1 characters").arg(f.size);
        return QStringLiteral("length(%1) <= %2").arg(value).arg(f.size);
    }
    if (f.type == db::FieldType::Integer) {
        *said = QStringLiteral("a number outside -32768 to 32767");
        return QStringLiteral("%1 BETWEEN -32768 AND 32767").arg(value);
    }
    return {};
}

// Rows with a value that its column in our form cannot hold (a text longer than the
// column's size, a number outside its range) go to a table of their own, whole, as the
// rows of a repeated key do: the rebuild would refuse them, and with them the file.
void setAsideOutOfRange(db::Database &db, const db::TableDef &def, const QHash<QString, QString> &copy)
{
    for (const db::Field &f : def.fields()) {
        QString value;
        for (auto it = copy.constBegin(); it != copy.constEnd(); ++it)
            if (it.key().compare(f.name, Qt::CaseInsensitive) == 0)
                value = it.value();
        if (value.isEmpty() && hasColumn(db, def.name(), f.name))
            value = q(f.name);
        QString said;
        const QString limit = value.isEmpty() ? QString() : limitOf(f, value, &said);
        if (limit.isEmpty())
            continue;
        setAside(db, def.name(), QStringLiteral("OutOfRange"), QStringLiteral("NOT (%1)").arg(limit),
                 QStringLiteral("%1 holds %2").arg(f.name, said));
    }
}

// Rebuilds a table in the step's transaction (foreign keys are off on the upgrade's
// connection), with rows it cannot hold and duplicates of its unique keys set aside
// first. A required column without a default takes 0 where the old value is missing.
void rebuild(db::Database &db, const db::TableDef &def, QHash<QString, QString> copy, bool keepOtherColumns)
{
    for (const db::Field &f : def.fields())
        if (f.required && f.defaultValue.isEmpty() && !copy.contains(f.name) && hasColumn(db, def.name(), f.name))
            copy.insert(f.name, QStringLiteral("coalesce(%1, 0)").arg(q(f.name)));
    setAsideOutOfRange(db, def, copy);
    setAsideDuplicates(db, def);
    db::Database::RebuildOptions options;
    options.keepOtherColumns = keepOtherColumns;
    options.inCallersTransaction = true;
    db.rebuildTable(def, copy, options);
}

QString storedSql(db::Database &db, const QString &type, const QString &name)
{
    return db
        .scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = ?1 AND name = ?2 COLLATE NOCASE"),
                {type, name})
        .toText();
}

QStringList storedIndexSql(db::Database &db, const QString &table)
{
    QStringList out;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                                              "COLLATE NOCASE AND sql IS NOT NULL ORDER BY name"),
                               {table});
    for (; !rs->atEOF(); rs->MoveNext())
        out << rs->field(QStringLiteral("sql")).toText();
    return out;
}

QStringList freshIndexSql(const db::TableDef &t)
{
    QStringList out;
    for (const db::Index &ix : t.indexes())
        out << db::TableDef::indexSql(t.name(), ix);
    return out;
}

bool tableDiffers(db::Database &db, const db::TableDef &t)
{
    return storedSql(db, QStringLiteral("table"), t.name()) != t.createSql();
}

// The text SQLite keeps of a file's tables and of their indexes, in one read.
struct StoredSchema
{
    QHash<QString, QString> tables;      // by the table's name in lower case
    QHash<QString, QStringList> indexes; // the indexes of each table, by its name in lower case
};

StoredSchema storedSchema(db::Database &db)
{
    StoredSchema stored;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT type, lower(tbl_name) AS tbl, sql FROM sqlite_master "
                                              "WHERE type = 'table' OR (type = 'index' AND sql IS NOT NULL)"));
    for (; !rs->atEOF(); rs->MoveNext()) {
        const QString table = rs->field(QStringLiteral("tbl")).toText();
        const QString sql = rs->field(QStringLiteral("sql")).toText();
        if (rs->field(QStringLiteral("type")).toText() == QLatin1String("table"))
            stored.tables.insert(table, sql);
        else
            stored.indexes[table] << sql;
    }
    return stored;
}

// True when a table of the file is not exactly as in a fresh file (columns, types,
// collation, checks, keys, relations, indexes). It runs at every start, so the file's
// schema is read once for all its tables.
bool differsFromSchema(db::Database &db, Schema::File file)
{
    const StoredSchema stored = storedSchema(db);
    for (const db::TableDef &t : Schema::tables(file)) {
        const QString table = t.name().toLower();
        const auto sql = stored.tables.constFind(table);
        if (sql == stored.tables.constEnd())
            continue;
        QStringList indexes = stored.indexes.value(table);
        QStringList fresh = freshIndexSql(t);
        indexes.sort();
        fresh.sort();
        if (*sql != t.createSql() || indexes != fresh)
            return true;
    }
    return false;
}

void conformIndexes(db::Database &db, const db::TableDef &t)
{
    const QStringList fresh = freshIndexSql(t);
    auto rs = db.OpenRecordset(QStringLiteral(
                                   "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                                   "COLLATE NOCASE AND sql IS NOT NULL"),
                               {t.name()});
    for (; !rs->atEOF(); rs->MoveNext())
        if (!fresh.contains(rs->field(QStringLiteral("sql")).toText()))
            db.Execute(QStringLiteral("DROP INDEX %1").arg(q(rs->field(QStringLiteral("name")).toText())));
    const QStringList stored = storedIndexSql(db, t.name());
    for (const db::Index &ix : t.indexes()) {
        if (stored.contains(db::TableDef::indexSql(t.name(), ix)))
            continue;
        db.Execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(q(ix.name)));
        db.Execute(db::TableDef::indexSql(t.name(), ix));
    }
}

// The last step of every file: each table that differs from its fresh definition is
// rebuilt to it (columns that our schema does not know go), duplicates of unique keys
// and rows that refer to missing rows are set aside, and the references must then hold.
// Runs in the caller's transaction.
void conformToSchema(db::Database &db, Schema::File file)
{
    for (const db::TableDef &t : Schema::tables(file)) {
        if (!db.hasTable(t.name()))
            continue;
        if (tableDiffers(db, t))
            rebuild(db, t, {}, false);
        else
            conformIndexes(db, t);
    }
    setAsideOrphans(db, file);
    auto broken = db.OpenRecordset(QStringLiteral("SELECT * FROM pragma_foreign_key_check"));
    if (!broken->atEOF())
        throw db::Error(ErrorNumber::InvalidUse, QStringLiteral("Rows of the table %1 refer to rows that are not there")
                                                     .arg(broken->fieldAt(0).toText()));
}

// Rebuilds the table with text columns cut to their size, noting the rows cut.
void rebuildTruncating(db::Database &db, const QString &table, const QStringList &fields, int size, bool report)
{
    QHash<QString, QString> expressions;
    for (const QString &f : fields) {
        if (!hasColumn(db, table, f))
            throw db::Error(ErrorNumber::ItemNotFound,
                            QStringLiteral("The column %1 of the table %2 is missing").arg(f, table));
        const qint64 longer =
            db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE length(%2) > ?1").arg(q(table), q(f)), {size})
                .toInt64();
        if (longer > 0 && report)
            recordNotice(db, kShortened,
                         QStringLiteral("%1, table %2, column %3 (%4 rows)")
                             .arg(QFileInfo(db.path()).fileName(), table, f)
                             .arg(longer));
        expressions.insert(f, QStringLiteral("substr(%1, 1, %2)").arg(q(f)).arg(size));
    }
    rebuild(db, stepDef(db, table, fields), expressions, true);
}

void dropColumnIfPresent(db::Database &db, const QString &table, const QString &column)
{
    if (hasColumn(db, table, column))
        db.Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(q(table), q(column)));
}

// A step: its work and its version stamp in one transaction, with an upgrade source
// attached as "src" around it when it needs one. after runs after the stamp, in the
// same transaction.
void runStep(db::Database &db, const QString &version, const std::function<void()> &work, const QString &source = {},
             const std::function<void()> &after = {})
{
    bool attached = false;
    if (!source.isEmpty()) {
        const QString path = AppPathAndFName(source);
        if (!QFileInfo::exists(path))
            throw db::Error(ErrorNumber::FileNotFound,
                            QStringLiteral("The file '%1', from which the upgrade to %2 takes its data, is missing")
                                .arg(path, version));
        db.Execute(QStringLiteral("ATTACH DATABASE ?1 AS src"), {QFileInfo(path).absoluteFilePath()});
        attached = true;
    }
    try {
        db::Transaction tx(db);
        if (work)
            work();
        SetVersion(db, version);
        if (after)
            after();
        tx.commit();
    } catch (...) {
        if (attached) {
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

// True when the file needs no step: at the current version, its tables are brought to
// ours in one transaction when an earlier program left them otherwise; a file of a later
// program is left as that program made it.
bool upToDate(db::Database &db, Schema::File file)
{
    const std::optional<float> have = storedVersion(db);
    if (!have || *have < Schema::kCurrentVersion.toFloat())
        return false;
    if (*have == Schema::kCurrentVersion.toFloat() && differsFromSchema(db, file)) {
        db::Transaction tx(db);
        conformToSchema(db, file);
        tx.commit();
    }
    return true;
}

bool askUpdateText()
{
    return MsgBox(QStringLiteral("Do you want the browser to update the text\r\n"
                                 "for your stored protocols and exercise programs\r\n"
                                 "to match the new pictures.\r\n"
                                 "We recommend you answer Yes."),
                  MsgButtons::YesNo, MsgIcon::Information, QStringLiteral("Update Text"), 0)
           == MsgResult::Yes;
}

void upgradeLibrary(db::Database &db)
{
    const QString t = QStringLiteral("ExerciseLibrary");
    if (upToDate(db, Schema::File::Library))
        return;
    if (!IsVersionAtLeast(db, QStringLiteral("3.2"))) {
        // The old option columns go after the stamp, in the step's transaction: a step
        // cut short leaves neither the stamp nor the columns half done.
        runStep(
            db, QStringLiteral("3.2"), [&] { AddVideoColumns(db, t); }, kVideoSource,
            [&] {
            for (const char *c : {"reps_opts", "hold_opts", "sets_opts"})
                dropColumnIfPresent(db, t, QString::fromLatin1(c));
            });
    }
    if (!IsVersionAtLeast(db, QStringLiteral("3.3")))
        runStep(db, QStringLiteral("3.3"), {});
    if (!IsVersionAtLeast(db, QStringLiteral("3.4")))
        runStep(db, QStringLiteral("3.4"), [&] { ConvertPictureNamesToJPG(db, t); });
    if (!IsVersionAtLeast(db, QStringLiteral("3.5")))
        runStep(db, QStringLiteral("3.5"), [&] { ResizeInstructionFields(db, t); });
    if (!IsVersionAtLeast(db, QStringLiteral("3.6")))
        runStep(
            db, QStringLiteral("3.6"), [&] { RefreshFromNewLibrary(db, t); }, kLibrarySource);
    if (!IsVersionAtLeast(db, QStringLiteral("3.7")))
        runStep(db, QStringLiteral("3.7"), [&] { DropFourthPicture(db, t); });
    runStep(db, QStringLiteral("3.8"), {}, {}, [&] { conformToSchema(db, Schema::File::Library); });
}

void upgradeMain(db::Database &db)
{
    const QString ex = QStringLiteral("Exercise");
    const QString px = QStringLiteral("ProtocolExercise");
    if (upToDate(db, Schema::File::Main))
        return;
    if (!IsVersionAtLeast(db, QStringLiteral("3.2")))
        runStep(
            db, QStringLiteral("3.2"),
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
        runStep(
            db, QStringLiteral("3.6"),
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
    runStep(
        db, QStringLiteral("3.8"),
        [&] { ResizeTextFieldTruncate(db, QStringLiteral("Invoice"), QStringLiteral("Provider"), 40); }, {},
        [&] { conformToSchema(db, Schema::File::Main); });
}

void upgradePicklist(db::Database &db)
{
    if (upToDate(db, Schema::File::Picklist))
        return;
    runStep(
        db, QStringLiteral("3.8"),
        [&] { ResizeTextFieldTruncate(db, QStringLiteral("Level1"), QStringLiteral("Name"), 40); }, {},
        [&] { conformToSchema(db, Schema::File::Picklist); });
}

} // namespace

bool IsVersionAtLeast(db::Database &db, const QString &version)
{
    const std::optional<float> have = storedVersion(db);
    return have && *have >= version.toFloat();
}

void SetVersion(db::Database &db, const QString &version)
{
    db.Execute(QStringLiteral("DROP TABLE IF EXISTS Version"));
    db.Append(Schema::versionTable());
    db.Execute(QStringLiteral("INSERT INTO Version (Version) VALUES (?1)"), {version});
}

void CreateVideoFields(db::Database &db, const QString &table)
{
    const db::TableDef def = currentDef(table);
    // A column that an interrupted run of an older program already added stays as it is.
    for (const char *c : {"HasVideo", "VideoReps", "VideoHold", "VideoSets"})
        if (!hasColumn(db, table, QString::fromLatin1(c)))
            db.AppendField(table, *def.findField(QString::fromLatin1(c)));
}

void AddVideoColumns(db::Database &db, const QString &table)
{
    CreateVideoFields(db, table);
    CopyVideoSettings(db, table);
}

void AllowEmptyProtocolInstruction(db::Database &db)
{
    const QString table = QStringLiteral("ProtocolExercise");
    if (!hasColumn(db, table, QStringLiteral("Instruct0")))
        throw db::Error(ErrorNumber::ItemNotFound,
                        QStringLiteral("The column Instruct0 of the table %1 is missing").arg(table));
    // Our form of the table allows an empty first instruction, whatever check the old
    // one made.
    rebuild(db, stepDef(db, table), {}, true);
}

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
        throw db::Error(ErrorNumber::ItemNotFound,
                        QStringLiteral("The column RankOnTape of the table %1 is missing").arg(table));
    // Our form makes it a required Long with its index; a missing rank reads 0.
    rebuild(db, stepDef(db, table), {}, true);
}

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
    rebuildTruncating(db, table,
                      {QStringLiteral("Instruct0"), QStringLiteral("Instruct1"), QStringLiteral("Instruct2")}, 75,
                      true);
}

void ResizeTextFieldTruncate(db::Database &db, const QString &table, const QString &field, int size)
{
    dropColumnIfPresent(db, table, QStringLiteral("Temp"));
    rebuildTruncating(db, table, {field}, size, false);
}

void RefreshFromNewLibrary(db::Database &db, const QString &table)
{
    static const char *const columns[] = {"code",     "Desc",      "AbbrevDesc", "Reps",      "Hold",      "Sets",
                                          "Icon",     "Movie",     "Picture0",   "Instruct0", "Picture1",  "Instruct1",
                                          "Picture2", "Instruct2", "HasVideo",   "VideoReps", "VideoHold", "VideoSets"};
    QStringList targets;
    QStringList sources;
    for (const char *c : columns) {
        const QString name = QString::fromLatin1(c);
        targets << q(name);
        if (name == QLatin1String("HasVideo"))
            sources << QStringLiteral("CASE WHEN s.HasVideo THEN 1 ELSE 0 END");
        else if (name.startsWith(QLatin1String("Instruct")))
            sources << QStringLiteral("substr(s.%1, 1, 75)").arg(q(name));
        else
            sources << QStringLiteral("s.") + q(name);
    }
    db.Execute(
        QStringLiteral("UPDATE %1 SET (%2) = (SELECT %3 FROM src.ExerciseLibrary s WHERE s.ExerciseID = %1.ExerciseID "
                       "ORDER BY s.rowid LIMIT 1) WHERE ExerciseID IN (SELECT ExerciseID FROM src.ExerciseLibrary)")
            .arg(q(table), targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", "))));
}

void DropFourthPicture(db::Database &db, const QString &table)
{
    dropColumnIfPresent(db, table, QStringLiteral("Picture3"));
    dropColumnIfPresent(db, table, QStringLiteral("Instruct3"));
}

namespace {

struct Notices
{
    QStringList shortened;
    QStringList setAside;
    QStringList files; // the files that hold them
};

void readNotices(db::Database &db, Notices &notices)
{
    if (!db.hasTable(kNoticeTable))
        return;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT Kind, Notice FROM %1 ORDER BY rowid").arg(q(kNoticeTable)));
    for (; !rs->atEOF(); rs->MoveNext())
        (rs->field(QStringLiteral("Kind")).toText() == kShortened ? notices.shortened : notices.setAside)
            << rs->field(QStringLiteral("Notice")).toText();
    notices.files << db.path();
}

// One message for what the upgrade of this start and of any start cut short before it
// did to the stored rows; the notes go once it has been shown.
void showNotices(const Notices &notices)
{
    if (notices.files.isEmpty())
        return;
    QStringList parts;
    if (!notices.shortened.isEmpty())
        parts << QStringLiteral(
                     "Instructions longer than 75 characters were shortened to their first 75 characters in:\r\n")
                     + notices.shortened.join(QStringLiteral("\r\n"));
    if (!notices.setAside.isEmpty())
        parts << QStringLiteral("Rows that the database cannot keep in their table were moved to a table of their own "
                                "in the same file:\r\n")
                     + notices.setAside.join(QStringLiteral("\r\n"));
    if (!parts.isEmpty())
        MsgBox(parts.join(QStringLiteral("\r\n\r\n")), MsgButtons::OK, MsgIcon::Information);
    for (const QString &path : notices.files) {
        db::Workspace ws;
        try {
            ws.OpenDatabase(path)->Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(q(kNoticeTable)));
        } catch (const db::Error &e) {
            ws.Close();
            throw db::Error(e.number(), QStringLiteral("The notes of the upgrade in '%1' could not be removed: %2")
                                            .arg(path, e.description()));
        }
        ws.Close();
    }
}

} // namespace

void UpgradeDatabases()
{
    struct Block
    {
        QString path;
        Schema::File file;
        void (*upgrade)(db::Database &);
    };
    const Block blocks[] = {
        {gLibraryDbPath, Schema::File::Library, &upgradeLibrary},
        {gMainDbPath, Schema::File::Main, &upgradeMain},
        {gPicklistDbPath, Schema::File::Picklist, &upgradePicklist},
    };
    Notices notices;
    for (const Block &b : blocks) {
        db::Workspace ws;
        try {
            auto db = ws.OpenDatabase(b.path);
            // No cascade may fire while tables are rebuilt.
            db->Execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
            b.upgrade(*db);
            Schema::checkCurrent(b.file, *db);
            readNotices(*db, notices);
            db->Close();
        } catch (const db::Error &e) {
            ws.Close();
            if (e.number() == ErrorNumber::NotOurDatabase || e.description().contains(b.path))
                throw;
            throw db::Error(e.number(), QStringLiteral("The database '%1' could not be brought to version %2: %3")
                                            .arg(b.path, Schema::kCurrentVersion, e.description()));
        }
        ws.Close();
    }
    showNotices(notices);
}
