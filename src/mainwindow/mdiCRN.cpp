/*
 * Builds the main window and carries the program from start to end. startUp loads settings and
 * databases, opens the first windows and ends with the menus enabled; closeEvent leads to
 * shutDown, which saves and closes everything once. In between, menu items and toolbar buttons go
 * through command(), which admits one at a time and reports errors, except for the exit item,
 * which goes straight to close(). UpdateMenu and UpdateToolbar switch what is enabled from the
 * state tables below, finding actions by name. Printing and preview pass the wanted document
 * through the global gDocumentKind.
 */
#include "mainwindow/mdiCRN.h"

#include "core/AppInfo.h"
#include "core/BusyGuard.h"
#include "core/ErrorGuard.h"
#include "core/files/FileResolver.h"
#include "core/files/ProgramFolder.h"
#include "core/modHelpers.h"
#include "core/modSettings.h"
#include "core/model/ProtocolWork.h"
#include "core/model/modGlobals.h"
#include "core/model/modProgram.h"
#include "core/printing/Documents.h"
#include "core/schema/Schema.h"
#include "core/schema/modDatabases.h"
#include "core/services/Dialogs.h"
#include "core/services/PrintService.h"
#include "core/services/Shell.h"
#include "gui/Twips.h"
#include "gui/WindowRegistry.h"
#include "library/frmCheckMedia.h"
#include "library/frmLibrary.h"
#include "library/frmMedia.h"
#include "library/frmPicklistEditor.h"
#include "maintenance/DatabaseTasks.h"
#include "maintenance/frmBackup.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmPreferences.h"
#include "mainwindow/frmSplash.h"
#include "mainwindow/frmTip.h"
#include "orders/frmClinic.h"
#include "orders/frmItems.h"
#include "programs/frmExerciseSelection.h"
#include "programs/frmListPrograms.h"
#include "programs/frmSelectPatient.h"
#include "protocols/frmProtocolEditor.h"
#include "protocols/frmSelectProtocol.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

namespace {

constexpr int kCloseAction = 1;

// The toolbar's buttons by key, left to right, with a separator before the keys marked.
struct ButtonDef
{
    // The key is at once the caption, the object name, the index into m_buttons and the word
    // toolbarClick compares, so a change here must be made in kToolbarStates and toolbarClick too.
    const char *key;
    const char *tooltip;
    bool separatorBefore;
};
// A button added here also needs its key in kToolbarStates, or the first UpdateToolbar disables it
// for good, and a branch in toolbarClick, or a click does nothing.
constexpr ButtonDef kButtons[] = {
    {"Patient", "Select patient", false},
    {"Exercises", "Select exercises", false},
    {"Video", "Order video tape", false},
    {"Preview", "Preview exercise sheets", true},
    {"Print", "Print exercise eheets", false},
    {"Programs", "Recall stored programs", true},
    {"Help", "Help", true},
};

// The enabled buttons of each toolbar state; any other state enables none.
const QMap<ToolbarState, QStringList> kToolbarStates{
    {ToolbarState::HelpOnly, {QStringLiteral("Help")}},
    {ToolbarState::NoPatient, {QStringLiteral("Patient"), QStringLiteral("Programs"), QStringLiteral("Help")}},
    {ToolbarState::PatientCurrent,
     {QStringLiteral("Patient"), QStringLiteral("Exercises"), QStringLiteral("Video"), QStringLiteral("Preview"),
      QStringLiteral("Print"), QStringLiteral("Programs"), QStringLiteral("Help")}},
    {ToolbarState::ExerciseSelection, {QStringLiteral("Preview"), QStringLiteral("Print"), QStringLiteral("Help")}},
};

// The menus that the menu states switch, and which of them each state enables; any other
// state changes nothing. "E&xit" and "&Help" are never switched.
const QStringList kStateMenus{QStringLiteral("mnuPrint"),        QStringLiteral("mnuPreview"),
                              QStringLiteral("mnuClinic"),       QStringLiteral("mnuSetMedia"),
                              QStringLiteral("mnuCopyPictures"), QStringLiteral("mnuPreferences"),
                              QStringLiteral("mnuDatabase"),     QStringLiteral("mnuTools")};
// An empty list differs from a missing entry: CommandsLocked is found and disables all of
// kStateMenus. This map copies kStateMenus, so it must stay below it; within one file such objects
// are initialised in order.
const QMap<MenuState, QStringList> kMenuStates{
    {MenuState::CommandsLocked, {}},
    {MenuState::PrintAndPreviewOnly, {QStringLiteral("mnuPrint"), QStringLiteral("mnuPreview")}},
    {MenuState::AllEnabled, kStateMenus},
};

} // namespace

