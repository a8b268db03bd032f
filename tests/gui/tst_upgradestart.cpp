// The start-up with the files of an older installation: the upgrade runs inside it,
// asks its one question, and a failing upgrade ends the start-up with a message that
// names the file, before anything is written.

#include "core/model/modGlobals.h"
#include "core/model/modPicklists.h"
#include "core/schema/Schema.h"
#include "core/schema/modDatabases.h"
#include "gui/PicklistControls.h"
#include "gui/WindowRegistry.h"
#include "library/frmPicklistEditor.h"
#include "mainwindow/mdiCRN.h"
#include "support/GuiActions.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/UpgradeFixtures.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

// Each test writes database files of an old version into the program folder, runs mdiCRN::startUp
// against them with scripted dialog answers, and checks the outcome through the global databases,
// the pick-list entries or the recorded messages. The files, and any change a test makes to them,
// must be in place before startUp, because that call does the upgrading. A fresh environment per
// test and the teardown after it keep files, windows and open databases from reaching the next
// test.
class tst_UpgradeStart : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>(false);
        QSettings s(QStringLiteral("Corvane"), QStringLiteral("Corvane"));
        s.setValue(QStringLiteral("Options/ShowTips"), QStringLiteral("False"));
    }
    // Qt Test runs this after a failed check too, where the test has returned before its own
    // main.close(). Windows go first, then the databases, and last the environment that holds
    // their files.
    void cleanup()
    {
        WindowRegistry::unloadAll();
        CloseDatabases();
        m_env.reset();
    }

    void olderFilesAreUpgradedAtStartUp()
    {
        makeOldDatabaseFiles(m_env->programDir(), 3.5);
        ScriptedDialogs seam;
        // Queued before startUp, because the question comes up inside that call.
        seam.answer(MsgResult::Yes);
        mdiCRN main;
        QCOMPARE(main.startUp(), mdiCRN::StartResult::Running);
        // Counted by title, so other dialogs of the start-up do not disturb the result; asking
        // once per file would give 2.
        int questions = 0;
        for (const auto &a : seam.asked())
            questions += a.request.title == QLatin1String("Update Text") ? 1 : 0;
        QCOMPARE(questions, 1);
        // Each file carries its own Version table, so both must have moved from 3.5 to 3.8.
        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT Version FROM Version")).toText(), QStringLiteral("3.8"));
        QCOMPARE(gPicklistDb->scalar(QStringLiteral("SELECT Version FROM Version")).toText(), QStringLiteral("3.8"));
        // The Yes lets the upgrade replace the exercise texts. Desc is an SQL keyword and needs
        // the quotes as a column name.
        QCOMPARE(gMainDb->scalar(QStringLiteral("SELECT \"Desc\" FROM Exercise WHERE ExerciseID = 12")).toText(),
                 QStringLiteral("New text 12"));
        main.close();
    }

    // A pick-list file of the time before versions, its list numbers without a key,
    // upgraded at start-up and then stored by the editor's OK.
    void upgradedPicklistsAreStoredByTheEditor()
    {
        makeOldDatabaseFiles(m_env->programDir(), 0);
        {
            // The inner scope ends the workspace and its database before start-up opens the same
            // file.
            db::Workspace ws;
            auto pick = ws.OpenDatabase(m_env->path(Schema::kPicklistFile));
            pick->Execute(QStringLiteral("INSERT INTO Label (ID, Name) VALUES (3, 'Usage')"));
            // LabelID 3 puts Home into the Usage list inserted above.
            pick->Execute(QStringLiteral("INSERT INTO Level1 (ID, LabelID, Name) VALUES (4, 3, 'Home')"));
        }
        ScriptedDialogs seam;
        seam.answer(MsgResult::Yes);
        mdiCRN main;
        main.show();
        QCOMPARE(main.startUp(), mdiCRN::StartResult::Running);
        // Drops what start-up recorded, so that the check for no messages below speaks for the
        // editor alone.
        seam.clear();

        main.menuItem(QStringLiteral("mnuEditPicklist"))->trigger();
        auto *w = WindowRegistry::find<frmPicklistEditor>();
        QVERIFY(w);
        // The position depends on the lists in the file, so the name is checked before the item is
        // used.
        QTreeWidgetItem *usage = w->tvwDB->topLevelItem(0)->child(1);
        QCOMPARE(usage->text(0), QStringLiteral("Usage"));
        w->tvwDB->setCurrentItem(usage);
        // With the Usage list current, Add makes a new entry in it, which keeps its default name
        // "Enter Name".
        click(w->cmdAdd);
        // Button 0 is OK: it stores the lists and closes the editor, so the registry no longer
        // finds the window.
        click(button(w, 0));
        QVERIFY2(seam.messages().isEmpty(), qPrintable(seam.messages().join(QLatin1Char('\n'))));
        QVERIFY(!WindowRegistry::find<frmPicklistEditor>());
        // Sorted because the order of the entries is not what is tested.
        QStringList usageEntries = PicklistEntries(QStringLiteral("Usage"));
        usageEntries.sort();
        QCOMPARE(usageEntries, (QStringList{"Enter Name", "Home"}));
        // A list the test did not edit must come through both the upgrade and the editor's store
        // with its single entry of 40 characters.
        QCOMPARE(PicklistEntries(QStringLiteral("Provider")), QStringList{QString(40, QLatin1Char('p'))});
        main.close();
    }

    // A start that ends after the library's resize step: the instructions it cut are
    // told at the next start, once.
    void shortenedInstructionsAreToldAfterAStartCutShort()
    {
        makeOldDatabaseFiles(m_env->programDir(), 3.4);
        // Without its source the library's next step fails, after the resize was stored.
        const QString source = m_env->path(QStringLiteral("CRN Exercise Library.MDB"));
        const QString away = m_env->path(QStringLiteral("away.MDB"));
        QVERIFY(QFile::rename(source, away));
        const QString notice = QStringLiteral("Exercise Library.MDB, table ExerciseLibrary, column Instruct0 (1 rows)");
        // One whole run of the program. Closing the databases at its end makes the next run open
        // the files again, so only what was stored on disk carries over from run to run.
        auto start = [] {
            mdiCRN main;
            const mdiCRN::StartResult result = main.startUp();
            main.close();
            WindowRegistry::unloadAll();
            CloseDatabases();
            return result;
        };
        {
            ScriptedDialogs seam;
            QCOMPARE(start(), mdiCRN::StartResult::Failed);
            // The only message is the failure, naming the absent source; the notice is still owed
            // although the column has already been cut.
            QCOMPARE(seam.messages().size(), 1);
            QVERIFY2(seam.messages().first().contains(source), qPrintable(seam.messages().first()));
            QVERIFY(seam.messages().filter(notice).isEmpty());
        }
        QVERIFY(QFile::rename(away, source));
        {
            ScriptedDialogs seam;
            // With the source back the upgrade can finish. The notice must appear here even though
            // the resize belongs to the earlier run.
            seam.answer(MsgResult::No);
            QCOMPARE(start(), mdiCRN::StartResult::Running);
            QCOMPARE(seam.messages().filter(notice).size(), 1);
        }
        // No answer is scripted, and the notice told in the second run must not return.
        ScriptedDialogs seam;
        QCOMPARE(start(), mdiCRN::StartResult::Running);
        QVERIFY(seam.messages().filter(notice).isEmpty());
    }

    void failingUpgradeEndsTheStartUp()
    {
        makeOldDatabaseFiles(m_env->programDir(), 0);
        {
            db::Workspace ws;
            // The trigger makes SQLite abort the first row update of ProtocolExercise, which fails
            // the upgrade inside the main file.
            ws.OpenDatabase(m_env->path(Schema::kMainFile))
                ->Execute(QStringLiteral("CREATE TRIGGER injected BEFORE UPDATE ON ProtocolExercise "
                                         "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
        }
        ScriptedDialogs seam;
        mdiCRN main;
        QCOMPARE(main.startUp(), mdiCRN::StartResult::Failed);
        QCOMPARE(seam.messages().size(), 1);
        QVERIFY2(seam.messages().first().contains(m_env->path(Schema::kMainFile)), qPrintable(seam.messages().first()));
        // Start-up may leave the pointer null or the database closed; the null test comes first so
        // that isOpen() is not called on nothing.
        QVERIFY(!gMainDb || !gMainDb->isOpen());
    }
};

QTEST_MAIN(tst_UpgradeStart)
#include "tst_upgradestart.moc"
