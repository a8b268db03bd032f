// The main window driven as a user would: its states, its commands, its start-up and
// its shut-down.

#include "core/BusyGuard.h"
#include "core/db/Engine.h"
#include "core/model/modGlobals.h"
#include "core/schema/modDatabases.h"
#include "core/services/Dialogs.h"
#include "core/services/PrintService.h"
#include "core/services/Services.h"
#include "gui/Application.h"
#include "gui/Twips.h"
#include "gui/WindowRegistry.h"
#include "maintenance/frmBackup.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmPreferences.h"
#include "mainwindow/frmSplash.h"
#include "mainwindow/frmTip.h"
#include "mainwindow/mdiCRN.h"
#include "orders/frmClinic.h"
#include "orders/frmItems.h"
#include "programs/frmEditPatient.h"
#include "programs/frmExerciseSelection.h"
#include "programs/frmListPrograms.h"
#include "programs/frmSelectPatient.h"
#include "protocols/frmProtocolEditor.h"
#include "support/FakePlatform.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <optional>

#include <unistd.h>

namespace {

// Records the print jobs as the dispatcher would run them: the dialog gate before a job,
// except for the sheets that follow a cover sheet.
class FakePrinting : public PrintService
{
public:
    // m_installed is a member, so the registration as PrintService is tied to the lifetime of this
    // object. A test declares it as a local before it triggers a command, and the main window's
    // print and preview commands then land here.
    FakePrinting() { m_installed.install<PrintService>(*this); }
    bool PrintDocument() override
    {
        // A job counts as following a cover when the entry before it starts with '3'. That
        // includes "3x", a cover whose dialog was cancelled, so if the main window sent the sheets
        // after a refusal they would be recorded here without another question, and a test would
        // see them in the list.
        const bool afterCover = !jobs.isEmpty() && jobs.last().startsWith(QLatin1Char('3'));
        const bool go = afterCover || mainWindow().MaybeShowPrintDlg();
        // An entry is the number of the document kind, with an "x" added when the dialog was
        // refused: an accepted cover gives "3", a cancelled one "3x". It is added before the throw
        // below, so a failing job is on record too.
        jobs << QString::number(qToUnderlying(gDocumentKind)) + (go ? QString() : QStringLiteral("x"));
        if (throwOnPrint)
            throw AppError(482, QStringLiteral("Printer error"));
        return go;
    }
    void ShowPreview() override { previews << gDocumentKind; }
    QStringList jobs;
    QList<DocumentKind> previews;
    bool throwOnPrint = false;

private:
    ServiceInstaller m_installed;
};

// The names come out in the order of this fixed list, not in the order of the toolbar, so an
// expected list must follow the same order to compare equal. With no button enabled the result is
// an empty list.
QStringList enabledButtons(mdiCRN &w)
{
    QStringList out;
    for (const char *k : {"Patient", "Exercises", "Video", "Preview", "Print", "Programs", "Help"})
        if (w.toolbarButton(QString::fromLatin1(k))->isEnabled())
            out << QString::fromLatin1(k);
    return out;
}

// Runs the current test function and data row again in a child of this test program as
// the unprivileged user "nobody"; the child's output when it failed. *why says why it
// could not be run at all.
std::optional<QByteArray> rerunUnprivileged(QString *why)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        *why = QStringLiteral("setpriv is not installed, so the test cannot run as an unprivileged user");
        return std::nullopt;
    }
    QProcess child;
    // setpriv reports its own failures on standard error, so both channels are merged to have that
    // text in the output returned or put into *why.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Qt Test takes "function:row" as an argument and runs that one row, for example
    // "startUpEndsOnFilesTheUserCannotUse:unreadable file". The list passes it as one argument, so
    // the space in the row's name needs no quoting. The child is no longer root, so it takes the
    // direct path through the test instead of starting another child.
    child.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                          QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                          QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char(':')
                              + QString::fromLatin1(QTest::currentDataTag())});
    // False covers both a child that did not start and one still running after 60 seconds. Killing
    // it and waiting again ends the process before its output is read and the QProcess is
    // destroyed.
    const bool finished = child.waitForFinished(60000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    // Qt Test prints this header before it runs a test function. Without it the test was not
    // reached, for instance because the user cannot execute the program, and that is reported as
    // "could not be run" and leads to a skip, not to a failure.
    if (!output.contains("Start testing")) {
        *why = QStringLiteral("the test could not run as the user nobody: ") + QString::fromLocal8Bit(output.trimmed());
        return std::nullopt;
    }
    // Three results are told apart: no value when the case could not be run, an empty array when
    // it passed, and the child's output when it failed. A child that printed the header but timed
    // out has finished == false and so counts as failed.
    if (finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        return QByteArray();
    return output.isEmpty() ? QByteArrayLiteral("the child failed without a word") : output;
}

} // namespace

// Drives a real mdiCRN against a throwaway environment. Before each test function and each data
// row init() builds a fresh environment and main window, and cleanup() takes them down, so tests
// may change the global program state, the database and the settings without putting them back.
// Dialogs, printing and the shell are replaced inside a test by local fakes, which must exist
// before the command that reaches them.
class MainWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Declared after m_env, so the window also goes first when the members are destroyed without
    // cleanup().
    std::unique_ptr<mdiCRN> m_main;

    // Qt ignores trigger() on an action that has been disabled, so a test must first put the
    // toolbar or menu into a state that enables the command. A forgotten UpdateToolbar shows up as
    // a command that did nothing.
    void click(const QString &key) { m_main->toolbarButton(key)->trigger(); }
    void menu(const QString &name) { m_main->menuItem(name)->trigger(); }