// The window registers itself as the main window and as MainWindowServices last, when the menus,
// buttons and status panels that those services touch exist.
mdiCRN::mdiCRN(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mdiCRN"));
    setWindowTitle(AppInfo::appTitle());
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdiArea);
    createMenus();
    createToolbar();
    createStatusBar();
    // The designed size is meant for the child area alone, so the heights of the three bars are
    // added. Size hints are used because no layout has run yet.
    resize(
        designedClientSize()
        + QSize(0, menuBar()->sizeHint().height() + Toolbar1->sizeHint().height() + StatusBar1->sizeHint().height()));
    WindowRegistry::setMainWindow(this, m_mdiArea);
    m_installed.install<MainWindowServices>(*this);
}

mdiCRN::~mdiCRN()
{
    // The registry holds plain pointers to this window and its area, so they are cleared before
    // the members and child widgets go.
    WindowRegistry::setMainWindow(nullptr, nullptr);
}

QSize mdiCRN::designedClientSize()
{
    return Twips::size(9480, 6390);
}

// Enlarges the window, never shrinks it, by what the child lacks in each direction. With a
// viewport of 630 by 420 and a child of 700 by 400, the window grows by 70 in width and 0 in
// height.
void mdiCRN::growToHold(const QSize &childFrame)
{
    // The child must fit the area's viewport; the layout settles after each resize.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Forces any pending layout now; otherwise the viewport would still report its size from
        // before the last resize.
        if (QLayout *l = layout())
            l->activate();
        const QSize area = m_mdiArea->viewport()->size();
        const QSize extra(qMax(0, childFrame.width() - area.width()), qMax(0, childFrame.height() - area.height()));
        // isNull() is true only when both differences are 0. If the size never gets there, for
        // instance because the screen is too small, the loop gives up after three rounds.
        if (extra.isNull())
            return;
        resize(size() + extra);
    }
}

// ---------------------------------------------------------------- frame

QMenu *mdiCRN::addSubmenu(QMenu *parent, const QString &name, const QString &caption)
{
    // Without a parent the menu goes on the menu bar.
    QMenu *menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    // The menu's own action is stored, so UpdateMenu can disable a whole submenu by name just like
    // a single item.
    m_menuItems.insert(name, menu->menuAction());
    return menu;
}

// Creates an item and files it under its name, which is also what command() uses to label an
// error. Direct skips the checks of command(), so the handler runs even while long work is under
// way and has to cope with that itself.
QAction *mdiCRN::addItem(QMenu *menu, const QString &name, const QString &caption, void (mdiCRN::*handler)(),
                         Dispatch dispatch)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    m_menuItems.insert(name, a);
    if (dispatch == Dispatch::Direct)
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    else
        connect(a, &QAction::triggered, this,
                [this, name, handler] { command(name, [this, handler] { (this->*handler)(); }); });
    return a;
}

