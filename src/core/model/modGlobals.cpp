/*
 * Defines the shared state and the one function that empties it. Each variable starts with the
 * same value that ResetGlobals gives it, so a new global needs both its initial value here and a
 * line there. Nothing here guards access or announces a change; code that alters a list must also
 * update its separate count.
 */
#include "core/model/modGlobals.h"
#include "core/db/Engine.h"

ProgramRecord gProgram;
qint16 gNumExercises = 0;
qint16 gNumItems = 0;
ClinicRecord gClinic;
OrderInfoRecord gOrderInfo;
ExerciseRecord gTmpExercise;

std::vector<ExerciseRecord> gLibrary;
qint16 gNumLibrary = 0;

QStringList gLines;
qint16 gNumLines = 0;

// At exit these are destroyed in reverse order of definition: the library recordset first, then
// the databases, the workspace last. Keep that order when adding a handle.
std::unique_ptr<db::Workspace> gWorkspace;
std::shared_ptr<db::Database> gMainDb;
std::shared_ptr<db::Database> gLibraryDb;
std::shared_ptr<db::Database> gPicklistDb;
QString gMainDbPath;
QString gLibraryDbPath;
QString gPicklistDbPath;
std::unique_ptr<db::Recordset> gLibraryRs;

QString gIconPath;
QString gPicturePath;
QString gMoviePath;
QString gCdDrive;
bool gPrintPatientCover = false;
bool gPrintCallLine = false;
bool gShowTips = false;
QString gProvider;
qint32 gSiteNumber = 0;

ToolbarState gToolbarState = ToolbarState::HelpOnly;
MenuState gMenuState = MenuState::CommandsLocked;
SelectionMode gSelectionMode = SelectionMode::Nothing;
ParamsSource gParamsSource = ParamsSource::ProgramSlot;
qint16 gParamsIndex = 0;
qint32 gDragMode = 0;
bool gSkipPrintDialog = false;
// No value means that no exercise is chosen, which differs from an empty text.
std::optional<QString> gEditExerciseID;
qint32 gEditPictureNum = 0;

DocumentKind gDocumentKind = DocumentKind::VideoOrderForm;
float gZoom = 0.0f;
qint16 gInch = 0;
qint16 gMargin = 0;
float gBaseFontSize = 0.0f;
float gPageWidthInches = 0.0f;
float gPageHeightInches = 0.0f;
bool gPreviewMode = false;

void ResetGlobals()
{
    gProgram = ProgramRecord();
    gNumExercises = 0;
    gNumItems = 0;
    gClinic = ClinicRecord();
    gOrderInfo = OrderInfoRecord();
    gTmpExercise = ExerciseRecord();
    gLibrary.clear();
    gNumLibrary = 0;
    gLines.clear();
    gNumLines = 0;
    // The recordset goes before the databases, and these before the workspace is closed. The
    // database handles are shared, so a copy held elsewhere keeps its database object alive past
    // this point.
    gLibraryRs.reset();
    gMainDb.reset();
    gLibraryDb.reset();
    gPicklistDb.reset();
    // A run that never opened a workspace has none to close.
    if (gWorkspace)
        gWorkspace->Close();
    gWorkspace.reset();
    gMainDbPath.clear();
    gLibraryDbPath.clear();
    gPicklistDbPath.clear();
    gIconPath.clear();
    gPicturePath.clear();
    gMoviePath.clear();
    gCdDrive.clear();
    gPrintPatientCover = gPrintCallLine = gShowTips = false;
    gProvider.clear();
    gSiteNumber = 0;
    gToolbarState = ToolbarState::HelpOnly;
    gMenuState = MenuState::CommandsLocked;
    gSelectionMode = SelectionMode::Nothing;
    gParamsSource = ParamsSource::ProgramSlot;
    gDragMode = 0;
    gParamsIndex = 0;
    gSkipPrintDialog = false;
    gEditExerciseID.reset();
    gEditPictureNum = 0;
    gDocumentKind = DocumentKind::VideoOrderForm;
    gZoom = 0.0f;
    gInch = gMargin = 0;
    gBaseFontSize = gPageWidthInches = gPageHeightInches = 0.0f;
    gPreviewMode = false;
}
