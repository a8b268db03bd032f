#pragma once

// The state that more than one window uses: the records, the current program, the
// clinic record, the library cache, the line list, the database handles, the media
// folders, the option flags and the hand-over variables. It lives for the whole run and
// starts empty; windows and modules read and change it directly.

#include "core/States.h"
#include "core/db/Engine.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

using OptionalKey = std::optional<qint32>;
using db::Currency;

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

constexpr int kMaxExercises = 20;
constexpr int kMaxItems = 3;

struct ProgramRecord
{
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

// ---- The program and its counts
extern ProgramRecord gProgram;
extern qint16 gNumExercises;
extern qint16 gNumItems;
extern ClinicRecord gClinic;
extern OrderInfoRecord gOrderInfo;
extern ExerciseRecord gTmpExercise;

// ---- The library cache (entries 0 .. gNumLibrary - 1)
extern std::vector<ExerciseRecord> gLibrary;
extern qint16 gNumLibrary;

// ---- The line list
extern QStringList gLines;
extern qint16 gNumLines;

// ---- Databases
extern std::unique_ptr<db::Workspace> gWorkspace;
extern std::shared_ptr<db::Database> gMainDb;
extern std::shared_ptr<db::Database> gLibraryDb;
extern std::shared_ptr<db::Database> gPicklistDb;
extern QString gMainDbPath;
extern QString gLibraryDbPath;
extern QString gPicklistDbPath;
extern std::unique_ptr<db::Recordset> gLibraryRs;

// ---- Settings (media folders end in "/")
extern QString gIconPath;
extern QString gPicturePath;
extern QString gMoviePath;
extern QString gCdDrive; // mount point of the distribution medium
extern bool gPrintPatientCover;
extern bool gPrintCallLine;
extern bool gShowTips;
extern QString gProvider;
extern qint32 gSiteNumber;

// ---- Window states and hand-over variables
extern ToolbarState gToolbarState;
extern MenuState gMenuState;
extern SelectionMode gSelectionMode;
extern ParamsSource gParamsSource;
extern qint16 gParamsIndex;
extern qint32 gDragMode;
extern bool gSkipPrintDialog;
extern std::optional<QString> gEditExerciseID;
extern qint32 gEditPictureNum; // 1..3: the picture last sent to the image editor

// ---- Print state
extern DocumentKind gDocumentKind;
extern float gZoom;
extern qint16 gInch;
extern qint16 gMargin;
extern float gBaseFontSize;
extern float gPageWidthInches;
extern float gPageHeightInches;
extern bool gPreviewMode;

// Puts every global back to its empty start state (tests; the program itself starts so).
void ResetGlobals();