// The names given here are lookup keys. Each one in kStateMenus must be created here before the
// first UpdateMenu, which uses the action it finds without testing it.
void mdiCRN::createMenus()
{
    QMenu *file = addSubmenu(nullptr, QStringLiteral("mnuFile"), QStringLiteral("&File"));
    QMenu *print = addSubmenu(file, QStringLiteral("mnuPrint"), QStringLiteral("Print"));
    addItem(print, QStringLiteral("mnuPrintEx4"), QStringLiteral("Exercises &4/page"), &mdiCRN::mnuPrintEx4_Click);
    addItem(print, QStringLiteral("mnuPrintEx2"), QStringLiteral("Exercises &2/page"), &mdiCRN::mnuPrintEx2_Click);
    addItem(print, QStringLiteral("mnuPrintPatientRecord"), QStringLiteral("Patient &Record"),
            &mdiCRN::mnuPrintPatientRecord_Click);
    addItem(print, QStringLiteral("mnuPrintVideo"), QStringLiteral("&Video Order"), &mdiCRN::mnuPrintVideo_Click);
    addItem(print, QStringLiteral("mnuPrintCover"), QStringLiteral("&Cover Page"), &mdiCRN::mnuPrintCover_Click);
    QMenu *preview = addSubmenu(file, QStringLiteral("mnuPreview"), QStringLiteral("Preview"));
    addItem(preview, QStringLiteral("mnuPreviewEx4"), QStringLiteral("Exercises &4/page"),
            &mdiCRN::mnuPreviewEx4_Click);
    addItem(preview, QStringLiteral("mnuPreviewEx2"), QStringLiteral("Exercises &2/page"),
            &mdiCRN::mnuPreviewEx2_Click);
    addItem(preview, QStringLiteral("mnuPreviewPatientRecord"), QStringLiteral("Patient &Record"),
            &mdiCRN::mnuPreviewPatientRecord_Click);
    addItem(preview, QStringLiteral("mnuPreviewVideo"), QStringLiteral("&Video Order"), &mdiCRN::mnuPreviewVideo_Click);
    addItem(preview, QStringLiteral("mnuPreviewCover"), QStringLiteral("&Cover Page"), &mdiCRN::mnuPreviewCover_Click);
    file->addSeparator()->setObjectName(QStringLiteral("mnuSep0"));
    addItem(file, QStringLiteral("mnuClinic"), QStringLiteral("&Clinic Info"), &mdiCRN::mnuClinic_Click);
    addItem(file, QStringLiteral("mnuSetMedia"), QStringLiteral("&Media Location"), &mdiCRN::mnuSetMedia_Click);
    addItem(file, QStringLiteral("mnuCopyPictures"), QStringLiteral("&Copy Pictures"), &mdiCRN::mnuCopyPictures_Click);
    addItem(file, QStringLiteral("mnuPreferences"), QStringLiteral("&Preferences"), &mdiCRN::mnuPreferences_Click);
    file->addSeparator()->setObjectName(QStringLiteral("mnuSep1"));
    // Direct, because command() would drop the click during long work, whereas closeEvent
    // remembers it and closes afterwards.
    addItem(file, QStringLiteral("mnuExit"), QStringLiteral("E&xit"), &mdiCRN::mnuExit_Click, Dispatch::Direct);

    QMenu *database = addSubmenu(nullptr, QStringLiteral("mnuDatabase"), QStringLiteral("Database"));
    addItem(database, QStringLiteral("mnuBackup"), QStringLiteral("&Backup"), &mdiCRN::mnuBackup_Click);
    addItem(database, QStringLiteral("mnuCompress"), QStringLiteral("&Compress"), &mdiCRN::mnuCompress_Click);
    addItem(database, QStringLiteral("mnuRebuild"), QStringLiteral("&Rebuild"), &mdiCRN::mnuRebuild_Click);

    QMenu *tools = addSubmenu(nullptr, QStringLiteral("mnuTools"), QStringLiteral("&Tools"));
    addItem(tools, QStringLiteral("mnuEditPicklist"), QStringLiteral("Pick&list Editor"),
            &mdiCRN::mnuEditPicklist_Click);
    addItem(tools, QStringLiteral("mnuProtocolEditor"), QStringLiteral("&Protocol Editor"),
            &mdiCRN::mnuProtocolEditor_Click);
    addItem(tools, QStringLiteral("mnuLibrary"), QStringLiteral("&Exercise Library"), &mdiCRN::mnuLibrary_Click);

    QMenu *help = addSubmenu(nullptr, QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    addItem(help, QStringLiteral("mnuContents"), QStringLiteral("&Contents"), &mdiCRN::mnuContents_Click);
    addItem(help, QStringLiteral("mnuPrintManual"), QStringLiteral("&User Manual"), &mdiCRN::mnuPrintManual_Click);
    addItem(help, QStringLiteral("mnuAbout"), QStringLiteral("&About"), &mdiCRN::mnuAbout_Click);
}

void mdiCRN::createToolbar()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The main window's context menu offers this action for each toolbar; hiding it keeps the user
    // from switching the toolbar off.
    Toolbar1->toggleViewAction()->setVisible(false);
    for (const ButtonDef &b : kButtons) {
        const QString key = QString::fromLatin1(b.key);
        if (b.separatorBefore)
            Toolbar1->addSeparator();
        QAction *a = Toolbar1->addAction(key);
        a->setObjectName(key);
        a->setToolTip(QString::fromLatin1(b.tooltip));
        // The button widget gets a name of its own, since its action already carries the bare key.
        // The widget exists only once the action has been added.
        Toolbar1->widgetForAction(a)->setObjectName(QStringLiteral("Toolbar1_") + key);
        connect(a, &QAction::triggered, this, [this, key] { toolbarClick(key); });
        m_buttons.insert(key, a);
        // The hash has no order of its own, so the left-to-right order is kept here.
        m_buttonOrder << key;
    }
}

