/*
 * Writes test rows straight into gMainDb with SQL and reads some of them back for checks. The main
 * database must therefore be open before a call. Patients come first, as their key goes into an
 * invoice, and the invoice key in turn ties exercise and item rows to it; addProgram does the
 * invoice part of that chain in one call.
 */
#include "support/StoreFixtures.h"

#include "core/model/modGlobals.h"

qint32 addPatient(const QString &fullName, const QString &id)
{
    gMainDb->Execute(QStringLiteral("INSERT INTO Patient (FullName, ID) VALUES (?1, ?2)"), {fullName, id});
    // Takes the highest key for that of the row just added, so keys must rise with each insert.
    return gMainDb->scalar(QStringLiteral("SELECT max(PatientID) FROM Patient")).toLong();
}

qint32 addInvoice(qint32 patientId, const QDateTime &date, const QString &provider)
{
    gMainDb->Execute(QStringLiteral("INSERT INTO Invoice (PatientID, \"Date\", Provider) VALUES (?1, ?2, ?3)"),
                     {patientId, date, provider});
    return gMainDb->scalar(QStringLiteral("SELECT max(InvoiceID) FROM Invoice")).toLong();
}

void addExerciseRow(qint32 invoiceId, int rank, qint32 exerciseId, const QString &abbrev)
{
    gMainDb->Execute(QStringLiteral("INSERT INTO Exercise (InvoiceID, RankOnTape, ExerciseID, AbbrevDesc, code, Reps,"
                                    " Hold, Sets, HasVideo) VALUES (?1, ?2, ?3, ?4, ?5, 10, 5, 2, 0)"),
                     {invoiceId, rank, exerciseId, abbrev, QString::number(exerciseId)});
}

void addItemRow(qint32 invoiceId)
{
    gMainDb->Execute(QStringLiteral(
                         "INSERT INTO Items (InvoiceID, PartNumber, Qty, RankOnOrder) VALUES (?1, 'VT-1', 1, 0)"),
                     {invoiceId});
}

qint32 addProgram(qint32 patientId, const QDateTime &date, int exercises)
{
    const qint32 key = addInvoice(patientId, date, QStringLiteral("Dr. Lane"));
    // Ranks start at 0 and exercise numbers at 1: with two exercises under key 7, the rows are
    // rank 0, exercise 1, "Ex 0 of 7" and rank 1, exercise 2, "Ex 1 of 7".
    for (int i = 0; i < exercises; ++i)
        addExerciseRow(key, i, i + 1, QStringLiteral("Ex %1 of %2").arg(i).arg(key));
    addItemRow(key);
    return key;
}

int count(const QString &table, const QString &where, const db::Params &params)
{
    // Table and condition become part of the SQL text; only params are bound.
    return gMainDb->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), params).toLong();
}

QList<qint32> storedProtocolExercises(qint32 protocolId)
{
    QList<qint32> ids;
    auto rs = gMainDb->OpenRecordset(
        QStringLiteral("SELECT ExerciseID, RankOnTape FROM ProtocolExercise WHERE ProtocolID = ?1 ORDER BY RankOnTape"),
        {protocolId});
    for (int rank = 0; !rs->atEOF(); rs->MoveNext(), ++rank) {
        // Ranks 0, 2 fail at the second row, as do 0, 0. A protocol without rows gives an empty
        // list, not {-1}.
        if (rs->field(QStringLiteral("RankOnTape")).toLong() != rank)
            return {-1};
        ids << rs->field(QStringLiteral("ExerciseID")).toLong();
    }
    return ids;
}
