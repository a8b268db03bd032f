// The small windows of the main window: progress, splash, about box, tip of the day and
// preferences.

#include "core/AppError.h"
#include "core/modSettings.h"
#include "core/model/modGlobals.h"
#include "core/services/Dialogs.h"
#include "core/services/Services.h"
#include "gui/Application.h"
#include "gui/QtDialogs.h"
#include "gui/WindowRegistry.h"
#include "gui/frmProgress.h"
#include "mainwindow/frmAbout.h"
#include "mainwindow/frmPreferences.h"
#include "mainwindow/frmSplash.h"
#include "mainwindow/frmTip.h"
#include "support/FakePlatform.h"
#include "support/GuiActions.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

// Drives the small windows through mouse clicks and key presses and checks what reaches the user:
// captions, option globals, messages and shell calls. Around each run, init builds a fresh
// environment and a main window whose MDI area is handed to WindowRegistry, and cleanup takes them
// down in the reverse order. Registry windows are released through deferred deletion, so tests
// flush those events before they look a closed form up again. Fakes for dialogs, shell and
// registry are stack objects that last for one test, and their records accumulate over its steps.
class FormsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<QMainWindow> m_main;
    // Owned by m_main once it is the central widget, so it is not deleted here and is valid only
    // as long as m_main lives.
    QMdiArea *m_area = nullptr;

    // Creates or overwrites a file in the environment's folder. The QFile closes on return, so the
    // content is on disk before a window reads it. A failed open marks the test as failed but
    // returns from this helper only; the caller carries on.
    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile f(m_env->path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no window or
    // file carries over from one row to the next.
    void init()
    {
        m_env = std::make_unique<TestEnvironment>(false);
        m_main = std::make_unique<QMainWindow>();
        m_area = new QMdiArea;
        m_main->setCentralWidget(m_area);
        m_main->resize(640, 480);
        // Must come before the first registry call in a test, since MDI child forms are placed in
        // this area.
        WindowRegistry::setMainWindow(m_main.get(), m_area);
    }
    void cleanup()
    {
        // Forms go first because they may sit in the MDI area, which dies with the main window;
        // the environment goes last because the windows use its files.
        WindowRegistry::unloadAll();
        m_main.reset();
        m_env.reset();
    }

    // An error that escapes an event handler is shown once, titled after the receiver, and
    // the program goes on taking events; it never ends the program.
    void errorEscapingAnEventHandlerIsReportedAndTheLoopGoesOn()
    {
        // Throws a different kind of error on each of two user events: first an AppError with its
        // own number, then a plain standard exception. Other event types take the normal path.
        struct Throwing : QObject
        {
            int events = 0;
            bool event(QEvent *e) override
            {
                if (e->type() != QEvent::User)
                    return QObject::event(e);
                if (++events == 1)
                    throw AppError(3021, QStringLiteral("No current record."));
                throw std::runtime_error("broken");
            }
        } receiver;
        receiver.setObjectName(QStringLiteral("cmdOK"));
        ScriptedDialogs seam;
        // Both events are queued before the timer is set, so the second one shows that dispatch
        // continued after the first throw. The event queue takes ownership of the events.
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        bool later = false;
        QTimer::singleShot(0, [&] { later = true; });
        // Spins the event loop until the timer has fired; the timer is the proof that the loop
        // outlived both errors.
        QTRY_VERIFY(later);
        QCOMPARE(receiver.events, 2);
        // An AppError keeps its number, while a std::exception without one is reported as error 5
        // with its what() text.
        QCOMPARE(seam.messages(),
                 (QStringList{QStringLiteral("Error: 3021 No current record."), QStringLiteral("Error: 5 broken")}));
        QCOMPARE(seam.asked().first().request.title, QStringLiteral("Error in cmdOK"));
    }

    // The rows fit divisor = total / 32000 + 1 in whole numbers, and maximum = total / divisor.
    // For 64000 that is 2 + 1 = 3 and 64000 / 3 = 21333; 31999 still gives 1. A total of 0 yields
    // a maximum of 1, because a QProgressBar with the range 0 to 0 shows a busy indicator instead.
    void progressScalesAnyCount_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("lastValue");
        QTest::newRow("0") << 0 << 1 << 1 << 0;
        QTest::newRow("250") << 250 << 1 << 250 << 250;
        QTest::newRow("31999") << 31999 << 1 << 31999 << 31999;
        QTest::newRow("32000") << 32000 << 2 << 16000 << 16000;
        QTest::newRow("64000") << 64000 << 3 << 21333 << 21333;
    }
    void progressScalesAnyCount()
    {
        QFETCH(int, total);
        QFETCH(int, divisor);
        QFETCH(int, maximum);
        QFETCH(int, lastValue);
        frmProgress *p = WindowRegistry::get<frmProgress>();
        // Also shows the window; get alone does not ask for that.
        p->InitProgress(total);
        p->setCaption(QStringLiteral("Loading Exercise Library"));
        QVERIFY(p->isShown());
        QCOMPARE(p->divisor(), divisor);
        QCOMPARE(p->ProgressBar1->maximum(), maximum);
        // Takes the unscaled count and divides it itself, so callers keep passing real item
        // numbers: 32000 ends at 16000, the bar's maximum.
        p->UpdateProgress(total);
        QCOMPARE(p->ProgressBar1->value(), lastValue);
        p->DestroyProgress();
        // No event loop is running here, so the deferred deletion has to be pushed through by
        // hand; otherwise the old form could still be around for the next get.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The next use starts afresh with the designed caption.
        QCOMPARE(WindowRegistry::get<frmProgress>()->caption(), QStringLiteral("Building Report"));
    }

    void splashClosesAfterThreeTicksOrAtOnce()
    {
        // The interval is static and shared by all splash windows, so it is set before the window
        // is created.
        frmSplash::setTickInterval(20);
        {
            frmSplash s;
            QCOMPARE(s.lblVersion->text(), QStringLiteral("Version 3.6.0"));
            QCOMPARE(s.ticksLeft(), 3);
            QElapsedTimer t;
            t.start();
            s.exec();
            // Three ticks of 20 ms make 60 ms; the bound of 55 leaves a little room for timer
            // inaccuracy.
            QVERIFY(t.elapsed() >= 55);
            QCOMPARE(s.ticksLeft(), 0);
        }
        // With a minute per tick none can elapse during the checks below, so a count still at 3
        // proves that the input closed the window and not the timer.
        frmSplash::setTickInterval(60000);
        {
            frmSplash s(m_main.get());
            s.show();
            // Centred on the screen, not on its owner.
            QCOMPARE(s.frameGeometry().center(), s.screen()->geometry().center());
            QTest::keyClick(&s, Qt::Key_A);
            QVERIFY(!s.isVisible());
            QCOMPARE(s.result(), int(QDialog::Accepted));
            QCOMPARE(s.ticksLeft(), 3);
        }
        {
            frmSplash s;
            s.show();
            // The click lands on a child widget, not on the window itself, and must close the
            // splash all the same.
            QTest::mouseClick(s.Frame1, Qt::LeftButton);
            QVERIFY(!s.isVisible());
            QCOMPARE(s.ticksLeft(), 3);
        }
        // The static interval outlives this test, so it is set to one second again for later
        // users.
        frmSplash::setTickInterval(1000);
    }

    void aboutBoxShowsIdentityAndStartsTheInfoTool()
    {
        ScriptedDialogs seam;
        FakeShell shell;
        // Decides whether a start succeeds: it fails for the one missing path and works for
        // anything else.
        shell.answer = [](const QString &p) { return p != QLatin1String("/missing/tool"); };
        // A reference, not a copy, so starts made by later clicks show up in it.
        const QStringList &started = shell.started;
        FakeRegistry registry;
        frmAbout *about = WindowRegistry::show<frmAbout>();
        QCOMPARE(about->caption(), QStringLiteral("About CRN Trainora"));
        QCOMPARE(about->lblVersion->text(), QStringLiteral("Version 3.6.0"));
        QCOMPARE(about->lblDescription->text(), QStringLiteral("Build custom exercise programs for your patients."));
        // Line breaks are counted, not lines: two breaks make three lines, and three make four.
        QCOMPARE(about->lblVIRU[0]->text().count(QLatin1Char('\n')), 2);
        QCOMPARE(about->lblVIRU[1]->text().count(QLatin1Char('\n')), 3);

        const QString unavailable = QStringLiteral("System Information Is Unavailable At This Time");
        // No registry file at all.
        QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
        QCOMPARE(seam.messages(), QStringList{unavailable});
        // The first place names a missing program: the second is not tried.
        registry.values = {{QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO\\PATH"),
                            QStringLiteral("/missing/tool")},
                           {QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location\\MSINFO"),
                            QStringLiteral("/opt")}};
        QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
        // The attempt is recorded even though the shell refused it. Had the second place been
        // tried, /opt would have led to another entry or check.
        QCOMPARE(started, QStringList{QStringLiteral("/missing/tool")});
        QCOMPARE(seam.messages().size(), 2);
        // Only the second place, with the tool in that folder.
        writeFile(QStringLiteral("MSINFO32.EXE"), "");
        // Assigning replaces the whole map, so the first place is gone. The value here is a folder
        // to which the program name is added, unlike the first place, which holds a complete path.
        registry.values = {{QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location\\MSINFO"), m_env->programDir()}};
        QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
        QCOMPARE(started.last(), m_env->path(QStringLiteral("MSINFO32.EXE")));
        // The message count is cumulative: still 2 means that this click raised no message.
        QCOMPARE(seam.messages().size(), 2);
        // The registry value stays while the file goes, so the third message shows that the tool's
        // existence is checked on disk.
        QFile::remove(m_env->path(QStringLiteral("MSINFO32.EXE")));
        QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
        QCOMPARE(seam.messages().size(), 3);
        // Enter and Esc close it.
        QTest::keyClick(about, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::find<frmAbout>());
        QTest::keyClick(WindowRegistry::show<frmAbout>(), Qt::Key_Return);
        QVERIFY(!WindowRegistry::find<frmAbout>());
    }

    void tipWindowShowsTipsAndTurnsThemOff()
    {
        // Lower case here and upper case in the next test: both spellings must be found. The CR of
        // the line end must not remain in the tip text.
        writeFile(QStringLiteral("tipofday.txt"), "Only tip\r\n");
        gShowTips = true;
        {
            // The window is not shown in this block, so the file and the option must already be
            // read during construction.
            frmTip tip;
            QCOMPARE(tip.lblTipText->text(), QStringLiteral("Only tip"));
            // With a single tip, Next has to come back to that same tip each time.
            for (int i = 0; i < 5; ++i) {
                QTest::mouseClick(tip.cmdNextTip, Qt::LeftButton);
                QCOMPARE(tip.lblTipText->text(), QStringLiteral("Only tip"));
            }
            QVERIFY(tip.chkLoadTipsAtStartup->isChecked());
            tip.chkLoadTipsAtStartup->setChecked(false);
            QTest::mouseClick(tip.cmdOK, Qt::LeftButton);
            QVERIFY(!gShowTips);
        }
        QVERIFY(SaveSettings());
        // Discards the options held in memory between saving and loading, so the check that
        // follows looks at what was stored.
        ResetGlobals();
        LoadSettings();
        QVERIFY(!gShowTips);
        // Esc acts as OK.
        gShowTips = true;
        {
            frmTip tip;
            tip.show();
            tip.chkLoadTipsAtStartup->setChecked(false);
            QTest::keyClick(&tip, Qt::Key_Escape);
            QVERIFY(!gShowTips);
        }
        // Unticked, then the close box: the option stays as it was.
        gShowTips = true;
        {
            frmTip tip;
            tip.show();
            tip.chkLoadTipsAtStartup->setChecked(false);
            tip.close();
            QVERIFY(gShowTips);
        }
    }

    void tipsInTurnBlankLinesAndMissingFile()
    {
        writeFile(QStringLiteral("TIPOFDAY.TXT"), "one\n\nthree\n");
        {
            frmTip tip;
            // A blank line in the middle counts as a tip, while the final line break does not add
            // a fourth, empty one.
            QCOMPARE(tip.tips(), (QStringList{"one", "", "three"}));
            QSet<QString> seen;
            // The order is left open: 200 clicks give each of the three tips ample chance to
            // appear, the blank one included. Tip numbers run from 1, so 0 or 4 would be out of
            // range.
            for (int i = 0; i < 200; ++i) {
                QTest::mouseClick(tip.cmdNextTip, Qt::LeftButton);
                seen.insert(tip.lblTipText->text());
                QVERIFY(tip.currentTip() >= 1 && tip.currentTip() <= 3);
            }
            QCOMPARE(seen.size(), 3);
        }
        QFile::remove(m_env->path(QStringLiteral("TIPOFDAY.TXT")));
        // A new window is needed, as the earlier one had already loaded its tips. Without the file
        // a substitute text is shown, and Next must leave it alone.
        frmTip tip;
        QVERIFY(tip.lblTipText->text().startsWith(QLatin1String("That the TIPOFDAY.TXT file was not found? ")));
        const QString before = tip.lblTipText->text();
        QTest::mouseClick(tip.cmdNextTip, Qt::LeftButton);
        QCOMPARE(tip.lblTipText->text(), before);
    }

    // The first column names the way the window is closed, the second whether the edits should
    // reach the globals.
    void preferencesChangeTheOptionsOnlyOnOK_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("changed");
        QTest::newRow("OK") << QStringLiteral("OK") << true;
        QTest::newRow("Cancel") << QStringLiteral("Cancel") << false;
        QTest::newRow("close box") << QStringLiteral("close") << false;
    }
    void preferencesChangeTheOptionsOnlyOnOK()
    {
        QFETCH(QString, how);
        QFETCH(bool, changed);
        // Starting values are the opposite of the edits made below, so each option flips when they
        // are accepted. That is why the later checks expect !changed for cover and tips but
        // changed for the call line.
        gPrintPatientCover = true;
        gPrintCallLine = false;
        gShowTips = true;
        frmPreferences *prefs = WindowRegistry::show<frmPreferences>();
        QCOMPARE(prefs->caption(), QStringLiteral("Preferences"));
        // A child window is centred in the main window's width, at the top.
        QCOMPARE(prefs->subWindow()->pos(), QPoint((m_main->width() - prefs->subWindow()->width()) / 2, 0));
        QVERIFY(prefs->chkPrintCover->isChecked() && !prefs->chkCallCRN->isChecked()
                && prefs->chkShowTips->isChecked());
        QCOMPARE(prefs->chkCallCRN->text(), QStringLiteral("Print \"Call CRN\" prompt"));
        prefs->chkPrintCover->setChecked(false);
        prefs->chkCallCRN->setCheckState(Qt::PartiallyChecked); // a greyed box counts as ticked
        prefs->chkShowTips->setChecked(false);
        // The close box belongs to the MDI subwindow around the form, so that is what gets closed.
        // The two buttons are found by object name: index 0 is OK and index 1 is Cancel.
        if (how == QLatin1String("close"))
            prefs->subWindow()->close();
        else
            QTest::mouseClick(prefs->findChild<QAbstractButton *>(how == QLatin1String("OK")
                                                                      ? QStringLiteral("cmdOKCancel_0")
                                                                      : QStringLiteral("cmdOKCancel_1")),
                              Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::find<frmPreferences>());
        QCOMPARE(gPrintPatientCover, !changed);
        QCOMPARE(gPrintCallLine, changed);
        QCOMPARE(gShowTips, !changed);
        // They survive a restart.
        QVERIFY(SaveSettings());
        ResetGlobals();
        LoadSettings();
        QCOMPARE(gPrintCallLine, changed);
    }

    void preferencesEditOpensTheCoverText()
    {
        writeFile(QStringLiteral("cover.txt"), "x");
        FakeShell shell;
        // The shell reports failure, yet the attempt is still recorded and must be the only one.
        shell.answer = [](const QString &) { return false; };
        QTest::mouseClick(WindowRegistry::show<frmPreferences>()->cmdEditCoverSheet, Qt::LeftButton);
        QCOMPARE(shell.opened, QStringList{m_env->path(QStringLiteral("cover.txt"))});
    }

    // In a child window Enter presses the command button that has the focus, as Space
    // does; from a text box or a check box it presses the default button, if there is one.
    void enterPressesTheFocusedButtonElseTheDefault()
    {
        m_main->show();
        // Keyboard focus takes effect only in an active window, so the setFocus calls below depend
        // on this wait.
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        FakeShell shell;
        gPrintCallLine = false;
        frmPreferences *prefs = WindowRegistry::show<frmPreferences>();
        prefs->cmdEditCoverSheet->setFocus();
        QTest::keyClick(prefs->cmdEditCoverSheet, Qt::Key_Return);
        // If Enter had gone to OK instead, the form would have closed and nothing would have been
        // opened.
        QCOMPARE(shell.opened.size(), 1);
        prefs->chkCallCRN->setChecked(true);
        QToolButton *ok = button(prefs, 0);
        ok->setFocus();
        // The keypad's Enter has a key code of its own, separate from Key_Return, so both must be
        // handled. Storing the option and closing the form prove that OK was pressed.
        QTest::keyClick(ok, Qt::Key_Enter, Qt::KeypadModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::find<frmPreferences>());
        QVERIFY(gPrintCallLine);

        // A minimal child form with a text box, a check box, a default button and another button.
        // Its button handlers log their names, so the order of presses can be compared. The
        // constructor takes just a parent, which is how the registry can create it.
        struct Entry : Form
        {
            explicit Entry(QWidget *parent) : Form(Kind::MdiChild, parent)
            {
                text = new QLineEdit(this);
                box = new QCheckBox(QStringLiteral("&Box"), this);
                box->move(0, 30);
                defaultButton = new QPushButton(QStringLiteral("OK"), this);
                defaultButton->move(0, 60);
                defaultButton->setDefault(true);
                other = new QPushButton(QStringLiteral("Other"), this);
                other->move(0, 90);
                connect(defaultButton, &QPushButton::clicked, this, [this] { pressed << QStringLiteral("OK"); });
                connect(other, &QPushButton::clicked, this, [this] { pressed << QStringLiteral("Other"); });
            }
            QLineEdit *text;
            QCheckBox *box;
            QPushButton *defaultButton;
            QPushButton *other;
            QStringList pressed;
        };
        Entry *entry = WindowRegistry::show<Entry>();
        const auto enterIn = [](QWidget *w) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
        };
        enterIn(entry->text);
        enterIn(entry->box);
        // Enter must go past the check box to the default button and leave the tick alone; Space
        // is the key that toggles it.
        QVERIFY(!entry->box->isChecked());
        enterIn(entry->other);
        // The text box and the check box each lead to the default OK; the focused Other button
        // takes precedence over it.
        QCOMPARE(entry->pressed, (QStringList{"OK", "OK", "Other"}));
        // Without a default button Enter in a text box presses nothing.
        entry->defaultButton->setDefault(false);
        enterIn(entry->text);
        QCOMPARE(entry->pressed.size(), 3);
    }

    // The window manager shortens a title that is wider than its window: a message box is
    // at least as wide as its title in the bold title-bar font with the frame's buttons.
    void messageBoxesAreWideEnoughForTheirTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("image editor") << QStringLiteral("Image Editor Not Found")
                                      << QStringLiteral("Can't find CRN Image Editor");
        QTest::newRow("list full") << QStringLiteral("Exercise list full")
                                   << QStringLiteral("No room for more exercises.\r\nPlease delete one first.");
    }
    void messageBoxesAreWideEnoughForTheirTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        // Installs the real Qt dialogs, since a scripted answer would have no width to measure.
        // Held by pointer so that the installation can end as soon as the box is closed.
        auto installed = std::make_unique<ServiceInstaller>();
        installed->install<Dialogs>(std::make_unique<QtDialogs>());
        int width = 0;
        // MsgBox blocks in its own modal loop, so the box can only be reached from a timer that
        // runs inside that loop. Ticks that come before the box is up do nothing.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // Read before the click, because the box is gone once MsgBox returns. If no box is
                // ever seen, width stays 0 and the final check fails.
                width = box->width();
                box->button(QMessageBox::Ok)->click();
            }
        });
        poll.start(5);
        QCOMPARE(MsgBox(text, MsgButtons::OK, MsgIcon::Exclamation, title), MsgResult::OK);
        installed.reset();
        QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        font.setBold(true);
        const QFontMetrics metrics(font);
        // Three font heights stand for the frame's buttons: a title 180 pixels wide in a font 20
        // high needs 180 + 60 = 240.
        const int needed = metrics.horizontalAdvance(title) + 3 * metrics.height();
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }
};

// Process preparation comes before the application object, which reads its surroundings as it is
// constructed. Application is used in place of a plain QApplication because the error test relies
// on exceptions being caught during event dispatch. The exit code is the result of qExec, which is
// 0 when all tests pass.
int main(int argc, char **argv)
{
    TestEnvironment::prepareProcess();
    Application app(argc, argv);
    FormsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_forms.moc"