void mdiCRN::createStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Panel widths in inches at 96 dots per inch.
    m_panelStatus = new QLabel(StatusBar1);
    m_panelStatus->setObjectName(QStringLiteral("status"));
    m_panelStatus->setTextFormat(Qt::PlainText); // it shows patient names and exercise texts
    m_panelStatus->setMinimumWidth(96);
    // 5.375 inches at 96 dots per inch give 516 pixels.
    m_panelStatus->setFixedWidth(qRound(5.375 * 96));
    m_panelStatus->setFrameShape(QFrame::StyledPanel);
    m_panelDirty = new QLabel(StatusBar1);
    m_panelDirty->setObjectName(QStringLiteral("dirty"));
    m_panelDirty->setTextFormat(Qt::PlainText);
    m_panelDirty->setFixedWidth(96);
    m_panelDirty->setFrameShape(QFrame::StyledPanel);
    StatusBar1->addWidget(m_panelStatus);
    StatusBar1->addWidget(m_panelDirty);
}

// Panels count from 1; an index other than 1 gives the second panel.
QLabel *mdiCRN::statusPanel(int index) const
{
    return index == 1 ? m_panelStatus : m_panelDirty;
}

// ---------------------------------------------------------------- public operations

void mdiCRN::UpdateCaption()
{
    // The ID is tested for being set at all; startUp resets it, so the program begins without a
    // patient.
    if (!gProgram.PatientID)
        setWindowTitle(AppInfo::appTitle() + QStringLiteral(" - No Patient Selected"));
    else
        setWindowTitle(AppInfo::appTitle() + QStringLiteral(" Patient: ") + gProgram.PatientName);
}

QString mdiCRN::AppPathAndFName(const QString &FName) const
{
    // The leading colons pick the free function; without them this method would call itself
    // without end.
    return ::AppPathAndFName(FName);
}

// Tells a print job whether to go ahead. gSkipPrintDialog works once: it is cleared as it is used,
// so the job after it asks again.
bool mdiCRN::MaybeShowPrintDlg()
{
    if (gSkipPrintDialog) {
        gSkipPrintDialog = false;
        return true;
    }
    gSkipPrintDialog = false;
    // A job that goes to a named PDF file needs no printer and no dialog.
    if (!printTarget().isEmpty())
        return true;
    try {
        return dialogs().printerDialog();
    } catch (...) {
        // A dialog that fails counts as cancelled, so the job is not printed and the error goes no
        // further.
        return false;
    }
}

