#pragma once

// The state that more than one window uses: the records, the current program, the
// clinic record, the library cache, the line list, the database handles, the media
// folders, the option flags and the hand-over variables. It lives for the whole run and
// starts empty; windows and modules read and change it directly.

#include "core/db/Engine.h"
#include "core/model/Records.h"
#include "core/model/States.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace db {
class Database;
class Recordset;
class Workspace;
} // namespace db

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
