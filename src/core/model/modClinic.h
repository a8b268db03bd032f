#pragma once

#include "core/db/Engine.h"

#include <QString>

// The clinic record in the single row of the Clinic table.
void LoadClinicInfo();
void SaveClinicInfo();

// The library cache: the whole library, or the rows passing the filter on gLibraryRs.
void LoadLibraryArray();
void ReloadLibraryArrayFiltered();
void FillLibraryArray(db::Recordset &rs);

// A stored card number for memory: unsealed, or empty when it cannot be unsealed (said
// once per run). keptSealed receives the stored value that must be kept in that case.
QString CardNumberFromStore(const QString &stored, QString *keptSealed);
// The clinic's stored card value that could not be unsealed (empty when it could).
QString ClinicCardKept();
// The card number for the store: sealed, or the kept stored value when the user typed
// nothing new.
QString CardNumberToStore(const QString &cardNumber, const QString &keptSealed);
