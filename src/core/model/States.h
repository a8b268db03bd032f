#pragma once

// The states and kinds that the windows hand to each other, by what each value means. The
// values are the stored codes: a state outside the named ones is passed on as it stands
// (the toolbar then enables nothing, the menus stay as they are, a kind prints nothing).

#include <cstdint>

// The toolbar buttons that are enabled.
enum class ToolbarState : std::int32_t {
    HelpOnly = 0,          // start-up, or a window is open that must not be interrupted
    NoPatient = 1,         // "Patient", "Programs" and "Help"
    PatientCurrent = 2,    // all seven buttons
    ExerciseSelection = 3, // "Preview", "Print" and "Help", while the selection window is open
    NoButtons = 4,         // none, while the order items window is open
};

// The menus that are enabled.
enum class MenuState : std::int32_t {
    CommandsLocked = 0,      // no command menu
    PrintAndPreviewOnly = 1, // while the exercise-selection window is open
    AllEnabled = 2,
};

// What the exercise-selection window edits.
enum class SelectionMode : std::int32_t {
    Nothing = 0,
    PatientProgram = 1,
    NewProtocol = 2,
    ExistingProtocol = 3,
};

// Where the exercise parameters dialog takes its exercise from (with gParamsIndex).
enum class ParamsSource : std::int32_t {
    ProgramSlot = 0,     // edits the program's slot
    LibraryExercise = 1, // appends the library exercise to the program
};

// The document to print or preview.
enum class DocumentKind : std::int32_t {
    VideoOrderForm = 0,
    Sheets2PerPage = 1,
    Sheets4PerPage = 2,
    CoverSheet = 3,
    PatientRecord = 4,
};

// The way the page is turned.
enum class Orientation : std::int16_t {
    Portrait = 1,
    Landscape = 2,
};

// The selection window composes a protocol, not the patient's program.
constexpr bool isProtocolMode(SelectionMode mode)
{
    return mode == SelectionMode::NewProtocol || mode == SelectionMode::ExistingProtocol;
}

// The exercise sheets, the only documents a cover sheet goes before.
constexpr bool isExerciseSheets(DocumentKind kind)
{
    return kind == DocumentKind::Sheets2PerPage || kind == DocumentKind::Sheets4PerPage;
}

// Two sheets a page lie on a landscape page; every other document stands upright.
constexpr Orientation pageOrientation(DocumentKind kind)
{
    return kind == DocumentKind::Sheets2PerPage ? Orientation::Landscape : Orientation::Portrait;
}