void mdiCRN::SetStatusBar(const QString &StatusStr)
{
    const QString ready = QStringLiteral("Status: Ready");
    // A repeated text is skipped to save the repaint and the event round. The ready text is let
    // through even when repeated, because the second panel may have a new program state to show.
    if (StatusStr == m_LastStatus && StatusStr != ready)
        return;
    m_LastStatus = StatusStr;
    m_panelStatus->setText(StatusStr);
    m_panelDirty->setText(ProgramStateText());
    // Lets the new text appear during long work. It also lets clicks and close requests in, which
    // is why command() and closeEvent check for work in progress.
    QCoreApplication::processEvents();
}

void mdiCRN::SetStatusBarReady()
{
    SetStatusBar(QStringLiteral("Status: Ready"));
}

// Disables all buttons first and then enables those of the state, so nothing is left over from the
// state before. A state without an entry yields an empty list.
void mdiCRN::UpdateToolbar(ToolbarState ProgramStatus)
{
    gToolbarState = ProgramStatus;
    for (const QString &key : std::as_const(m_buttonOrder))
        m_buttons.value(key)->setEnabled(false);
    for (const QString &key : kToolbarStates.value(ProgramStatus))
        m_buttons.value(key)->setEnabled(true);
}

void mdiCRN::UpdateMenu(MenuState MenuStatus)
{
    gMenuState = MenuStatus;
    const auto state = kMenuStates.constFind(MenuStatus);
    // The state is already recorded in gMenuState at this point, even though no menu changes.
    if (state == kMenuStates.constEnd())
        return;
    for (const QString &name : kStateMenus)
        m_menuItems.value(name)->setEnabled(state->contains(name));
}

// ---------------------------------------------------------------- start-up

mdiCRN::StartResult mdiCRN::startUp()
{
    // Until start-up has got through its first block, Help is the only button enabled.
    UpdateToolbar(ToolbarState::HelpOnly);
    // The file the running step reads, named by the message when the step fails.
    QString reading;
    try {
        // The work holds the busy guard; the tip and the notices wait for the user without it.
        {
            BusyGuard busy;
            // The single-instance rule is applied before the window exists (see main).
            frmSplash::showSplash(this);
            LoadSettings();
            const QStringList created = PrepareDatabaseFiles(ProgramFolder());
            // One or two new files mean that data may be missing, so they are named to the user.
            // No notice appears when nothing was created or when all three were.
            if (!created.isEmpty() && created.size() < 3)
                MsgBox(QStringLiteral("The database file %1 was missing from %2 and has been created anew; "
                                      "what it held before is not in it.")
                           .arg(created.join(QStringLiteral(", ")), ProgramFolder()),
                       MsgButtons::OK, MsgIcon::Exclamation);
            InitGlobals();
            showAtDesignedCorner();
            gSelectionMode = SelectionMode::Nothing;
            // Set just before the step that reads the library and cleared after it, so a later
            // failure is not blamed on this file.
            reading = AppPathAndFName(Schema::kLibraryFile);
            frmExerciseSelection *selection = WindowRegistry::show<frmExerciseSelection>();
            // The selection window is shown so that its real frame can be measured, then hidden
            // again; the main window must already be on the screen for its own layout to count.
            growToHold(selection->frame()->frameGeometry().size());
            selection->hideForm();
            reading.clear();
        }
        if (gShowTips) {
            reading = AppPathAndFName(QStringLiteral("TIPOFDAY.TXT"));
            frmTip::showTips(this);
            reading.clear();
        }
        {
            BusyGuard busy;
            UpdateToolbar(ToolbarState::NoPatient);
            gProgram.PatientID.reset();
            gProgram.InvoiceID.reset();
            if (!MediaAvailable())
                WindowRegistry::show<frmCheckMedia>();
        }
        CheckPreviousDatabase();
        UpdateMenu(MenuState::AllEnabled);
    } catch (const std::exception &e) {
        QString text = ErrorBoxText(e);
        // The file name is put in front only if the message does not already contain it, so it
        // never appears twice.
        if (!reading.isEmpty() && !text.contains(reading))
            text = reading + QStringLiteral(": ") + text;
        MsgBox(text + QStringLiteral("\n\nThe program cannot start."), MsgButtons::OK, MsgIcon::Critical);
        WindowRegistry::unloadAll();
        CloseDatabases();
        hide();
        // With this set, closeEvent accepts a later close at once, so a failed start does not run
        // shutDown and saves neither program nor settings.
        m_closed = true;
        return StartResult::Failed;
    }
    return StartResult::Running;
}

