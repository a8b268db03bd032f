#pragma once

// Small shared functions: database values that may be missing, media file names, the
// caption and summary of a program slot, the comma-list splitter, window placement.

#include "core/db/Value.h"

#include <QDateTime>
#include <QRect>
#include <QString>

#include <optional>

QString NullToStr(const db::Value &value);
qint16 NullToInt(const db::Value &value);
QDateTime NullToDate(const db::Value &value);
qint16 MinInt(qint16 a, qint16 b);
qint16 MaxInt(qint16 a, qint16 b);

// The date in the system's general date format: the short date, followed by the time
// when it is not midnight.
QString GeneralDate(const QDateTime &dt);
// 1 January 1990 at midnight: what a missing date reads as.
QDateTime DefaultDate();

QString PictureFileName(qint32 exerciseId, qint32 n);
QString IconFileName(qint32 exerciseId);

QString ExerciseTileCaption(int i);
QString ExerciseSummaryText(int i);

// Fills gLines and gNumLines with the trimmed, non-empty pieces of a comma list.
void ParseCommaList(const QString &text);

// Prints "Patient Instructions.Doc" through the shell's office suite when one is
// installed. Every failure is ignored.
void PrintPatientInstructions();

// Where a window goes: a child of the main window is centred in the main window's width
// at top 0; anything else is centred on the screen. All values in twips.
QPoint CenteredPosition(bool isMdiChild, const QSize &window, const QSize &container);

// The text cut before its fifth line break, or nothing when it has at most five lines.
std::optional<QString> LimitLines(const QString &text);
