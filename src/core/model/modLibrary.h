#pragma once

// The exercise library as the maintenance windows change it: one row read and written
// whole, the next free number of the clinic's own exercises, deleting, and the cleaning
// of the instruction texts. Every store is one transaction.

#include "core/model/modGlobals.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Exercises below this number came with the library.
constexpr qint32 kFirstOwnExercise = 244;
// The clinic's own exercises are numbered from here up.
constexpr qint32 kOwnExerciseBase = 100000;

struct LibraryExerciseRow
{
    ExerciseRecord exercise;
    qint16 IconSrc = 3; // 0..2: the picture used as the icon; 3: none
    std::array<QString, 3> PictureSrc;
};

// The row with that number, nothing when there is none.
std::optional<LibraryExerciseRow> LoadLibraryExercise(qint32 exerciseId);
// One more than every number of the library and of the stored programs' and protocols'
// exercises, at least 100000, and passing over numbers whose picture or icon files are
// on disk: a number no exercise ever had.
qint32 NextExerciseID();
// Stores the row in one transaction on a connection of its own: a new row is refused when
// its number was taken meanwhile, an edited one when it vanished. Refused while the
// databases are closed.
void StoreLibraryExercise(const LibraryExerciseRow &row, bool isNew);
void DeleteLibraryExercise(qint32 exerciseId);

// The distinct values of a text column of the library, as stored (missing as empty).
QStringList DistinctLibraryValues(const QString &column);

// A carriage return becomes one blank, a line feed is dropped.
QString CleanText(const QString &text);
// Cleans the three instruction texts of every exercise, one transaction.
void CleanLibraryTexts();

// A count typed into a box, read as NullToInt reads it; nothing for an empty box or a
// value outside the 16-bit range.
std::optional<qint16> ParseCount(const QString &text);

// The exercise's number as the library list shows it: at least three digits.
QString ExerciseCodeText(qint32 exerciseId);
