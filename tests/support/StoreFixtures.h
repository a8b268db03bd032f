#pragma once

// Rows of the main database written directly, for tests of the program store and the
// windows over it.

#include "core/db/Engine.h"

#include <QDateTime>
#include <QString>

qint32 addPatient(const QString &fullName, const QString &id = QString());
qint32 addInvoice(qint32 patientId, const QDateTime &date, const QString &provider = QString());
void addExerciseRow(qint32 invoiceId, int rank, qint32 exerciseId, const QString &abbrev);
void addItemRow(qint32 invoiceId);
// A stored program with that many exercises ("Ex <rank> of <key>") and one order line.
qint32 addProgram(qint32 patientId, const QDateTime &date, int exercises);
// The exercises of a stored protocol in their order; {-1} when its ranks do not run
// 0, 1, 2 without gaps.
QList<qint32> storedProtocolExercises(qint32 protocolId);
int count(const QString &table, const QString &where = QStringLiteral("1"), const db::Params &params = {});