void mdiCRN::showAtDesignedCorner()
{
    show();
    move(Twips::px(1), Twips::px(1));
    // A window manager places a window where it likes when it maps it, so the corner is
    // taken again once the window is on the screen.
    if (QWindow *window = windowHandle(); window && !window->isExposed()) {
        // Waits for the window to appear; eventFilter then repeats the move. A window already
        // exposed needs no second move.
        m_placedWindow = window;
        window->installEventFilter(this);
    }
}

bool mdiCRN::eventFilter(QObject *watched, QEvent *event)
{
    // An expose event is also sent when a window disappears, hence the extra test. The filter is
    // removed before the move, so this happens once and the user can place the window freely
    // afterwards.
    if (watched == m_placedWindow && event->type() == QEvent::Expose && m_placedWindow->isExposed()) {
        m_placedWindow->removeEventFilter(this);
        m_placedWindow = nullptr;
        move(Twips::px(1), Twips::px(1));
    }
    return QMainWindow::eventFilter(watched, event);
}

bool mdiCRN::MediaAvailable() const
{
    // This one picture stands for the whole set; if it is not found, startUp opens the window for
    // checking the media.
    return FileResolver::exists(gPicturePath, QStringLiteral("385_1.JPG"));
}

// Looks only for the file's presence and changes nothing, so the notice returns at each start
// while the file stays there.
void mdiCRN::CheckPreviousDatabase()
{
    if (!FileResolver::exists(ProgramFolder(), QStringLiteral("CRN.MDB")))
        return;
    MsgBox(QStringLiteral("You have a previous version of the CRN Database.") + QStringLiteral("\r\n")
               + QStringLiteral("Run the Corvane Database Ugrade program to import your data."),
           MsgButtons::OK, MsgIcon::Information, QStringLiteral("Previous Database Detected"));
}

// ---------------------------------------------------------------- shut-down

void mdiCRN::closeEvent(QCloseEvent *event)
{
    // Shut-down has run or start-up failed, so nothing is left to save.
    if (m_closed) {
        event->accept();
        return;
    }
    // shutDown can show boxes that let events in; a second close request meanwhile must not start
    // it again.
    if (m_shuttingDown) {
        event->ignore();
        return;
    }
    if (BusyGuard::isBusy()) {
        // Taken up when the long work ends; never dropped.
        event->ignore();
        // The queued call goes through close() again, so all the checks above are repeated when
        // the work has ended.
        BusyGuard::runWhenIdle(kCloseAction, [this] { close(); });
        return;
    }
    shutDown();
    event->accept();
}

void mdiCRN::endSession()
{
    // The session does not wait for the user: a window waiting for an answer closes as
    // by its close box, and the shut-down follows once the caller has unwound.
    if (!m_closed && !m_shuttingDown && BusyGuard::isBusy())
        UserWait::endSession();
    // If the guard is still held, closeEvent refuses this close and queues it for the end of the
    // work.
    close();
}

// Ends the program in a fixed order: child windows, current program, databases, settings,
// remaining windows. m_shuttingDown is set first, so that commands and further close requests are
// turned away throughout.
void mdiCRN::shutDown()
{
    m_shuttingDown = true;
    // The child windows close first; each step then runs even when one before it failed.
    WindowRegistry::unloadAll(Form::Kind::MdiChild);
    // A protocol still being composed is never offered as the patient's program.
    ProtocolWork::end();
    // Saving comes before CloseDatabases because it needs them open. Each step has its own guard,
    // so a failed save is reported and the databases are still closed.
    guarded(QStringLiteral("Form_Unload"), [] { SaveCurrentProgram(true); });
    guarded(QStringLiteral("Form_Unload"), [] { CloseDatabases(); });
    if (!SaveSettings())
        MsgBox(QStringLiteral("The settings could not be written."), MsgButtons::OK, MsgIcon::Exclamation);
    // Windows that are not children of the main window end with the program.
    WindowRegistry::unloadAll(Form::Kind::TopLevel);
    // Set before quit(), which may ask open windows to close; closeEvent must then accept at once.
    m_closed = true;
    m_shuttingDown = false;
    QCoreApplication::quit();
}

