/*
 * Lists the rows of the ExerciseLibrary table and starts adding, editing, deleting and text
 * cleaning from that list. The code of the chosen row reaches the exercise editor through the
 * global gEditExerciseID, and the libraryEditEnded signal brings the end of an edit back, which
 * refills the list. Opening the window locks the main window's toolbar and menu, and queryUnload
 * releases them. Exit first closes and reopens the databases; if that fails, m_databasesClosed
 * tells queryUnload to leave the main window as it is.
 */
#include "library/frmLibrary.h"

#include "core/AppError.h"
#include "core/ErrorGuard.h"
#include "core/modHelpers.h"
#include "core/model/Changes.h"
#include "core/model/modGlobals.h"
#include "core/model/modLibrary.h"
#include "core/model/modProgram.h"
#include "core/schema/modDatabases.h"
#include "core/services/Dialogs.h"
#include "core/services/ImageEditor.h"
#include "core/services/MainWindowServices.h"
#include "core/services/Shell.h"
#include "gui/RecordList.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"
#include "gui/WindowRegistry.h"
#include "library/frmEditExercise.h"
#include "programs/frmExerciseSelection.h"

#include <QCoreApplication>
#include <QStyle>
#include <QToolButton>

namespace {

// Left edge and width are fixed, so the buttons form one column and callers give only top and
// height. SP_CustomBase as the default stands for "no icon": such a button keeps Qt's normal
// style, while one with an icon gets its text underneath.
QToolButton *makeButton(QWidget *parent, const char *name, const QString &text, int top, int height,
                        QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setGeometry(Twips::rect(8280, top, 855, height));
    if (icon != QStyle::SP_CustomBase) {
        b->setIcon(parent->style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    return b;
}

} // namespace

frmLibrary::frmLibrary(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmLibrary"));
    setCaption(QStringLiteral("Exercise Library"));
    setClientSizeTwips(9225, 5100);

    ListView1 = new RecordList({{QStringLiteral("Code"), QStringLiteral("Code"), 1764},
                                {QStringLiteral("Desc"), QStringLiteral("Desc"), 6174},
                                {QStringLiteral("Joint"), QStringLiteral("Joint"), 2822},
                                {QStringLiteral("Motion"), QStringLiteral("Motion"), 2999},
                                {QStringLiteral("Type"), QStringLiteral("Type"), 2469}},
                               this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(Twips::rect(120, 120, 8055, 4935));
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    // A double-click takes the same way as the Edit button, with the same checks, so it does
    // nothing while an editor is open.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this,
            [this] { guarded(QStringLiteral("ListView1_DblClick"), [this] { cmdEdit_Click(); }); });

    cmdExit = makeButton(this, "cmdExit", QStringLiteral("Exit"), 120, 855, QStyle::SP_DialogCloseButton);
    cmdAdd = makeButton(this, "cmdAdd", QStringLiteral("Add"), 1200, 855, QStyle::SP_FileIcon);
    cmdEdit = makeButton(this, "cmdEdit", QStringLiteral("Edit"), 2160, 855, QStyle::SP_FileDialogDetailedView);
    cmdDelete = makeButton(this, "cmdDelete", QStringLiteral("Delete"), 3120, 855, QStyle::SP_TrashIcon);
    cmdCleanText = makeButton(this, "cmdCleanText", QStringLiteral("Clean Text"), 4080, 495);
    connect(cmdExit, &QToolButton::clicked, this,
            [this] { guarded(QStringLiteral("cmdExit_Click"), [this] { cmdExit_Click(); }); });
    connect(cmdAdd, &QToolButton::clicked, this,
            [this] { guarded(QStringLiteral("cmdAdd_Click"), [this] { cmdAdd_Click(); }); });
    connect(cmdEdit, &QToolButton::clicked, this,
            [this] { guarded(QStringLiteral("cmdEdit_Click"), [this] { cmdEdit_Click(); }); });
    connect(cmdDelete, &QToolButton::clicked, this,
            [this] { guarded(QStringLiteral("cmdDelete_Click"), [this] { cmdDelete_Click(); }); });
    connect(cmdCleanText, &QToolButton::clicked, this,
            [this] { guarded(QStringLiteral("cmdCleanText_Click"), [this] { cmdCleanText_Click(); }); });
    // Only a library window that is still open is refreshed; a closed one stays closed.
    connect(&changes(), &Changes::libraryEditEnded, this, [this] {
        if (WindowRegistry::find<frmLibrary>() == this)
            guarded(QStringLiteral("cmdFillListBox_Click"), [this] { cmdFillListBox_Click(); });
    });

    // The lock comes before the first fill, so a fill that throws has to be followed by the
    // unlocking in the catch block.
    mainWindow().UpdateToolbar(ToolbarState::HelpOnly);
    mainWindow().UpdateMenu(MenuState::CommandsLocked);
    CenterForm(this);
    // An exception that leaves the constructor means the window never comes to exist, so
    // queryUnload cannot release the commands later. They are released here and the error is
    // passed on.
    try {
        cmdFillListBox_Click();
    } catch (...) {
        // A window that cannot load leaves the commands as they were.
        mainWindow().UpdateToolbar(ToolbarState::NoPatient);
        mainWindow().UpdateMenu(MenuState::AllEnabled);
        throw;
    }
    mainWindow().SetStatusBar(QStringLiteral("Starting Image Editor"));
    // An empty path means that no image editor was found. That is only reported; the library
    // window opens all the same.
    const QString editor = imageEditor().program();
    if (editor.isEmpty())
        MsgBox(QStringLiteral("Can't find CRN Image Editor"), MsgButtons::OK, MsgIcon::Exclamation,
               QStringLiteral("Image Editor Not Found"));
    else
        shell().startProgram(editor);
    mainWindow().SetStatusBarReady();
    updateButtons();
}

void frmLibrary::cmdFillListBox_Click()
{
    mainWindow().SetStatusBar(QStringLiteral("Loading Exercise Library"));
    // Emptied before the database is checked: if the fill then throws, no rows of an earlier fill
    // remain that could be edited or deleted.
    ListView1->clear();
    updateButtons();
    if (!gLibraryDb || !gLibraryDb->isOpen())
        throw AppError(ErrorNumber::InvalidUse, QStringLiteral("The exercise library is closed."));
    // "Desc" is quoted because DESC is an SQL keyword. The query has no ORDER BY, so it promises
    // no order of the rows. One pass is enough, hence the forward-only recordset.
    auto rs = gLibraryDb->OpenRecordset(
        QStringLiteral("SELECT ExerciseID, Code, Joint, Motion, Type, \"Desc\" FROM ExerciseLibrary"), {},
        db::RecordsetKind::ForwardOnly);
    for (; !rs->atEOF(); rs->MoveNext()) {
        const qint32 id = qint32(rs->field(QStringLiteral("ExerciseID")).toInt64());
        // The cells follow the column order of the constructor (Code, Desc, Joint, Motion, Type),
        // not the order of the SELECT. The first cell must stay a text that toInt can turn back
        // into the id: cmdDelete_Click does so, and cmdEdit_Click hands the same text to the
        // editor.
        ListView1->addRow(id, {ExerciseCodeText(id), NullToStr(rs->field(QStringLiteral("Desc"))),
                               NullToStr(rs->field(QStringLiteral("Joint"))),
                               NullToStr(rs->field(QStringLiteral("Motion"))),
                               NullToStr(rs->field(QStringLiteral("Type")))});
    }
    ListView1->endFill();
    mainWindow().SetStatusBarReady();
    updateButtons();
}

// Works out all three states afresh from the registry and the selection, so it may be called at
// any time and any number of times. Fills, selection changes and the opening and closing of the
// editor call it.
void frmLibrary::updateButtons()
{
    // One editor at a time, and no deleting under it; Edit and Delete need a chosen row.
    const bool editorOpen = WindowRegistry::find<frmEditExercise>() != nullptr;
    const bool chosen = ListView1->selectedRow() != nullptr;
    cmdAdd->setEnabled(!editorOpen);
    cmdEdit->setEnabled(!editorOpen && chosen);
    cmdDelete->setEnabled(!editorOpen && chosen);
}

// gEditExerciseID must be set or reset before this call, as cmdAdd_Click and cmdEdit_Click do.
void frmLibrary::showEditor()
{
    frmEditExercise *editor = WindowRegistry::show<frmEditExercise>();
    // Both the unloading and the destruction of the editor are followed, and a second call changes
    // nothing. With this window as the context object, Qt drops the connections if the library
    // window is destroyed first.
    connect(editor, &Form::unloaded, this, [this] { updateButtons(); });
    connect(editor, &QObject::destroyed, this, [this] { updateButtons(); });
    updateButtons();
}

void frmLibrary::cmdAdd_Click()
{
    if (WindowRegistry::find<frmEditExercise>())
        return;
    // No value stands for a new exercise. Without the reset, the code from an earlier edit would
    // still be there.
    gEditExerciseID.reset();
    showEditor();
}

void frmLibrary::cmdEdit_Click()
{
    QTreeWidgetItem *row = ListView1->selectedRow();
    if (!row || WindowRegistry::find<frmEditExercise>())
        return;
    gEditExerciseID = row->text(0);
    showEditor();
}

void frmLibrary::cmdDelete_Click()
{
    QTreeWidgetItem *row = ListView1->selectedRow();
    if (!row || WindowRegistry::find<frmEditExercise>())
        return;
    const qint32 id = row->text(0).toInt();
    // Ids from kFirstOwnExercise upwards are the clinic's own; lower ones are refused before the
    // question is even asked.
    if (id < kFirstOwnExercise) {
        MsgBox(QStringLiteral("Can't delete original exercises"), MsgButtons::OK, MsgIcon::Information,
               QStringLiteral("Error: Deleting original exercise"));
        return;
    }
    if (MsgBox(QStringLiteral("Are you sure?"), MsgButtons::OKCancel, MsgIcon::Exclamation,
               QStringLiteral("Delete: ") + row->text(1), 0)
        != MsgResult::OK)
        return;
    DeleteLibraryExercise(id);
    // The list is read again from the database instead of just losing the one row, so the
    // selection is gone afterwards.
    cmdFillListBox_Click();
}

void frmLibrary::cmdCleanText_Click()
{
    CleanLibraryTexts();
}

void frmLibrary::cmdExit_Click()
{
    CloseDatabases();
    if (!ReopenDatabases()) {
        // The databases stay closed: the window goes and only "E&xit" is left.
        m_databasesClosed = true;
        // queryUnload reads m_databasesClosed, so the flag has to be set before the unloading
        // starts.
        unloadForm();
        return;
    }
    // The selection window is loaded again, hidden: library cache, tiles and lists.
    if (frmExerciseSelection *old = WindowRegistry::find<frmExerciseSelection>()) {
        // The old window leaves the registry first, so that the show below cannot find it and
        // makes a new one that loads its data again.
        WindowRegistry::forget(old);
        old->unloadForm();
    }
    WindowRegistry::show<frmExerciseSelection>()->hideForm();
    QCoreApplication::processEvents();
    unloadForm();
}

// Both paths return true, so unloading is never refused here. Only a failed reopen in
// cmdExit_Click sets the flag; otherwise the commands locked by the constructor are released.
bool frmLibrary::queryUnload()
{
    // After a failed reopen the patient is already cleared and only "E&xit" stays.
    if (m_databasesClosed) {
        QCoreApplication::processEvents();
        return true;
    }
    mainWindow().UpdateToolbar(ToolbarState::NoPatient);
    mainWindow().UpdateMenu(MenuState::AllEnabled);
    QCoreApplication::processEvents();
    // No patient is current afterwards: name, exercises and changes go too.
    ClearCurrentPatient();
    return true;
}