private slots:
    // The interval is a static setting of the splash window, so one call before the first test
    // serves the whole run and keeps the start-up tests short.
    void initTestCase() { frmSplash::setTickInterval(5); }
    void init()
    {
        // The environment comes first because the window and the globals it uses rely on it. The
        // picture path is set before the window is built and points to the pictures of the test
        // medium.
        m_env = std::make_unique<TestEnvironment>();
        gPicturePath = QStringLiteral(CORVANE_TEST_MEDIUM_DIR) + QStringLiteral("/PICTURE/");
        m_main = std::make_unique<mdiCRN>();
    }
    void cleanup()
    {
        // The order is the reverse of init(): the open forms are unloaded while their main window
        // still exists, then the window goes, and the environment with its files last.
        WindowRegistry::unloadAll();
        m_main.reset();
        m_env.reset();
    }

    void toolbarStates_data()
    {
        QTest::addColumn<ToolbarState>("state");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("0") << ToolbarState::HelpOnly << QStringList{"Help"};
        QTest::newRow("1") << ToolbarState::NoPatient << QStringList{"Patient", "Programs", "Help"};
        QTest::newRow("2") << ToolbarState::PatientCurrent
                           << QStringList{"Patient", "Exercises", "Video", "Preview", "Print", "Programs", "Help"};
        QTest::newRow("3") << ToolbarState::ExerciseSelection << QStringList{"Preview", "Print", "Help"};
        QTest::newRow("4") << ToolbarState::NoButtons << QStringList{};
    }
    void toolbarStates()
    {
        QFETCH(ToolbarState, state);
        QFETCH(QStringList, enabled);
        // PatientCurrent enables all seven buttons, so the other rows have to switch something off
        // to pass. Without this step a row could pass on the state in which the window was built.
        m_main->UpdateToolbar(ToolbarState::PatientCurrent);
        m_main->UpdateToolbar(state);
        QCOMPARE(enabledButtons(*m_main), enabled);
        QCOMPARE(gToolbarState, state);
    }

    void menuStates_data()
    {
        QTest::addColumn<MenuState>("state");
        QTest::addColumn<bool>("printAndPreview");
        QTest::addColumn<bool>("others");
        QTest::newRow("0") << MenuState::CommandsLocked << false << false;
        QTest::newRow("1") << MenuState::PrintAndPreviewOnly << true << false;
        QTest::newRow("2") << MenuState::AllEnabled << true << true;
        // A value outside the named states is still stored in gMenuState, but the items stay as
        // they were. The test sets PrintAndPreviewOnly beforehand, so the expected values here are
        // those of that state: print and preview on, the others off.
        QTest::newRow("7 changes nothing") << MenuState(7) << true << false;
    }
    void menuStates()
    {
        QFETCH(MenuState, state);
        QFETCH(bool, printAndPreview);
        QFETCH(bool, others);
        // This starting point has one group on and one off, so each change is visible: state 0
        // must switch printing off, state 2 must switch the other commands on, and an unknown
        // state must leave both groups alone.
        m_main->UpdateMenu(MenuState::PrintAndPreviewOnly);
        m_main->UpdateMenu(state);
        QCOMPARE(gMenuState, state);
        QCOMPARE(m_main->menuItem(QStringLiteral("mnuPrint"))->isEnabled(), printAndPreview);
        QCOMPARE(m_main->menuItem(QStringLiteral("mnuPreview"))->isEnabled(), printAndPreview);
        for (const char *m :
             {"mnuClinic", "mnuSetMedia", "mnuCopyPictures", "mnuPreferences", "mnuDatabase", "mnuTools"})
            QCOMPARE(m_main->menuItem(QString::fromLatin1(m))->isEnabled(), others);
        // These stay enabled in every row, even with the commands locked, so the user can still
        // leave the program and reach the help. The File menu itself has to stay enabled because
        // Exit is inside it.
        for (const char *m : {"mnuExit", "mnuHelp", "mnuContents", "mnuAbout", "mnuFile"})
            QVERIFY(m_main->menuItem(QString::fromLatin1(m))->isEnabled());
    }

    void menusAndToolbarAsDesigned()
    {
        QStringList top;
        for (QAction *a : m_main->menuBar()->actions())
            top << a->text();
        QCOMPARE(top, (QStringList{"&File", "Database", "&Tools", "&Help"}));
        QStringList file;
        // Separators have no text, so they are written as "-" to make the grouping part of the
        // comparison. Moving a separator fails the test just as moving a command does.
        for (QAction *a : m_main->menuItem(QStringLiteral("mnuFile"))->menu()->actions())
            file << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(file, (QStringList{"Print", "Preview", "-", "&Clinic Info", "&Media Location", "&Copy Pictures",
                                    "&Preferences", "-", "E&xit"}));
        // findChildren searches the whole object tree below the window, so an action in a submenu
        // or on the toolbar that gains a shortcut is caught here too, with its object name in the
        // message.
        for (QAction *a : m_main->findChildren<QAction *>())
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->objectName()));
        QStringList bar;
        for (QAction *a : m_main->Toolbar1->actions())
            bar << (a->isSeparator() ? QStringLiteral("|") : a->text());
        QCOMPARE(bar,
                 (QStringList{"Patient", "Exercises", "Video", "|", "Preview", "Print", "|", "Programs", "|", "Help"}));
        QCOMPARE(m_main->toolbarButton(QStringLiteral("Print"))->toolTip(), QStringLiteral("Print exercise eheets"));
    }

    // The second panel is a word followed by the key. The word is "Add " for a changed new
    // program, "Update " for a changed stored one and a single space for an unchanged one. Key 12
    // therefore gives "Update 12" or " 12", while a missing key leaves "Add " or " " with the
    // trailing blank.
    void statusPanels_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("dirty");
        QTest::newRow("new, never stored") << true << true << 0 << QStringLiteral("Add ");
        QTest::newRow("changed stored program") << true << false << 12 << QStringLiteral("Update 12");
        QTest::newRow("stored, unchanged") << false << false << 12 << QStringLiteral(" 12");
        QTest::newRow("nothing") << false << true << 0 << QStringLiteral(" ");
    }
    void statusPanels()
    {
        QFETCH(bool, modified);
        QFETCH(bool, isNew);
        QFETCH(int, key);
        QFETCH(QString, dirty);
        gProgram.Modified = modified;
        gProgram.NewProgram = isNew;
        // A key of 0 in the data stands for a program that has no InvoiceID yet, since an empty
        // optional cannot be written in the int column.
        gProgram.InvoiceID = key ? OptionalKey(key) : std::nullopt;
        m_main->SetStatusBar(QStringLiteral("Printing"));
        QCOMPARE(m_main->statusPanel(1)->text(), QStringLiteral("Printing"));
        QCOMPARE(m_main->statusPanel(2)->text(), dirty);
        // Exercise texts and patient names show as they stand, markup included.
        for (int panel : {1, 2})
            QCOMPARE(m_main->statusPanel(panel)->textFormat(), Qt::PlainText);
    }

    // Setting the same text again returns before the second panel is worked out: the program
    // becomes modified in between, yet the panel keeps its " ". SetStatusBarReady does not take
    // that short cut. Its second call has the same text as its first but still turns the panel
    // into "Update 3". Code that changes the program's state and needs the panel to follow must go
    // through Ready or a new text.
    void repeatedStatusReturnsEarlyExceptReady()
    {
        gProgram.Modified = false;
        m_main->SetStatusBar(QStringLiteral("Exercise: one"));
        gProgram.Modified = true;
        gProgram.NewProgram = true;
        m_main->SetStatusBar(QStringLiteral("Exercise: one"));
        QCOMPARE(m_main->statusPanel(2)->text(), QStringLiteral(" "));
        m_main->SetStatusBarReady();
        gProgram.NewProgram = false;
        gProgram.InvoiceID = 3;
        m_main->SetStatusBarReady();
        QCOMPARE(m_main->statusPanel(2)->text(), QStringLiteral("Update 3"));
    }

    // Three outcomes are traced by the dialog count. A refused dialog returns false (count 1), a
    // set gSkipPrintDialog returns true without asking and clears itself (still 1), and the next
    // call asks again (2). The scripted refusal applies to one dialog, so that last call is
    // accepted.
    void printerGateWithItsOneShotSkip()
    {
        ScriptedDialogs dialogs;
        dialogs.answerPrinter(false);
        QVERIFY(!m_main->MaybeShowPrintDlg());
        QVERIFY(!gSkipPrintDialog);
        gSkipPrintDialog = true;
        QVERIFY(m_main->MaybeShowPrintDlg());
        QVERIFY(!gSkipPrintDialog);
        QCOMPARE(dialogs.count(QStringLiteral("printer")), 1);
        QVERIFY(m_main->MaybeShowPrintDlg());
        QCOMPARE(dialogs.count(QStringLiteral("printer")), 2);
    }

    // The jobs are document kinds in printing order: 3 is the cover, 1 the sheets with two per
    // page and 2 those with four. A cover and its sheets share one dialog, so the count is 1 with
    // or without a cover. The toolbar button prints four per page and asks nothing, hence 0.
    void printCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QStringList>("jobs");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("2/page with cover") << QStringLiteral("mnuPrintEx2") << true << QStringList{"3", "1"} << 1;
        QTest::newRow("2/page without cover") << QStringLiteral("mnuPrintEx2") << false << QStringList{"1"} << 1;
        QTest::newRow("4/page with cover") << QStringLiteral("mnuPrintEx4") << true << QStringList{"3", "2"} << 1;
        QTest::newRow("toolbar print") << QStringLiteral("Print") << true << QStringList{"3", "2"} << 0;
    }
    void printCommands()
    {
        QFETCH(QString, command);
        QFETCH(bool, cover);
        QFETCH(QStringList, jobs);
        QFETCH(int, dialogs);
        ScriptedDialogs seam;
        FakePrinting printing;
        // The cover flag is set in every row because it decides whether a "3" comes before the
        // sheets.
        gPrintPatientCover = cover;
        m_main->UpdateToolbar(ToolbarState::PatientCurrent);
        m_main->UpdateMenu(MenuState::AllEnabled);
        if (command == QLatin1String("Print"))
            click(command);
        else
            menu(command);
        QCOMPARE(printing.jobs, jobs);
        QCOMPARE(seam.count(QStringLiteral("printer")), dialogs);
        // The toolbar's skip must be used up by its own command. If it were left set, the menu
        // print below would go to the printer without its dialog and the count would not rise by
        // one.
        QVERIFY(!gSkipPrintDialog);
        if (command.startsWith(QLatin1String("mnuPrintEx")) || command == QLatin1String("Print"))
            QCOMPARE(m_main->statusPanel(1)->text(), QStringLiteral("Status: Ready"));
        // The next menu print shows its dialog again.
        menu(QStringLiteral("mnuPrintEx2"));
        QCOMPARE(seam.count(QStringLiteral("printer")), dialogs + 1);
    }

    void failingToolbarPrintStillClearsTheSkip()
    {
        ScriptedDialogs seam;
        FakePrinting printing;
        // The fake throws an AppError out of PrintDocument. The command has to catch it and show
        // it as a message made of the number and the text, "Error: 482 Printer error", so nothing
        // escapes through Qt's signal delivery.
        printing.throwOnPrint = true;
        gPrintPatientCover = false;
        m_main->UpdateToolbar(ToolbarState::PatientCurrent);
        click(QStringLiteral("Print"));
        QVERIFY(!gSkipPrintDialog);
        QCOMPARE(seam.messages(), QStringList{QStringLiteral("Error: 482 Printer error")});
    }

    void cancelledCoverDialogStopsTheSheets()
    {
        ScriptedDialogs seam;
        FakePrinting printing;
        seam.answerPrinter(false);
        gPrintPatientCover = true;
        menu(QStringLiteral("mnuPrintEx2"));
        // The single entry "3x" shows that the cover was asked for and refused and that the
        // command then stopped. Had it gone on, the fake would have added "1" without a further
        // dialog.
        QCOMPARE(printing.jobs, QStringList{QStringLiteral("3x")});
        QCOMPARE(m_main->statusPanel(1)->text(), QStringLiteral("Status: Ready"));
    }

    void orderFormAndPatientRecordPrintAndPreview()
    {
        ScriptedDialogs seam;
        FakePrinting printing;
        for (const char *m : {"mnuPrintPatientRecord", "mnuPrintVideo", "mnuPreviewPatientRecord", "mnuPreviewVideo"})
            menu(QString::fromLatin1(m));
        // The patient record is kind 4 and the video order form kind 0, in the order the commands
        // were triggered. Neither brings a cover sheet with it.
        QCOMPARE(printing.jobs, (QStringList{"4", "0"}));
        QCOMPARE(printing.previews, (QList<DocumentKind>{DocumentKind::PatientRecord, DocumentKind::VideoOrderForm}));
        QCOMPARE(seam.count(QStringLiteral("message")), 0);
    }

    void previewCommands()
    {
        FakePrinting printing;
        m_main->UpdateToolbar(ToolbarState::PatientCurrent);
        for (const char *m : {"mnuPreviewEx4", "mnuPreviewEx2", "mnuPreviewCover"})
            menu(QString::fromLatin1(m));
        click(QStringLiteral("Preview"));
        // The toolbar's Preview gives four sheets per page, the same as mnuPreviewEx4 and in step
        // with the toolbar's Print.
        QCOMPARE(printing.previews, (QList<DocumentKind>{DocumentKind::Sheets4PerPage, DocumentKind::Sheets2PerPage,
                                                         DocumentKind::CoverSheet, DocumentKind::Sheets4PerPage}));
    }

    void commandsOpenTheirWindowsAndDocuments()
    {
        ScriptedDialogs seam;
        FakeShell shell;
        // A reference to the fake's own list, so the size and the entries checked below reflect
        // what was opened after this line.
        const QStringList &opened = shell.opened;
        m_main->UpdateToolbar(ToolbarState::PatientCurrent);
        m_main->UpdateMenu(MenuState::AllEnabled);
        click(QStringLiteral("Help"));
        menu(QStringLiteral("mnuContents"));
        menu(QStringLiteral("mnuPrintManual"));
        QCOMPARE(opened.size(), 3);
        QVERIFY(opened[0].endsWith(QLatin1String("/Help/Corvane.html")));
        QVERIFY(opened[2].endsWith(QLatin1String("/Help/CRN Users Manual.html")));
        menu(QStringLiteral("mnuPreferences"));
        QVERIFY(WindowRegistry::isShown<frmPreferences>());
        menu(QStringLiteral("mnuAbout"));
        QVERIFY(WindowRegistry::isShown<frmAbout>());
        // This command hands a document file to the shell for printing and does not go through
        // PrintService, so it is checked in the fake shell's list of printed files.
        menu(QStringLiteral("mnuPrintCover"));
        QCOMPARE(shell.printed.size(), 1);
        QVERIFY(shell.printed[0].endsWith(QLatin1String("/Patient Instructions.Doc")));
        click(QStringLiteral("Patient"));
        QVERIFY(WindowRegistry::isShown<frmSelectPatient>());
        // The patient window is closed before the next command, and the toolbar is then set again,
        // so that Programs is enabled whatever state the closed window left behind.
        WindowRegistry::find<frmSelectPatient>()->unloadForm();
        m_main->UpdateToolbar(ToolbarState::PatientCurrent);
        click(QStringLiteral("Programs"));
        QVERIFY(WindowRegistry::isShown<frmListPrograms>());
        QCOMPARE(seam.count(QStringLiteral("message")), 0);
        menu(QStringLiteral("mnuBackup"));
        QVERIFY(WindowRegistry::isShown<frmBackup>());
        QCOMPARE(seam.count(QStringLiteral("message")), 0);
    }

    // "Video" opens the order of the current patient's program, "&Clinic Info" the
    // clinic record; both lock the commands while they are open and give them back.
    void orderAndClinicWindows()
    {
        ScriptedDialogs seam;
        // The order window works on a real patient, so PatientID 1 gets a row before the program
        // refers to it.
        gMainDb->Execute(QStringLiteral("INSERT INTO Patient (PatientID, FullName) VALUES (1, 'Doe, Jane')"));
        gProgram.PatientID = 1;
        m_main->UpdateToolbar(ToolbarState::PatientCurrent);
        m_main->UpdateMenu(MenuState::AllEnabled);
        click(QStringLiteral("Video"));
        QVERIFY(WindowRegistry::isShown<frmItems>());
        // The two windows lock differently: the order window disables even Help, while the clinic
        // window below leaves Help enabled. Both must end in PatientCurrent and AllEnabled, the
        // states set at the start of the test.
        QCOMPARE(enabledButtons(*m_main), QStringList());
        QCOMPARE(gMenuState, MenuState::CommandsLocked);
        WindowRegistry::find<frmItems>()->unloadForm();
        QCOMPARE(gToolbarState, ToolbarState::PatientCurrent);
        QCOMPARE(gMenuState, MenuState::AllEnabled);
        menu(QStringLiteral("mnuClinic"));
        QVERIFY(WindowRegistry::isShown<frmClinic>());
        QCOMPARE(enabledButtons(*m_main), QStringList{QStringLiteral("Help")});
        WindowRegistry::find<frmClinic>()->unloadForm();
        QCOMPARE(gToolbarState, ToolbarState::PatientCurrent);
        QCOMPARE(gMenuState, MenuState::AllEnabled);
        QCOMPARE(seam.count(QStringLiteral("message")), 0);
    }

    void exercisesShowsTheSelectionForThePatient()
    {
        m_main->UpdateToolbar(ToolbarState::PatientCurrent);
        gProgram.PatientID = 1; // the store decides what is loaded; here only the states count
        gMainDb->Execute(QStringLiteral("INSERT INTO Patient (PatientID, FullName) VALUES (1, 'Doe, Jane')"));
        click(QStringLiteral("Exercises"));
        QCOMPARE(gSelectionMode, SelectionMode::PatientProgram);
        QVERIFY(WindowRegistry::isShown<frmExerciseSelection>());
        // While exercises are being chosen, printing and previewing stay possible from both the
        // menu and the toolbar, and the other menu commands wait until the window closes.
        QCOMPARE(gMenuState, MenuState::PrintAndPreviewOnly);
        QCOMPARE(gToolbarState, ToolbarState::ExerciseSelection);
    }

    void commandsWaitWhileLongWorkRuns()
    {
        ScriptedDialogs seam;
        m_main->UpdateToolbar(ToolbarState::PatientCurrent);
        m_main->UpdateMenu(MenuState::AllEnabled);
        {
            // The braces set the length of the busy period. Until the guard is destroyed, the menu
            // and toolbar commands are ignored although they are enabled, and a close request is
            // kept for later.
            BusyGuard busy;
            menu(QStringLiteral("mnuPreferences"));
            click(QStringLiteral("Patient"));
            QVERIFY(!WindowRegistry::find<frmPreferences>());
            QVERIFY(!WindowRegistry::find<frmSelectPatient>());
            m_main->close(); // deferred, not dropped
            QVERIFY(!m_main->isClosed());
        }
        // QTRY_VERIFY runs the event loop while it waits, so a close that is carried out from the
        // event queue gets its chance.
        QTRY_VERIFY(m_main->isClosed());
    }

    // Designed windows keep their frame: dragging a corner changes nothing. They use the
    // font the designs were made for.
    void designedWindowsHaveFixedFramesAndTheDesignedFont()
    {
        // The font is checked where this file is installed; on other systems the rest of the test
        // still runs with the font in use there.
        if (QFile::exists(QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf"))) {
            QCOMPARE(QApplication::font().family(), QStringLiteral("MS Sans Serif"));
            QCOMPARE(QApplication::font().pointSize(), 8);
        }
        const QList<Form *> forms{WindowRegistry::show<frmSelectPatient>(), WindowRegistry::show<frmEditPatient>(),
                                  WindowRegistry::show<frmListPrograms>(), WindowRegistry::show<frmPreferences>(),
                                  WindowRegistry::show<frmExerciseSelection>()};
        for (Form *f : forms) {
            QWidget *frame = f->frame();
            // Equal minimum and maximum sizes are how Qt fixes a widget's size. The resize below
            // asks for 40 by 30 pixels more and is clamped back, so the size must equal the one
            // taken before.
            QVERIFY2(frame->minimumSize() == frame->maximumSize(), qPrintable(f->caption()));
            const QSize before = frame->size();
            frame->resize(before + QSize(40, 30));
            QCOMPARE(frame->size(), before);
            QCOMPARE(f->font().family(), QApplication::font().family());
        }
        // Captions show whole at the designed sizes ("Print Patient's Cover Sheet").
        for (QCheckBox *b : WindowRegistry::find<frmPreferences>()->findChildren<QCheckBox *>()) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            // The text does not begin at the left edge but where the style places it, after the
            // box. If it starts at 20 and is 130 pixels wide, the check box needs 150, and a
            // narrower design would cut the caption.
            const int textLeft = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b).left();
            const int needed = textLeft + b->fontMetrics().horizontalAdvance(b->text());
            QVERIFY2(needed <= b->width(),
                     qPrintable(QStringLiteral("%1: %2 > %3").arg(b->text()).arg(needed).arg(b->width())));
        }
    }

    // The title has three forms: the bare program name as built, the "No Patient Selected" suffix
    // after UpdateCaption without a PatientID, and the patient's name once there is one. Changing
    // gProgram does not touch the title by itself; UpdateCaption must be called.
    void captionFollowsThePatient()
    {
        QCOMPARE(m_main->windowTitle(), QStringLiteral("CRN Trainora"));
        m_main->UpdateCaption();
        QCOMPARE(m_main->windowTitle(), QStringLiteral("CRN Trainora - No Patient Selected"));
        gProgram.PatientID = 4;
        gProgram.PatientName = QStringLiteral("O'Brien, Pat");
        m_main->UpdateCaption();
        QCOMPARE(m_main->windowTitle(), QStringLiteral("CRN Trainora Patient: O'Brien, Pat"));
        QCOMPARE(m_main->AppPathAndFName(QStringLiteral("~TEMP.MDB")), m_env->path(QStringLiteral("~TEMP.MDB")));
    }

    void startUpRunsInOrderAndEndsIdle()
    {
        // The environment has the databases open for the other tests, but startUp() opens them
        // itself, so they are closed first.
        CloseDatabases();
        // An empty CRN.MDB in the program folder is enough to bring up the notice about a previous
        // database. The temporary QFile closes at the end of the statement and leaves the file
        // behind.
        QFile(m_env->path(QStringLiteral("CRN.MDB"))).open(QIODevice::WriteOnly);
        {
            // The inner block destroys the QSettings object, which writes its values out before
            // startUp() reads them. Tips are switched off because the tip is a modal window that
            // would hold the start-up until someone closes it.
            QSettings s(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
            s.setValue(QStringLiteral("Options/ShowTips"), QStringLiteral("False"));
            s.setValue(QStringLiteral("Options/Picture"),
                       QStringLiteral(CORVANE_TEST_MEDIUM_DIR) + QStringLiteral("/PICTURE/"));
        }
        ScriptedDialogs seam;
        QCOMPARE(m_main->startUp(), mdiCRN::StartResult::Running);
        QCOMPARE(gToolbarState, ToolbarState::NoPatient);
        QCOMPARE(gMenuState, MenuState::AllEnabled);
        QCOMPARE(gSelectionMode, SelectionMode::Nothing);
        // The selection window is loaded during the start-up but stays hidden, so find() returns
        // it while isShown() is false.
        QVERIFY(WindowRegistry::find<frmExerciseSelection>());
        QVERIFY(!WindowRegistry::isShown<frmExerciseSelection>());
        QVERIFY(m_main->MediaAvailable());
        QCOMPARE(m_main->windowTitle(), QStringLiteral("CRN Trainora"));
        QCOMPARE(seam.messages().size(), 1);
        QCOMPARE(seam.asked().first().request.title, QStringLiteral("Previous Database Detected"));
        QCOMPARE(seam.messages().first(),
                 QStringLiteral("You have a previous version of the CRN Database.\r\n"
                                "Run the Corvane Database Ugrade program to import your data."));
        QVERIFY(gMainDb && gLibraryRs && gZoom == 1.0f);
        // The main window holds the selection window whole.
        QWidget *frame = WindowRegistry::find<frmExerciseSelection>()->frame();
        QVERIFY2(m_main->mdiArea()->viewport()->width() >= frame->width()
                     && m_main->mdiArea()->viewport()->height() >= frame->height(),
                 qPrintable(QStringLiteral("area %1x%2, window %3x%4")
                                .arg(m_main->mdiArea()->width())
                                .arg(m_main->mdiArea()->height())
                                .arg(frame->width())
                                .arg(frame->height())));
    }

    // A window manager places the window where it likes when it maps it; the start-up's
    // corner wins all the same.
    void startUpPutsTheWindowInTheCornerAfterTheWindowManager()
    {
        // Plays the window manager: on the first expose event of the managed window it moves that
        // window away, once, and lets the event continue. A later positioning by the program must
        // then win.
        struct WindowManager : QObject
        {
            QWidget *managed = nullptr;
            bool placed = false;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                // windowHandle() is null until the native window exists, and a null handle matches
                // no watched object. placed is set before the move, so events caused by the move
                // cannot trigger a second one.
                if (!placed && event->type() == QEvent::Expose && managed->windowHandle() == watched) {
                    placed = true;
                    managed->move(200, 150);
                }
                return false;
            }
        } manager;
        manager.managed = m_main.get();
        // The filter goes on the application because the native window that receives the expose
        // event may not exist yet at this point.
        qApp->installEventFilter(&manager);
        CloseDatabases();
        gShowTips = false;
        {
            QSettings s(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
            s.setValue(QStringLiteral("Options/ShowTips"), QStringLiteral("False"));
        }
        ScriptedDialogs seam;
        QCOMPARE(m_main->startUp(), mdiCRN::StartResult::Running);
        QTRY_VERIFY(manager.placed);
        qApp->removeEventFilter(&manager);
        // The program's own placement can still be waiting in the event queue after the fake move,
        // so pending events run before the position is compared.
        QCoreApplication::processEvents();
        QCOMPARE(m_main->pos(), QPoint(Twips::px(1), Twips::px(1)));
    }

    // The child windows' title bars show no picture of their own.
    void childWindowsShowNoIcon()
    {
        const QList<Form *> forms{WindowRegistry::show<frmPreferences>(), WindowRegistry::show<frmSelectPatient>()};
        for (Form *f : forms) {
            const QIcon icon = f->subWindow()->windowIcon();
            // An unset icon would make Qt fall back to that of the parent or the application. The
            // windows therefore carry an icon that exists but is transparent, and the loops below
            // check that every pixel has alpha 0.
            QVERIFY2(!icon.isNull(), qPrintable(f->caption()));
            const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    QCOMPARE(qAlpha(image.pixel(x, y)), 0);
        }
    }

    void startUpEndsOnAFileThatIsNotOursBeforeWritingAnything()
    {
        CloseDatabases();
        // The valid database is replaced by a plain text file of the same name, so the file is
        // present and readable but its content is not a database.
        QFile::remove(m_env->path(QStringLiteral("Picklist.MDB")));
        QFile foreign(m_env->path(QStringLiteral("Picklist.MDB")));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("not a database");
        foreign.close();
        ScriptedDialogs seam;
        QCOMPARE(m_main->startUp(), mdiCRN::StartResult::Failed);
        QCOMPARE(seam.messages().size(), 1);
        QVERIFY(seam.messages().first().contains(m_env->path(QStringLiteral("Picklist.MDB"))));
        QVERIFY(!gMainDb);
        // Closing is part of the check: after a failed start the shut-down must not save settings
        // either, so they are read after it.
        m_main->close();
        QSettings s(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
        QVERIFY(s.childGroups().isEmpty()); // nothing was written
    }

    void shutDownClosesChildrenFirstThenAsksThenWrites()
    {
        // The question must come after the child windows have closed.
        struct OrderDialogs : ScriptedDialogs
        {
            // Starts as true so that the check below fails if no question is asked; messageBox()
            // must run and find the window gone to make it false.
            bool childOpenAtQuestion = true;
            MsgResult messageBox(const MessageRequest &r) override
            {
                childOpenAtQuestion = WindowRegistry::find<frmPreferences>() != nullptr;
                return ScriptedDialogs::messageBox(r);
            }
        } seam;
        // With No the change is dropped, so nothing is stored and one message is all there is. The
        // databases are closed and the settings written all the same.
        seam.answer(MsgResult::No);
        gMainDb->Execute(QStringLiteral("INSERT INTO Patient (PatientID, FullName) VALUES (5, 'P')"));
        gProgram.PatientID = 5;
        gProgram.Modified = true;
        gPrintCallLine = true;
        WindowRegistry::show<frmPreferences>();
        m_main->close();
        QVERIFY(m_main->isClosed());
        QCOMPARE(seam.messages(), QStringList{QStringLiteral("Save current exercise program in database")});
        QVERIFY(!seam.childOpenAtQuestion);
        QCOMPARE(seam.asked().first().request.title, QStringLiteral("Exercise Program Modified"));
        QVERIFY(!gMainDb && !gLibraryRs);
        QSettings s(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
        QCOMPARE(s.value(QStringLiteral("Options/PrintCallCRN")).toString(), QStringLiteral("True"));
        m_main->close(); // a second close does nothing
        QCOMPARE(seam.messages().size(), 1);
    }

    void aSecondPrintQueuedDuringTheFirstDoesNotRun()
    {
        ScriptedDialogs seam;
        FakePrinting printing;
        gPrintPatientCover = false;
        m_main->UpdateToolbar(ToolbarState::PatientCurrent);
        // The first command lets events through when it shows its status text.
        QTimer::singleShot(0, m_main.get(), [this] { click(QStringLiteral("Print")); });
        click(QStringLiteral("Print"));
        QCoreApplication::processEvents();
        QCOMPARE(printing.jobs, QStringList{QStringLiteral("2")});
        QCOMPARE(seam.count(QStringLiteral("printer")), 0);
    }

    void startUpShowsTheTipBetweenTheLibraryAndTheNotices()
    {
        CloseDatabases();
        QFile(m_env->path(QStringLiteral("CRN.MDB"))).open(QIODevice::WriteOnly);
        ScriptedDialogs seam;
        bool tipSeen = false;
        bool selectionLoaded = false;
        // This value and the -1 below match no expected result, so a tip that did not appear
        // cannot pass as one seen at the right moment.
        ToolbarState toolbarWhileTip = ToolbarState(-1);
        int messagesBeforeTip = -1;
        QTimer poll;
        // startUp() does not return while the modal tip is open, but the tip's event loop still
        // serves timers. The poll finds the tip, records what has been done so far and then clicks
        // OK, without which the start-up would not go on.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *tip = qobject_cast<frmTip *>(QApplication::activeModalWidget());
            // After the click the tip may still be the active modal widget at the next tick, so
            // tipSeen keeps the recorded values from being overwritten.
            if (!tip || tipSeen)
                return;
            tipSeen = true;
            selectionLoaded = WindowRegistry::find<frmExerciseSelection>() != nullptr;
            toolbarWhileTip = gToolbarState;
            messagesBeforeTip = int(seam.messages().size());
            tip->cmdOK->click();
        });
        poll.start(5);
        QCOMPARE(m_main->startUp(), mdiCRN::StartResult::Running);
        QVERIFY(tipSeen);
        QVERIFY(selectionLoaded);
        // The library and the selection window are ready at this point, but the toolbar still
        // offers Help alone. It changes to its working state after the tip has been closed.
        QCOMPARE(toolbarWhileTip, ToolbarState::HelpOnly);
        QCOMPARE(messagesBeforeTip, 0);
        QCOMPARE(seam.asked().last().request.title, QStringLiteral("Previous Database Detected"));
    }

    void unreadableSettingsEndTheStartUpAndAreLeftAlone()
    {
        CloseDatabases();
        const QString conf = m_env->configDir() + QStringLiteral("/Corvane/Corvane.conf");
        QDir().mkpath(m_env->configDir() + QStringLiteral("/Corvane"));
        static const char raw[] = "[Options\n\xff\xfe=\x00garbage";
        // The length is given explicitly because the data contains a zero byte, at which a length
        // taken from the string would stop. The subtraction leaves out the terminating zero that
        // the compiler adds.
        const QByteArray garbage(raw, sizeof raw - 1);
        QFile f(conf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(garbage);
        f.close();
        ScriptedDialogs seam;
        QCOMPARE(m_main->startUp(), mdiCRN::StartResult::Failed);
        QVERIFY(seam.messages().first().contains(conf));
        // The file is compared after the close, so neither the failed start nor the shut-down may
        // have rewritten it, byte for byte.
        m_main->close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), garbage);
    }

    // A library value the program cannot hold ends the start-up with a message naming the
    // library file, never with an abort.
    void startUpEndsOnALibraryValueOutOfItsRange_data()
    {
        QTest::addColumn<QString>("update");
        // A signed 16-bit value ends at 32767, so 40000 is a valid number for the file but not for
        // the program. The second row covers a value of the wrong type in a numeric column.
        QTest::newRow("VideoReps beyond 16 bits") << QStringLiteral("UPDATE ExerciseLibrary SET VideoReps = 40000");
        QTest::newRow("Reps holding text") << QStringLiteral("UPDATE ExerciseLibrary SET Reps = 'ten'");
    }
    void startUpEndsOnALibraryValueOutOfItsRange()
    {
        QFETCH(QString, update);
        CloseDatabases();
        const QString library = m_env->path(QStringLiteral("Exercise Library.MDB"));
        {
            // Files made before the columns checked their ranges can hold such values.
            db::Workspace ws;
            auto file = ws.OpenDatabase(library);
            // SQLite applies this setting to the connection, so it allows the update here and does
            // not affect the connection the start-up opens later.
            file->Execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
            file->Execute(update);
        }
        ScriptedDialogs seam;
        QCOMPARE(m_main->startUp(), mdiCRN::StartResult::Failed);
        QCOMPARE(seam.messages().size(), 1);
        QVERIFY2(seam.messages().first().contains(library), qPrintable(seam.messages().first()));
        QVERIFY(!gMainDb);
        QVERIFY(!WindowRegistry::find<frmExerciseSelection>());
        m_main->close();
        QSettings s(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
        QVERIFY(s.childGroups().isEmpty()); // nothing was written
    }

    // A database file the user may not read, or a program folder the user may not write
    // (its files can be), ends the start-up with a message that says so, naming the file or
    // the folder, before anything is written. Root may read and write everything, so as
    // root the case runs again as an unprivileged user.
    void startUpEndsOnFilesTheUserCannotUse_data()
    {
        QTest::addColumn<QString>("file"); // empty: the program folder
        QTest::addColumn<QStringList>("said");
        QTest::newRow("unreadable file") << QStringLiteral(
            "Picklist.MDB") << QStringList{QStringLiteral("cannot be read"), QStringLiteral("Permission denied")};
        QTest::newRow("unwritable folder")
            << QString()
            << QStringList{QStringLiteral("cannot be written, so the database files in it "
                                          "cannot be changed")};
    }
    void startUpEndsOnFilesTheUserCannotUse()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, said);
        // The child repeats this very row. A case that could not be run becomes a skip, an empty
        // result is a pass, and other output fails the row with the child's text as the message.
        if (::geteuid() == 0) {
            QString why;
            const auto failed = rerunUnprivileged(&why);
            if (!failed)
                QSKIP(qPrintable(why));
            QVERIFY2(failed->isEmpty(), failed->constData());
            return;
        }
        CloseDatabases();
        {
            QSettings s(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
            s.setValue(QStringLiteral("Options/ShowTips"), QStringLiteral("False"));
        }
        const QString blocked = file.isEmpty() ? m_env->programDir() : m_env->path(file);
        const QFileDevice::Permissions before = QFile(blocked).permissions();
        // QVERIFY and QCOMPARE leave the function on failure, so the permissions are put back by a
        // destructor. Otherwise the environment could be left with a folder it is not able to
        // clean up.
        struct Restore
        {
            QString path;
            QFileDevice::Permissions permissions;
            ~Restore() { QFile::setPermissions(path, permissions); }
        } restore{blocked, before};
        // The folder keeps read and search rights, so its files can still be found and opened but
        // none can be created in it. The file loses its rights altogether.
        QVERIFY(QFile::setPermissions(blocked, file.isEmpty() ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                              : QFileDevice::Permissions()));
        ScriptedDialogs seam;
        const mdiCRN::StartResult result = m_main->startUp();
        // Taken before the close, because closing releases gMainDb and the later check would then
        // hold even if the start-up had opened the database. The close comes before the
        // comparisons, which may leave the function early.
        const bool opened = gMainDb != nullptr;
        m_main->close();
        QCOMPARE(result, mdiCRN::StartResult::Failed);
        QCOMPARE(seam.messages().size(), 1);
        for (const QString &text : said + QStringList{blocked})
            QVERIFY2(seam.messages().first().contains(text), qPrintable(seam.messages().first()));
        QVERIFY(!opened);
        QSettings s(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
        // The one key left is the one this test wrote above, so neither the start-up nor the close
        // added to it.
        QCOMPARE(s.allKeys(), QStringList{QStringLiteral("Options/ShowTips")}); // nothing more was written
    }

    void failedShutDownStepIsReportedAndTheSettingsStillWritten()
    {
        // Calls close() again from inside each message box, while the first close is still in
        // progress. Without a guard in the main window this would start a second unload and repeat
        // the question.
        struct ReclosingDialogs : ScriptedDialogs
        {
            mdiCRN *main = nullptr;
            MsgResult messageBox(const MessageRequest &r) override
            {
                main->close(); // a close during the unload does nothing
                return ScriptedDialogs::messageBox(r);
            }
        } seam;
        seam.main = m_main.get();
        gMainDb->Execute(QStringLiteral("INSERT INTO Patient (PatientID, FullName) VALUES (5, 'P')"));
        gProgram.PatientID = 5;
        gProgram.Modified = true;
        gProgram.NewProgram = true;
        gProgram.Provider = QString(41, QLatin1Char('p')); // more than the column holds
        gShowTips = false;
        m_main->close();
        QVERIFY(m_main->isClosed());
        // No answer is scripted, and the default one leads to saving. The save fails on the
        // Provider text, which gives the second message. The shut-down then carries on to the
        // settings, as the value read at the end shows.
        QCOMPARE(seam.messages().size(), 2); // the question, then the one error
        QVERIFY(seam.messages().at(1).contains(QLatin1String("Provider")));
        QCOMPARE(seam.asked().at(1).request.title, QStringLiteral("Error in Form_Unload"));
        QSettings s(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
        QCOMPARE(s.value(QStringLiteral("Options/ShowTips")).toString(), QStringLiteral("False"));
    }

    void shutDownAsksNothingWithoutAChange()
    {
        ScriptedDialogs seam;
        // A current patient alone must not bring up the question; it depends on the program having
        // been changed.
        gProgram.PatientID = 5;
        gProgram.Modified = false;
        m_main->close();
        QCOMPARE(seam.count(QStringLiteral("message")), 0);
    }

    void protocolBeingComposedNeverPrintsOrStoresAsThePatientsProgram()
    {
        ScriptedDialogs seam;
        gMainDb->Execute(QStringLiteral("INSERT INTO Patient (PatientID, FullName) VALUES (5, 'P')"));
        gProgram.PatientID = 5;
        gProgram.Modified = false;
        m_main->UpdateMenu(MenuState::AllEnabled);
        menu(QStringLiteral("mnuProtocolEditor"));
        auto *editor = WindowRegistry::find<frmProtocolEditor>();
        QVERIFY(editor && editor->isShown());
        // The protocol editor takes the patient commands off the toolbar, since from here until it
        // closes gProgram can hold the protocol instead of the patient's program.
        QCOMPARE(gToolbarState, ToolbarState::HelpOnly);
        editor->cmdOKCancel[1]->click(); // New
        auto *selection = WindowRegistry::find<frmExerciseSelection>();
        QVERIFY(selection && selection->isShown());
        QCOMPARE(gMenuState, MenuState::CommandsLocked);
        for (const char *name : {"mnuPrint", "mnuPreview"})
            QVERIFY(!m_main->menuItem(QString::fromLatin1(name))->isEnabled());
        // Dropping a tile marks gProgram as modified, although it is the protocol that changes. A
        // close that looked at this flag alone would ask to save the protocol as the patient's
        // program.
        selection->DropSelectedEx(19, {ProgramSlots::SourceKind::Tile, 0});
        QVERIFY(gProgram.Modified);
        // The program ends meanwhile: the patient's unchanged program comes back, so
        // there is nothing to ask about and no other window is shown.
        m_main->close();
        QVERIFY(m_main->isClosed());
        QCOMPARE(seam.count(QStringLiteral("message")), 0);
        // No exercises and no change are what the patient's program had before the editor was
        // opened, so the dropped tile has not been carried over into it.
        QCOMPARE(gNumExercises, qint16(0));
        QVERIFY(!gProgram.Modified);
    }
};

int main(int argc, char **argv)
{
    // Runs before the Application object is constructed, so what it prepares for the process is
    // already in place when Qt starts up.
    TestEnvironment::prepareProcess();
    Application app(argc, argv);
    MainWindowTest test;
    // Passing the arguments on lets one test or one row be chosen on the command line, which
    // rerunUnprivileged() depends on.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