// ---------------------------------------------------------------- commands

void mdiCRN::command(const QString &name, const std::function<void()> &handler)
{
    // A command never runs inside another one, even where the first lets events through.
    if (BusyGuard::isBusy() || m_shuttingDown || m_inCommand)
        return;
    // A command that is turned away is dropped, not queued as a close is. The flag is cleared by a
    // plain assignment below, so this relies on guarded() returning even when the handler fails.
    m_inCommand = true;
    guarded(name + QStringLiteral("_Click"), handler);
    m_inCommand = false;
}

void mdiCRN::toolbarClick(const QString &key)
{
    command(QStringLiteral("Toolbar1_ButtonClick"), [this, key] {
        if (key == QLatin1String("Patient")) {
            WindowRegistry::show<frmSelectPatient>();
        } else if (key == QLatin1String("Exercises")) {
            // The mode is set before the window opens. Menu and toolbar are switched last, so if
            // opening or filling the window fails they keep their former state.
            gSelectionMode = SelectionMode::PatientProgram;
            frmExerciseSelection *selection = WindowRegistry::show<frmExerciseSelection>();
            selection->InitExerciseSelection(true);
            UpdateMenu(MenuState::PrintAndPreviewOnly);
            UpdateToolbar(ToolbarState::ExerciseSelection);
        } else if (key == QLatin1String("Video")) {
            WindowRegistry::show<frmItems>();
        } else if (key == QLatin1String("Preview")) {
            preview(DocumentKind::Sheets4PerPage);
        } else if (key == QLatin1String("Print")) {
            // The toolbar prints without asking, while the same job from the menu may show the
            // printer dialog.
            gSkipPrintDialog = true;
            // Whatever happens in the command, the next print shows its dialog again.
            struct ClearSkip
            {
                // MaybeShowPrintDlg normally uses up the flag, but it is not reached when
                // printExercises returns early or an error is thrown. The destructor covers those
                // ways out too.
                ~ClearSkip() { gSkipPrintDialog = false; }
            } clearSkip;
            printExercises(DocumentKind::Sheets4PerPage, QStringLiteral("Printing 4 Exercises Per Page"));
        } else if (key == QLatin1String("Programs")) {
            WindowRegistry::show<frmListPrograms>();
        } else if (key == QLatin1String("Help")) {
            // Called directly, since a second command() inside this one would be refused.
            mnuContents_Click();
        }
    });
}

void mdiCRN::printExercises(DocumentKind kind, const QString &statusText)
{
    PrintService &printing = printService();
    // Without a routine for this kind of document nothing is printed and the status text stays as
    // it is.
    if (!documentRoutine(kind))
        return;
    SetStatusBar(statusText);
    bool failed = false;
    {
        BusyGuard busy;
        // Starts as true so that the sheets are printed when no cover sheet is wanted.
        bool printed = true;
        // A cover sheet that was cancelled or failed stops the whole job.
        if (gPrintPatientCover) {
            gDocumentKind = DocumentKind::CoverSheet;
            printed = printing.PrintDocument();
            // A false result can mean cancelled or failed; lastFailed() tells them apart. After a
            // cancelled cover sheet failed stays false, so the status returns to ready although no
            // exercise sheets were printed.
            failed = !printed && printing.lastFailed();
        }
        if (printed) {
            // PrintDocument takes no argument and works from this global, so the kind must be set
            // again after the cover sheet.
            gDocumentKind = kind;
            failed = !printing.PrintDocument() && printing.lastFailed();
        }
    }
    // After a failure its status stays until the next status text.
    if (!failed)
        SetStatusBarReady();
}

