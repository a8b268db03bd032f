/*
 * Maintains the exercise library: reads, numbers, stores and deletes single exercises, lists
 * column values and cleans instruction texts. A new exercise gets its number from NextExerciseID,
 * which reserves nothing, so StoreLibraryExercise checks the number again inside its transaction.
 * Numbers used in stored programs, protocols or leftover picture files count as taken, even when
 * the library no longer has the exercise. Most calls reach the database through one accessor that
 * raises when the library is closed.
 */
#include "core/model/modLibrary.h"

#include "core/AppError.h"
#include "core/files/FileResolver.h"
#include "core/modHelpers.h"
#include "core/model/ExerciseRows.h"

namespace {

// The column names DistinctLibraryValues accepts. A column name can't be bound as an SQL parameter
// and is put into the statement as text, so this list decides what may get there.
const QStringList kTextColumns{QStringLiteral("code"),        QStringLiteral("Desc"),
                               QStringLiteral("AbbrevDesc"),  QStringLiteral("Joint"),
                               QStringLiteral("Motion"),      QStringLiteral("Type"),
                               QStringLiteral("Movie"),       QStringLiteral("Icon"),
                               QStringLiteral("Picture0"),    QStringLiteral("Picture1"),
                               QStringLiteral("Picture2"),    QStringLiteral("Instruct0"),
                               QStringLiteral("Instruct1"),   QStringLiteral("Instruct2"),
                               QStringLiteral("Picture0Src"), QStringLiteral("Picture1Src"),
                               QStringLiteral("Picture2Src")};

// Checked at each call, so no function works on a missing or closed handle. The reference is meant
// for use within the call, since the global handle can be replaced.
db::Database &libraryDb()
{
    if (!gLibraryDb || !gLibraryDb->isOpen())
        throw AppError(ErrorNumber::InvalidUse, QStringLiteral("The exercise library is closed."));
    return *gLibraryDb;
}

qint32 maxId(db::Database &database, const QString &table)
{
    // max() over an empty table yields null, which counts as 0. The table name goes into the
    // statement as text, so pass fixed names only.
    const db::Value v = database.scalar(QStringLiteral("SELECT max(ExerciseID) FROM %1").arg(table));
    return v.isNull() ? 0 : qint32(v.toInt64());
}

// Picture or icon files of that number are still on disk: left by a deleted exercise, or
// saved for a new one that was then cancelled.
bool filesLeft(qint32 id)
{
    // For number 1005 this looks for 1005_1.JPG to 1005_3.JPG and then for the icon 1005.JPG; one
    // hit is enough.
    for (int n = 1; n <= 3; ++n)
        if (FileResolver::exists(gPicturePath, QStringLiteral("%1_%2.JPG").arg(id).arg(n)))
            return true;
    return FileResolver::exists(gIconPath, QStringLiteral("%1.JPG").arg(id));
}

// The columns the maintenance windows keep beside the exercise itself.
void writeSources(db::Recordset &rs, const LibraryExerciseRow &row)
{
    rs.setField(QStringLiteral("IconSrc"), int(row.IconSrc));
    for (int i = 0; i < 3; ++i)
        rs.setField(QStringLiteral("Picture%1Src").arg(i), row.PictureSrc[size_t(i)]);
}

} // namespace

QString ExerciseCodeText(qint32 exerciseId)
{
    // Pads to at least three digits and never cuts: 7 becomes 007, 1234 stays 1234.
    return QStringLiteral("%1").arg(exerciseId, 3, 10, QLatin1Char('0'));
}

std::optional<LibraryExerciseRow> LoadLibraryExercise(qint32 exerciseId)
{
    auto rs = libraryDb().OpenRecordset(QStringLiteral("SELECT * FROM ExerciseLibrary WHERE ExerciseID = ?1"),
                                        {exerciseId});
    // No value means the exercise doesn't exist; a closed library raises instead.
    if (rs->atEOF())
        return std::nullopt;
    LibraryExerciseRow row;
    row.exercise = ExerciseRows(*rs).read(*rs);
    for (int i = 0; i < 3; ++i)
        row.PictureSrc[size_t(i)] = NullToStr(rs->field(QStringLiteral("Picture%1Src").arg(i)));
    const db::Value iconSrc = rs->field(QStringLiteral("IconSrc"));
    // A row without a stored IconSrc reads as 3, and storing the row again writes that 3.
    row.IconSrc = iconSrc.isNull() ? 3 : qint16(iconSrc.toInt64());
    return row;
}

qint32 NextExerciseID()
{
    // When the main database is closed, the number rests on the library and the files alone.
    qint32 highest = maxId(libraryDb(), QStringLiteral("ExerciseLibrary"));
    // Stored programs and protocols keep copies of deleted exercises, whose numbers and
    // picture files must never go to a new one.
    if (gMainDb && gMainDb->isOpen()) {
        highest = qMax(highest, maxId(*gMainDb, QStringLiteral("Exercise")));
        highest = qMax(highest, maxId(*gMainDb, QStringLiteral("ProtocolExercise")));
    }
    // Never below kOwnExerciseBase, even in an empty library. With a highest number of 5020 above
    // that base the search starts at 5021, and a leftover 5021_2.JPG moves it on to 5022.
    qint32 id = qMax(kOwnExerciseBase, highest + 1);
    // Files another exercise left never go to the new one.
    while (filesLeft(id))
        ++id;
    return id;
}

