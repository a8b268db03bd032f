/*
 * Defines plain value types that are copied whole between windows, stores and globals, with no
 * pointers to manage. A program embeds its exercises and order items as fixed arrays, so it holds
 * no count of used entries; these are kept beside it in gNumExercises and gNumItems.
 */
#pragma once

// The records that the windows, the stores and the printed documents share: an
// exercise, an order line, a program, the clinic and the order information.

#include "core/db/Value.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

using OptionalKey = std::optional<qint32>;
using db::Currency;

// Copied by value into slots, the library cache and protocol lists, so a change to one copy never
// shows in another.
struct ExerciseRecord
{
    qint32 ExerciseID = 0;
    QString code;
    QString Desc;
    QString AbbrevDesc;
    qint16 Reps = 0;
    qint16 Hold = 0;
    qint16 Sets = 0;
    QString Joint;
    QString Motion;
    QString Type;
    QString Movie;
    QString Icon;
    std::array<QString, 3> Picture;
    std::array<QString, 3> Instruct;
    bool HasVideo = false;
    qint16 VideoReps = 0;
    qint16 VideoHold = 0;
    qint16 VideoSets = 0;

    // Compares every member, texts and video values included; a newly added field joins the
    // comparison by itself.
    bool operator==(const ExerciseRecord &) const = default;
};

struct OrderItem
{
    QString PartNumber;
    QString Description;
    qint16 Qty = 0;
    Currency Price;

    bool operator==(const OrderItem &) const = default;
};

// Sizes the slot array and also limits what a protocol may store or load, so the two always fit
// each other.
constexpr int kMaxExercises = 20;
constexpr int kMaxItems = 3;

struct ProgramRecord
{
    // No value is distinct from key 0.
    OptionalKey InvoiceID;
    bool NewProgram = false;
    bool Modified = false;
    OptionalKey PatientID;
    QString PatientName;
    QDateTime Date;
    QString Provider;
    QString Usage;
    QString BillAddr;
    QString PayMethod;
    QString CardNum;
    QDateTime CardDate;
    QString NameOnCard;
    qint16 Tax = 0;
    QString ShipAddr;
    QString ShipPhone;
    QString ShipMethod;
    std::array<ExerciseRecord, kMaxExercises> Exercises;
    std::array<OrderItem, kMaxItems> Items;

    // Compares all 20 slots and 3 items, also those beyond the counts, so two programs with the
    // same visible exercises can differ through leftovers in unused slots.
    bool operator==(const ProgramRecord &) const = default;
};

struct ClinicRecord
{
    QString Name;
    QString Phone;
    QString ShipAddr;
    QString ShipMethod;
    QString BillAddr;
    QString PayMethod;
    QString CardNum;
    QDateTime CardDate;
    QString NameOnCard;

    bool operator==(const ClinicRecord &) const = default;
};

struct OrderInfoRecord
{
    QString OrderPhone;
    QString OrderFax;
    QString CoverText;
};
