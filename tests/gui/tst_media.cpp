// The media windows driven as a user would: pointing the folders at a medium, copying
// it to the hard drive (with a file that cannot be copied), locating folders with the
// file dialog, and the pictures-not-found window at start-up.

#include "core/files/FileResolver.h"
#include "core/model/modGlobals.h"
#include "core/schema/modDatabases.h"
#include "gui/Application.h"
#include "gui/frmProgress.h"
#include "library/frmCheckMedia.h"
#include "library/frmLibrary.h"
#include "library/frmMedia.h"
#include "library/frmPicklistEditor.h"
#include "mainwindow/frmSplash.h"
#include "mainwindow/mdiCRN.h"
#include "support/GuiActions.h"
#include "support/GuiHarness.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTimer>
#include <QtTest>

namespace {

// Creates the missing parent folders first, because opening a QFile never does. WriteOnly
// truncates, so an existing file is replaced. A failure ends the whole run through qFatal: a
// QVERIFY here would only return from this helper and let the test go on without its file.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
}

// A file that cannot be opened reads as empty, just like an empty one. Comparing with non-empty
// content therefore also proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A medium as it mounts: folder names in any case.
struct Medium
{
    // The folder is deleted with the Medium, so a Medium has to outlive the click that reads from
    // it.
    QTemporaryDir dir;
    QString path(const QString &rel) const { return QDir(dir.path()).filePath(rel); }
    void add(const QString &rel, const QByteArray &content = "x") const { writeFile(path(rel), content); }
};

// Adds the folder to the drive list before selecting it by its text, as a temporary folder is not
// a drive the list would offer. Once a click closes the window, ask WindowRegistry about it rather
// than using the returned pointer.
frmCheckMedia *openCheckMedia(const QString &drive)
{
    auto *w = WindowRegistry::show<frmCheckMedia>();
    w->Drive1->addItem(drive);
    w->Drive1->setCurrentIndex(w->Drive1->findText(drive));
    return w;
}

// Finds the button by its "tag" property, so the tests do not depend on the order of the array. An
// unknown tag ends the run; qFatal does not return, hence no value after the loop.
QToolButton *location(frmCheckMedia *w, const QString &tag)
{
    for (QToolButton *b : w->cmdPictureLocation)
        if (b->property("tag").toString() == tag)
            return b;
    qFatal("no button %s", qPrintable(tag));
}

} // namespace