void StoreLibraryExercise(const LibraryExerciseRow &row, bool isNew)
{
    // Called for its check alone: it raises when the library is closed. The store itself uses the
    // connection opened below.
    libraryDb();
    if (!gWorkspace)
        throw AppError(ErrorNumber::InvalidUse, QStringLiteral("The exercise library is closed."));
    const qint32 id = row.exercise.ExerciseID;
    // The connection of the moment: the databases may have been reopened since the load.
    std::shared_ptr<db::Database> connection = gWorkspace->OpenDatabase(gLibraryDbPath);
    // The presence check and the write share this transaction. Each throw below leaves before the
    // commit, so nothing is stored.
    db::Transaction tx(*connection);
    const bool present =
        connection->scalar(QStringLiteral("SELECT count(*) FROM ExerciseLibrary WHERE ExerciseID = ?1"), {id}).toInt64()
        > 0;
    if (isNew) {
        // Tests for "at or above", not for the exact number: if a stored program has received 5022
        // meanwhile, a new 5021 is refused too. The caller then needs a fresh number from
        // NextExerciseID.
        const bool usedElsewhere = gMainDb && gMainDb->isOpen()
                                   && (maxId(*gMainDb, QStringLiteral("Exercise")) >= id
                                       || maxId(*gMainDb, QStringLiteral("ProtocolExercise")) >= id);
        if (present || usedElsewhere)
            throw AppError(ErrorNumber::InvalidUse,
                           QStringLiteral(
                               "The exercise number %1 was given to another exercise meanwhile; nothing was stored.")
                               .arg(id));
    } else if (!present) {
        // The exercise was deleted between loading and storing; an edit must not bring it back as
        // a new row.
        throw AppError(ErrorNumber::RecordDeleted, QStringLiteral("Record is deleted."));
    }
    auto rs = connection->OpenDynaset(QStringLiteral("ExerciseLibrary"), QStringLiteral("ExerciseID = ?1"), {id});
    if (isNew)
        rs->AddNew();
    else
        rs->Edit();
    ExerciseRows(*rs).write(*rs, row.exercise);
    // Both writes go into the same pending row, so the exercise and its source columns are stored
    // by one Update.
    writeSources(*rs, row);
    rs->Update();
    rs->Close();
    tx.commit();
}

// A number that isn't in the table deletes nothing and raises no error. The picture and icon files
// stay on disk, which is why NextExerciseID looks for them.
void DeleteLibraryExercise(qint32 exerciseId)
{
    libraryDb().Execute(QStringLiteral("DELETE FROM ExerciseLibrary WHERE ExerciseID = ?1"), {exerciseId});
}

QStringList DistinctLibraryValues(const QString &column)
{
    // The comparison is case-sensitive: Desc passes, desc raises.
    if (!kTextColumns.contains(column))
        throw AppError(ErrorNumber::ItemNotFound, QStringLiteral("Item not found in this collection."));
    QStringList out;
    // The quotes are needed because Desc is also an SQL keyword. No order is asked for, so callers
    // can't rely on one.
    auto rs = libraryDb().OpenRecordset(QStringLiteral("SELECT DISTINCT \"%1\" FROM ExerciseLibrary").arg(column), {},
                                        db::RecordsetKind::ForwardOnly);
    for (; !rs->atEOF(); rs->MoveNext())
        out << NullToStr(rs->fieldAt(0));
    return out;
}

// A carriage return becomes a space and a line feed is dropped, so a CR LF pair leaves exactly one
// space between the lines. A line feed on its own leaves nothing: "a", LF, "b" gives "ab".
QString CleanText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\r'))
            out += QLatin1Char(' ');
        else if (c != QLatin1Char('\n'))
            out += c;
    }
    return out;
}

// Rewrites every row, changed or not, in one transaction. Running it again changes nothing more,
// as cleaned text holds neither character.
void CleanLibraryTexts()
{
    db::Database &database = libraryDb();
    auto rs = database.OpenRecordset(
        QStringLiteral("SELECT rowid, Instruct0, Instruct1, Instruct2 FROM ExerciseLibrary"));
    db::Transaction tx(database);
    // Column 0 is the rowid that finds the row again; 1 to 3 are the texts, so the order in the
    // SELECT must match these indexes.
    for (; !rs->atEOF(); rs->MoveNext())
        database.Execute(
            QStringLiteral(
                "UPDATE ExerciseLibrary SET Instruct0 = ?1, Instruct1 = ?2, Instruct2 = ?3 WHERE rowid = ?4"),
            {CleanText(NullToStr(rs->fieldAt(1))), CleanText(NullToStr(rs->fieldAt(2))),
             CleanText(NullToStr(rs->fieldAt(3))), rs->fieldAt(0)});
    tx.commit();
}

// Blank text and text that can't be converted both give no value, so callers can't tell them
// apart. A typed 0 is a real result.
std::optional<qint16> ParseCount(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    try {
        return NullToInt(db::Value(text));
    } catch (const AppError &) {
        // Only AppError counts as bad input; other exceptions pass through to the caller.
        return std::nullopt;
    }
}
