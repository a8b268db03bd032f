#pragma once

// Small shared functions: database values that may be missing, media file names, the
// caption and summary of a program slot, the comma-list splitter, window placement.

#include "core/db/Value.h"

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

QString NullToStr(const db::Value &value);
qint16 NullToInt(const db::Value &value);
QDateTime NullToDate(const db::Value &value);
// The date a text holds: the stored form, ISO, the locale's short date as shown or typed
// (a two-digit year read in the window 1950 to 2049) or the month-first 12/31/2028,
// each maybe followed by a time of day. Nothing when the text holds no date.
std::optional<QDateTime> ReadDateText(const QString &text);
// A card's expiry date as typed: as ReadDateText, or month and year ("12/28",
// "12/2028": the last day of that month); an empty text is no date (DefaultDate()).
// Nothing when the text holds no date.
std::optional<QDateTime> ReadCardExpiry(const QString &text);
qint16 MinInt(qint16 a, qint16 b);
qint16 MaxInt(qint16 a, qint16 b);

// The date in the system's general date format: the short date, followed by the time
// when it is not midnight.
QString GeneralDate(const QDateTime &dt);
// 1 January 1990 at midnight: what a missing date reads as. Dates in memory are wall-clock
// values (tagged UTC, as the engine reads them), so no zone ever shifts them.
QDateTime DefaultDate();

QString PictureFileName(qint32 exerciseId, qint32 n);
QString IconFileName(qint32 exerciseId);

QString ExerciseTileCaption(int i);
QString ExerciseSummaryText(int i);

// The trimmed, non-empty pieces of a comma list; touches no global.
QStringList SplitCommaList(const QString &text);
// Fills gLines and gNumLines with SplitCommaList's pieces.
void ParseCommaList(const QString &text);

// The current local date and time to the second, as dates are stored (wall-clock, tagged
// UTC): every stored date takes "now" from here, so a program reads back equal to what
// was kept in memory.
QDateTime NowToTheSecond();

// Prints "Patient Instructions.Doc" through the shell's office suite when one is installed.
// Every failure is ignored.
void PrintPatientInstructions();

// Where a window goes: a child of the main window is centred in the main window's width
// at top 0; anything else is centred on the screen. All values in twips.
QPoint CenteredPosition(bool isMdiChild, const QSize &window, const QSize &container);

// The text cut before its fifth line break, or nothing when it has at most five lines.
std::optional<QString> LimitLines(const QString &text);

// Whether a date stands for no date: empty, or 1 January 1990 as a missing date reads.
bool IsNoDate(const QDateTime &dt);
// A date as the windows' date boxes show it: empty for no date, else the general date.
QString DateBoxText(const QDateTime &dt);