class tst_Media : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { frmSplash::setTickInterval(5); }
    // Gives each test a fresh harness and known globals. The harness comes first because gIconPath
    // lies inside its environment. Pictures and movies start at folders that do not exist, so any
    // switch shows up, and gCdDrive differs from the drives the tests choose, so a test can tell
    // that it was neither used nor changed.
    void init()
    {
        m_harness = std::make_unique<GuiHarness>();
        gCdDrive = m_otherDrive.path();
        gIconPath = m_harness->env.path(QStringLiteral("ICON/"));
        gPicturePath = QStringLiteral("/nowhere/PICTURE/");
        gMoviePath = QStringLiteral("/nowhere/MOVIE/");
    }
    // Destroys the old harness before init() builds the next; assigning over it would construct
    // the new one while the old still existed. Resetting is harmless when a test stopped early and
    // left the pointer null.
    void cleanup() { m_harness.reset(); }

    void cdPointsTheFoldersAtTheChosenDrive()
    {
        Medium cd;
        cd.add(QStringLiteral("picture/385_1.jpg"));
        // An empty movie folder is enough to be accepted. The lower-case "picture" and upper-case
        // "MOVIE" check that names match in any case and that the resulting paths keep the
        // spelling on the medium, with a slash added.
        QDir().mkpath(cd.path(QStringLiteral("MOVIE")));
        auto *w = openCheckMedia(cd.dir.path());
        QCOMPARE(w->caption(), QStringLiteral("Exericse Pictures Not Found"));
        click(location(w, QStringLiteral("CD")));
        QCOMPARE(gPicturePath, cd.path(QStringLiteral("picture")) + QLatin1Char('/'));
        QCOMPARE(gMoviePath, cd.path(QStringLiteral("MOVIE")) + QLatin1Char('/'));
        QCOMPARE(gCdDrive, m_otherDrive.path());
        QCOMPARE(gIconPath, m_harness->env.path(QStringLiteral("ICON/")));
        QVERIFY(!WindowRegistry::find<frmCheckMedia>());
        QCOMPARE(m_harness->dialogs.count(QStringLiteral("message")), 0);
    }

    // Both buttons must refuse the same medium in the same way; each row runs with its own init()
    // and cleanup().
    void aDriveWithoutThePicturesIsReportedAndChangesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("CD") << "CD";
        QTest::newRow("Hard Drive") << "HardDrive";
    }
    void aDriveWithoutThePicturesIsReportedAndChangesNothing()
    {
        QFETCH(QString, button);
        Medium cd;
        // The folder is there but 385_1 is not, the picture that every accepted medium in these
        // tests contains. A Picture folder alone does not qualify.
        cd.add(QStringLiteral("Picture/1_1.JPG"));
        auto *w = openCheckMedia(cd.dir.path());
        click(location(w, button));
        QCOMPARE(m_harness->dialogs.messages(),
                 QStringList{QStringLiteral("Check the CD-ROM drive setting\r\nand that the CD is in the computer.")});
        QCOMPARE(m_harness->dialogs.asked().first().request.title, QStringLiteral("Exercise Pictures Not Found"));
        QCOMPARE(gPicturePath, QStringLiteral("/nowhere/PICTURE/"));
        QVERIFY(WindowRegistry::isShown<frmCheckMedia>());
        // The refusal comes before any copying: not even the target folder has been made.
        QVERIFY(!QFileInfo::exists(m_harness->env.path(QStringLiteral("Picture"))));
    }

    void hardDriveCopiesPicturesThenMoviesAndReplacesTheOldOnes()
    {
        Medium cd;
        cd.add(QStringLiteral("PICTURE/385_1.JPG"), "new 385");
        cd.add(QStringLiteral("PICTURE/7_1.JPG"), "new 7");
        cd.add(QStringLiteral("MOVIE/1.AVI"), "clip");
        const QString pictures = m_harness->env.path(QStringLiteral("Picture/"));
        // Three cases for files already on the hard drive: the same name is overwritten, the same
        // base name in another format is removed once its JPG arrives, and a picture the medium
        // does not have is left alone.
        writeFile(pictures + QStringLiteral("385_1.JPG"), "old 385");
        writeFile(pictures + QStringLiteral("385_1.BMP"), "bitmap");
        writeFile(pictures + QStringLiteral("keep.JPG"), "mine");
        auto *w = openCheckMedia(cd.dir.path());
        click(location(w, QStringLiteral("HardDrive")));
        QCOMPARE(m_harness->dialogs.count(QStringLiteral("message")), 0);
        QCOMPARE(gPicturePath, pictures);
        QCOMPARE(gMoviePath, m_harness->env.path(QStringLiteral("Movie/")));
        QCOMPARE(readFile(pictures + QStringLiteral("385_1.JPG")), QByteArray("new 385"));
        QCOMPARE(readFile(pictures + QStringLiteral("7_1.JPG")), QByteArray("new 7"));
        QVERIFY(!QFileInfo::exists(pictures + QStringLiteral("385_1.BMP")));
        QCOMPARE(readFile(pictures + QStringLiteral("keep.JPG")), QByteArray("mine"));
        QCOMPARE(readFile(gMoviePath + QStringLiteral("1.AVI")), QByteArray("clip"));
        QCOMPARE(gCdDrive, m_otherDrive.path());
        QVERIFY(!WindowRegistry::find<frmCheckMedia>());
        QVERIFY(!WindowRegistry::find<frmProgress>());
    }

    void aFailingFileStopsItsFolderAndKeepsThatFolderInUse()
    {
        Medium cd;
        // The checks below rely on copying in name order: a_1 succeeds, b_1 fails, c_1 is never
        // reached.
        for (const char *name : {"385_1.JPG", "a_1.JPG", "b_1.JPG", "c_1.JPG"})
            cd.add(QStringLiteral("Picture/") + QLatin1String(name));
        QDir().mkpath(cd.path(QStringLiteral("Movie"))); // no clips: still the folder to use
        const QString pictures = m_harness->env.path(QStringLiteral("Picture/"));
        writeFile(pictures + QStringLiteral("a_1.BMP"), "old a");
        writeFile(pictures + QStringLiteral("c_1.BMP"), "old c");
        // A folder where b_1.JPG must go: that copy fails.
        QDir().mkpath(pictures + QStringLiteral("b_1.JPG"));
        auto *w = openCheckMedia(cd.dir.path());
        click(location(w, QStringLiteral("HardDrive")));
        // One message for the folder, since the copy stops at the first failure.
        QCOMPARE(m_harness->dialogs.count(QStringLiteral("message")), 1);
        QVERIFY(m_harness->dialogs.messages().first().contains(cd.path(QStringLiteral("Picture/b_1.JPG"))));
        // Each folder is judged on its own: the pictures failed and keep their old path, while the
        // movies still switch to the hard drive.
        QCOMPARE(gPicturePath, QStringLiteral("/nowhere/PICTURE/"));
        QCOMPARE(gMoviePath, m_harness->env.path(QStringLiteral("Movie/")));
        QVERIFY(QFileInfo::exists(pictures + QStringLiteral("a_1.JPG")));
        // An old bitmap goes only when its replacement has been copied, so a_1.BMP is gone while
        // c_1.BMP survives with its content.
        QVERIFY(!QFileInfo::exists(pictures + QStringLiteral("a_1.BMP")));
        QVERIFY(!QFileInfo::exists(pictures + QStringLiteral("c_1.JPG")));
        QCOMPARE(readFile(pictures + QStringLiteral("c_1.BMP")), QByteArray("old c"));
        // The window stays open with its buttons usable again, so the user can retry.
        QVERIFY(WindowRegistry::isShown<frmCheckMedia>());
        for (QToolButton *b : w->cmdPictureLocation)
            QVERIFY(b->isEnabled());
    }

    void bothFoldersComeFromTheDriveChosenAtTheStart()
    {
        Medium cd, other;
        cd.add(QStringLiteral("Picture/385_1.JPG"));
        cd.add(QStringLiteral("Picture/2_1.JPG"));
        cd.add(QStringLiteral("Movie/1.AVI"), "from the first");
        // Same clip name on both drives, so the content alone tells which one was copied.
        other.add(QStringLiteral("Movie/1.AVI"), "from the other");
        auto *w = openCheckMedia(cd.dir.path());
        w->Drive1->addItem(other.dir.path());
        // The user picks another drive while the pictures are being copied.
        QTimer::singleShot(0, w, [w, &other] { w->Drive1->setCurrentIndex(w->Drive1->findText(other.dir.path())); });
        click(location(w, QStringLiteral("HardDrive")));
        QCOMPARE(readFile(m_harness->env.path(QStringLiteral("Movie/1.AVI"))), QByteArray("from the first"));
    }

    void closingDuringTheCopyStopsAfterTheFileBeingCopied()
    {
        Medium cd;
        // Makes five pictures: 385_1, then 2_1 to 5_1.
        for (int i = 1; i <= 5; ++i)
            cd.add(QStringLiteral("Picture/%1_1.JPG").arg(i == 1 ? 385 : i));
        auto *w = openCheckMedia(cd.dir.path());
        // Queued before the click, because the click returns only when the copy has ended; the
        // timer fires while the copy is processing events. The copying() check proves that the
        // close lands in the middle.
        QTimer::singleShot(0, w, [w] {
            QVERIFY(w->copying());
            w->subWindow()->close();
        });
        click(location(w, QStringLiteral("HardDrive")));
        // Deferred deletions wait for an event loop, which the test does not re-enter after the
        // click, so they are delivered by hand before looking for the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::find<frmCheckMedia>());
        // One of five: the file in progress was finished and the next was not started.
        QCOMPARE(QDir(m_harness->env.path(QStringLiteral("Picture"))).entryList(QDir::Files).size(), 1);
        QCOMPARE(gPicturePath, QStringLiteral("/nowhere/PICTURE/"));
        QCOMPARE(gMoviePath, QStringLiteral("/nowhere/MOVIE/"));
    }

    void mediaLocationsFindTheProbeAndOnlyOKKeepsTheFolders()
    {
        Medium found;
        found.add(QStringLiteral("pics/1_1.jpg"));
        found.add(QStringLiteral("pics/12_1.JPG"));
        auto *w = WindowRegistry::show<frmMedia>();
        QCOMPARE(w->caption(), QStringLiteral("Media Locations"));
        QCOMPARE(w->lblMedia[1]->text(), QStringLiteral("/nowhere/PICTURE/"));
        QCOMPARE(w->cmdOKCancel[0]->toolTip(), QStringLiteral("Save changes and exit"));
        QToolButton *pictures = w->findChild<QToolButton *>(QStringLiteral("cmdMedia_1"));
        QCOMPARE(pictures->text(), QStringLiteral("Pictures"));

        // Each answer is queued before its click, since the dialog opens and is answered inside
        // the click.
        m_harness->dialogs.answerFile(QString()); // cancelled
        click(pictures);
        QCOMPARE(w->lblMedia[1]->text(), QStringLiteral("/nowhere/PICTURE/"));
        m_harness->dialogs.answerFile(found.path(QStringLiteral("pics/12_1.JPG"))); // not the probe
        click(pictures);
        QCOMPARE(w->lblMedia[1]->text(), QStringLiteral("/nowhere/PICTURE/"));
        QCOMPARE(m_harness->dialogs.count(QStringLiteral("message")), 1);
        m_harness->dialogs.answerFile(found.path(QStringLiteral("pics/1_1.jpg")));
        click(pictures);
        // Picking the probe file yields its folder. Only the label changes so far; the global
        // waits for OK, and the second button discards the choice.
        QCOMPARE(w->lblMedia[1]->text(), found.path(QStringLiteral("pics/")));
        QCOMPARE(gPicturePath, QStringLiteral("/nowhere/PICTURE/"));
        click(w->cmdOKCancel[1]);
        QCOMPARE(gPicturePath, QStringLiteral("/nowhere/PICTURE/"));

        w = WindowRegistry::show<frmMedia>();
        m_harness->dialogs.answerFile(found.path(QStringLiteral("pics/1_1.jpg")));
        click(w->findChild<QToolButton *>(QStringLiteral("cmdMedia_1")));
        // The dialog starts in the folder being edited: the one just found.
        m_harness->dialogs.answerFile(QString());
        click(w->findChild<QToolButton *>(QStringLiteral("cmdMedia_1")));
        QVERIFY(m_harness->dialogs.asked().last().request.text.startsWith(found.path(QStringLiteral("pics"))));
        click(w->cmdOKCancel[0]);
        QCOMPARE(gPicturePath, found.path(QStringLiteral("pics/")));
        QCOMPARE(gIconPath, m_harness->env.path(QStringLiteral("ICON/")));
        QCOMPARE(gMoviePath, QStringLiteral("/nowhere/MOVIE/"));
    }

    void startUpOpensThePicturesNotFoundWindowBelowThePreviousDatabaseNotice()
    {
        m_harness.reset();
        TestEnvironment env;
        CloseDatabases();
        // An empty file is enough to bring up the previous database notice.
        QFile(env.path(QStringLiteral("CRN.MDB"))).open(QIODevice::WriteOnly);
        {
            // The inner scope destroys the QSettings object, which writes the values out before
            // startUp() runs.
            QSettings s(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
            s.setValue(QStringLiteral("Options/ShowTips"), QStringLiteral("False"));
            s.setValue(QStringLiteral("Options/Picture"), m_otherDrive.path() + QStringLiteral("/PICTURE/"));
        }
        // Notes, at the moment a message appears, whether the window is already open; checking
        // after startUp() could not show the order. Later messages overwrite the flag, so it
        // belongs to the last one, the same one whose title is compared.
        struct Seam : ScriptedDialogs
        {
            bool windowOpen = false;
            MsgResult messageBox(const MessageRequest &r) override
            {
                windowOpen = WindowRegistry::isShown<frmCheckMedia>();
                return ScriptedDialogs::messageBox(r);
            }
        } seam;
        {
            mdiCRN main;
            QCOMPARE(main.startUp(), mdiCRN::StartResult::Running);
            QVERIFY(WindowRegistry::isShown<frmCheckMedia>());
            QCOMPARE(seam.asked().last().request.title, QStringLiteral("Previous Database Detected"));
            QVERIFY(seam.windowOpen);
            main.close();
        }
        m_harness = std::make_unique<GuiHarness>();
    }

    void theMaintenanceMenusOpenTheirWindows()
    {
        m_harness.reset();
        TestEnvironment env;
        ScriptedDialogs seam;
        {
            mdiCRN main;
            // Triggering a disabled action does nothing, so the menus are enabled first. The
            // library comes last because it locks them again.
            main.UpdateMenu(MenuState::AllEnabled);
            main.menuItem(QStringLiteral("mnuSetMedia"))->trigger();
            QVERIFY(WindowRegistry::isShown<frmMedia>());
            main.menuItem(QStringLiteral("mnuCopyPictures"))->trigger();
            QVERIFY(WindowRegistry::isShown<frmCheckMedia>());
            main.menuItem(QStringLiteral("mnuEditPicklist"))->trigger();
            QVERIFY(WindowRegistry::isShown<frmPicklistEditor>());
            main.menuItem(QStringLiteral("mnuLibrary"))->trigger();
            QVERIFY(WindowRegistry::isShown<frmLibrary>());
            QCOMPARE(gMenuState, MenuState::CommandsLocked); // the library window locks the menus
            QCOMPARE(seam.messages(), QStringList{QStringLiteral("Can't find CRN Image Editor")});
            WindowRegistry::unloadAll();
        }
        m_harness = std::make_unique<GuiHarness>();
    }

private:
    // Shared by all tests and kept empty: it serves as a drive path that holds no pictures.
    QTemporaryDir m_otherDrive;
    std::unique_ptr<GuiHarness> m_harness;
};

// Written out because the tests need Application rather than the plain QApplication that
// QTEST_MAIN creates, with the process prepared before it is constructed.
int main(int argc, char **argv)
{
    TestEnvironment::prepareProcess();
    Application app(argc, argv);
    tst_Media test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_media.moc"