// The plain print path for single documents: unlike printExercises it adds no cover sheet and
// leaves the status bar alone.
void mdiCRN::printKind(DocumentKind kind)
{
    PrintService &printing = printService();
    if (!documentRoutine(kind))
        return;
    gDocumentKind = kind;
    printing.PrintDocument();
}

void mdiCRN::preview(DocumentKind kind)
{
    PrintService &printing = printService();
    if (!documentRoutine(kind))
        return;
    gDocumentKind = kind;
    printing.ShowPreview();
}

void mdiCRN::mnuPrintEx4_Click()
{
    printExercises(DocumentKind::Sheets4PerPage, QStringLiteral("Printing 4 Exercises Per Page"));
}
void mdiCRN::mnuPrintEx2_Click()
{
    printExercises(DocumentKind::Sheets2PerPage, QStringLiteral("Printing 2 Exercises Per Page"));
}
void mdiCRN::mnuPrintPatientRecord_Click()
{
    printKind(DocumentKind::PatientRecord);
}
void mdiCRN::mnuPrintVideo_Click()
{
    printKind(DocumentKind::VideoOrderForm);
}
// The cover page does not go through printKind, although its preview below takes the same path as
// the other previews.
void mdiCRN::mnuPrintCover_Click()
{
    PrintPatientInstructions();
}
void mdiCRN::mnuPreviewEx4_Click()
{
    preview(DocumentKind::Sheets4PerPage);
}
void mdiCRN::mnuPreviewEx2_Click()
{
    preview(DocumentKind::Sheets2PerPage);
}
void mdiCRN::mnuPreviewPatientRecord_Click()
{
    preview(DocumentKind::PatientRecord);
}
void mdiCRN::mnuPreviewVideo_Click()
{
    preview(DocumentKind::VideoOrderForm);
}
void mdiCRN::mnuPreviewCover_Click()
{
    preview(DocumentKind::CoverSheet);
}
void mdiCRN::mnuClinic_Click()
{
    WindowRegistry::show<frmClinic>();
}
void mdiCRN::mnuSetMedia_Click()
{
    WindowRegistry::show<frmMedia>();
}
void mdiCRN::mnuCopyPictures_Click()
{
    WindowRegistry::show<frmCheckMedia>();
}
void mdiCRN::mnuPreferences_Click()
{
    WindowRegistry::show<frmPreferences>();
}
// Only asks for the close; closeEvent decides whether it happens now, later or not at all.
void mdiCRN::mnuExit_Click()
{
    close();
}
void mdiCRN::mnuBackup_Click()
{
    WindowRegistry::show<frmBackup>();
}
void mdiCRN::mnuCompress_Click()
{
    CompressMainDatabase();
}
void mdiCRN::mnuRebuild_Click()
{
    RepairMainDatabase();
}
void mdiCRN::mnuEditPicklist_Click()
{
    WindowRegistry::show<frmPicklistEditor>();
}
void mdiCRN::mnuProtocolEditor_Click()
{
    WindowRegistry::show<frmProtocolEditor>();
}
// Called through MainWindowServices, not from a menu item here, so the checks and error handling
// of command() do not apply.
void mdiCRN::showProtocolSelection()
{
    WindowRegistry::show<frmSelectProtocol>();
}
void mdiCRN::mnuLibrary_Click()
{
    WindowRegistry::show<frmLibrary>();
}

// Also serves the toolbar's Help button. The path is relative to the program and is opened outside
// it by the shell service.
void mdiCRN::mnuContents_Click()
{
    shell().openDocument(::AppPathAndFName(QStringLiteral("Help/Corvane.html")));
}

void mdiCRN::mnuPrintManual_Click()
{
    shell().openDocument(::AppPathAndFName(QStringLiteral("Help/CRN Users Manual.html")));
}

// The help menu is not in kStateMenus, so its items stay enabled in each menu state, but a click
// during long work is still dropped by command().
void mdiCRN::mnuAbout_Click()
{
    WindowRegistry::show<frmAbout>();
}
