// The exercise library window and the exercise editor driven as a user would: the list,
// deleting, cleaning texts, adding and editing exercises with pictures prepared in a
// stand-in image editor written by the test, the icon, and what the library database,
// the picture folders and the selection window hold afterwards.

#include "core/model/modGlobals.h"
#include "core/model/modLibrary.h"
#include "core/schema/Schema.h"
#include "core/schema/modDatabases.h"
#include "core/services/Services.h"
#include "gui/Application.h"
#include "gui/RecordList.h"
#include "library/frmEditExercise.h"
#include "library/frmLibrary.h"
#include "platform/DesktopShell.h"
#include "platform/WorkingCopyEditor.h"
#include "programs/ExerciseTileFrame.h"
#include "programs/frmExerciseSelection.h"
#include "support/GuiActions.h"
#include "support/GuiHarness.h"
#include "support/StoreFixtures.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSettings>
#include <QtTest>

namespace {

// Writes a whole row in one statement; an existing row with the same ExerciseID is replaced. The
// description goes into both Desc and AbbrevDesc, since ?3 is used twice. Id 7 gives code C7, Icon
// orig7.JPG and Picture0 orig7_a.JPG. The fixed values (Reps 5, HasVideo 1, IconSrc 3, VideoReps
// 4) are what later tests compare with, so changing one here changes their expected results.
// Columns not named, such as Type and Picture1, get no value from here.
void addLibraryRow(qint32 id, const QString &desc, const QString &joint = QString(), const QString &motion = QString())
{
    gLibraryDb->Execute(
        QStringLiteral("INSERT OR REPLACE INTO ExerciseLibrary (ExerciseID, code, \"Desc\", AbbrevDesc, Joint, Motion, "
                       "Reps, Hold, Sets, Icon, Picture0, HasVideo, IconSrc, Movie, VideoReps) "
                       "VALUES (?1, ?2, ?3, ?3, ?4, ?5, 5, 2, 1, ?6, ?7, 1, 3, ?8, 4)"),
        {id, QStringLiteral("C%1").arg(id), desc, joint, motion, QStringLiteral("orig%1.JPG").arg(id),
         QStringLiteral("orig%1_a.JPG").arg(id), QStringLiteral("orig%1.AVI").arg(id)});
}

// The condition is pasted into the SQL as it stands, so callers pass literal conditions rather
// than text that needs quoting.
int libraryCount(const QString &where)
{
    return int(gLibraryDb->scalar(QStringLiteral("SELECT count(*) FROM ExerciseLibrary WHERE ") + where).toInt64());
}

// A column name cannot be bound as a parameter, so it is put into the statement in double quotes,
// which Desc needs because it is an SQL keyword. The id is bound as usual.
db::Value column(qint32 id, const QString &name)
{
    return gLibraryDb->scalar(QStringLiteral("SELECT \"%1\" FROM ExerciseLibrary WHERE ExerciseID = ?1").arg(name),
                              {id});
}

// Texts come in the order the list shows them, top to bottom, so a test can compare positions as
// well as look for a code.
QStringList rowTexts(RecordList *list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

// Matches the whole text of the first column, where short codes are padded to three digits:
// exercise 7 is found as "007", not "7". A missing row ends the process with qFatal, because a
// failed QVERIFY in a helper would leave just the helper and let the test run on without a
// selection.
void chooseRow(frmLibrary *w, const QString &code)
{
    const auto found = w->ListView1->findItems(code, Qt::MatchExactly, 0);
    if (found.isEmpty())
        qFatal("no row %s", qPrintable(code));
    w->ListView1->setCurrentItem(found.first());
}

// The format is passed rather than taken from the file name, and an existing file is overwritten
// in place. Tests tell pictures apart mainly by size, so the sizes passed in matter more than the
// colours.
void writeImage(const QString &path, const QSize &size, Qt::GlobalColor color, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    if (!image.save(path, format))
        qFatal("cannot write %s", qPrintable(path));
}

// Replaces an earlier script at the same path, which lets a test change the editor's behaviour
// between two starts. The file is closed before it is made executable, so the text is fully
// written by the time anything can run it.
void writeScript(const QString &path, const QString &body)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

// QTest runs init and cleanup around every test slot and every data row, so each one starts with a
// new harness, new services and empty picture folders. Tests pass nothing on to each other through
// the members.
class tst_Library : public QObject
{
    Q_OBJECT

    std::unique_ptr<GuiHarness> m_h;
    std::unique_ptr<DesktopShell> m_desktop;
    // Held by value and handed to the installer by reference, so it has to be declared before
    // m_installed in order to outlive it.
    WorkingCopyEditor m_imageEditor;
    std::unique_ptr<ServiceInstaller> m_installed;
    std::unique_ptr<QTemporaryDir> m_media;
    QString m_edited; // what the stand-in editor saves

    QString media(const QString &rel) const { return QDir(m_media->path()).filePath(rel); }
    // A stand-in editor that saves the prepared picture by writing a new file and renaming it.
    void installSavingEditor()
    {
        // Started without a file the script ends at once with success. With a file it copies the
        // prepared picture beside it and renames the copy over it, so the path then names a
        // different file from the one first opened. The bytes are PNG whatever the name says,
        // which makes the program convert them. m_edited must be set before this is called.
        writeScript(
            m_h->env.path(QStringLiteral("Image Editor")),
            QStringLiteral("[ -n \"$1\" ] || exit 0\ncp '%1' \"$1.part\" && mv \"$1.part\" \"$1\"").arg(m_edited));
    }
    // An empty code goes through "Add", any other code through the list and "Edit". The editor is
    // looked up in the registry after the click, so this relies on the click returning with the
    // window open.
    frmEditExercise *openEditor(frmLibrary *library, const QString &code = QString())
    {
        if (code.isEmpty()) {
            click(library->cmdAdd);
        } else {
            chooseRow(library, code);
            click(library->cmdEdit);
        }
        auto *editor = WindowRegistry::find<frmEditExercise>();
        if (!editor)
            qFatal("no editor");
        return editor;
    }

private slots:
    // The harness comes first, then the services, then the folders and global paths. Tests open
    // windows only after this, so the windows find the paths already set.
    void init()
    {
        m_h = std::make_unique<GuiHarness>();
        // The stand-in editors are real programs, started as the program starts them.
        m_desktop = std::make_unique<DesktopShell>();
        m_installed = std::make_unique<ServiceInstaller>();
        m_installed->install<Shell>(*m_desktop);
        m_installed->install<ImageEditor>(m_imageEditor);
        m_media = std::make_unique<QTemporaryDir>();
        QDir().mkpath(media(QStringLiteral("PICTURE")));
        QDir().mkpath(media(QStringLiteral("ICON")));
        // The closing slash has to stay: file names are appended directly, as in gPicturePath +
        // "300_2.JPG".
        gPicturePath = media(QStringLiteral("PICTURE/"));
        gIconPath = media(QStringLiteral("ICON/"));
        m_edited = media(QStringLiteral("edited.png"));
        // 200 by 150 is the size a test expects after the editor has saved. It differs from the
        // sizes of the source pictures, so an untouched source cannot pass for an edited one.
        writeImage(m_edited, QSize(200, 150), Qt::red, "PNG");
    }
    void cleanup()
    {
        // The installer goes before the shell it was given a reference to. The temporary folder
        // goes last, because gPicturePath and gIconPath still point into it while the harness is
        // being taken down.
        m_installed.reset();
        m_desktop.reset();
        m_h.reset();
        m_media.reset();
    }

    void listShowsCodesAndDeletesOnlyOwnExercisesAfterOK()
    {
        // Ids 243 and 244 lie on either side of the limit between original and own exercises: the
        // first may not be deleted, the second may. Id 7 shows the padding of codes and 100000 a
        // code longer than three digits.
        addLibraryRow(7, QStringLiteral("Seven"));
        addLibraryRow(243, QStringLiteral("Last original"));
        addLibraryRow(244, QStringLiteral("First own"));
        addLibraryRow(100000, QStringLiteral("Clinic's"));
        auto *w = WindowRegistry::show<frmLibrary>();
        QCOMPARE(w->caption(), QStringLiteral("Exercise Library"));
        QCOMPARE(m_h->main.toolbarStates, QList<ToolbarState>{ToolbarState::HelpOnly});
        QCOMPARE(m_h->main.menuStates, QList<MenuState>{MenuState::CommandsLocked});
        QVERIFY(m_h->main.statusTexts.contains(QStringLiteral("Loading Exercise Library")));
        QVERIFY(m_h->main.statusTexts.contains(QStringLiteral("Starting Image Editor")));
        // No editor program in the program folder.
        QCOMPARE(m_h->dialogs.messages(), QStringList{QStringLiteral("Can't find CRN Image Editor")});
        QCOMPARE(m_h->dialogs.asked().first().request.title, QStringLiteral("Image Editor Not Found"));
        const QStringList codes = rowTexts(w->ListView1, 0);
        QVERIFY(codes.contains(QStringLiteral("007")) && codes.contains(QStringLiteral("100000")));
        // Codes are sorted as text, not as numbers: "100000" stands before "243" because "1" sorts
        // before "2".
        QVERIFY(codes.indexOf(QStringLiteral("100000")) < codes.indexOf(QStringLiteral("243")));
        // Nothing is selected after opening, so the two commands that need a row are disabled.
        QVERIFY(!w->cmdEdit->isEnabled() && !w->cmdDelete->isEnabled());

        m_h->dialogs.clear();
        chooseRow(w, QStringLiteral("243"));
        click(w->cmdDelete);
        QCOMPARE(m_h->dialogs.messages(), QStringList{QStringLiteral("Can't delete original exercises")});
        QCOMPARE(m_h->dialogs.asked().last().request.title, QStringLiteral("Error: Deleting original exercise"));
        // The answer is set before the click because the question is answered as soon as it is
        // asked. It serves this one question; the second deletion below gets the default answer.
        m_h->dialogs.answer(MsgResult::Cancel);
        chooseRow(w, QStringLiteral("244"));
        click(w->cmdDelete);
        QCOMPARE(m_h->dialogs.asked().last().request.title, QStringLiteral("Delete: First own"));
        QCOMPARE(m_h->dialogs.asked().last().request.buttons, MsgButtons::OKCancel);
        QCOMPARE(m_h->dialogs.asked().last().request.defaultButton, 0);
        // Both rows are still there: 243 was refused and the deletion of 244 was cancelled.
        QCOMPARE(libraryCount(QStringLiteral("ExerciseID IN (243, 244)")), 2);
        chooseRow(w, QStringLiteral("244"));
        click(w->cmdDelete); // the default: OK
        QCOMPARE(libraryCount(QStringLiteral("ExerciseID IN (243, 244)")), 1);
        QVERIFY(!rowTexts(w->ListView1, 0).contains(QStringLiteral("244")));

        // Each opening looks for the editor program again.
        w->unloadForm();
        // Clearing here leaves just the messages of the second opening to be compared.
        m_h->dialogs.clear();
        WindowRegistry::show<frmLibrary>();
        QCOMPARE(m_h->dialogs.messages(), QStringList{QStringLiteral("Can't find CRN Image Editor")});
    }

    void cleanText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        // The rows together fix one rule: CR becomes a space and LF is dropped. So CR-LF gives
        // exactly one space, while a lone LF joins the two words, as "a\nb" becomes "ab".
        QTest::newRow("CR-LF") << "a\r\nb"
                               << "a b";
        QTest::newRow("LF") << "a\nb"
                            << "ab";
        QTest::newRow("CR") << "a\rb"
                            << "a b";
        QTest::newRow("plain") << "ab"
                               << "ab";
    }
    void cleanText()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(CleanText(text), cleaned);
        // Cleaning a cleaned text must change nothing, since the button can be used on the same
        // library repeatedly.
        QCOMPARE(CleanText(cleaned), cleaned);
    }

    void cleanTextButtonCleansEveryInstruction()
    {
        addLibraryRow(300, QStringLiteral("Lines"));
        // Three cases in one row: a CR-LF, a NULL and a lone LF. The NULL must come out as an
        // empty text.
        gLibraryDb->Execute(QStringLiteral(
                                "UPDATE ExerciseLibrary SET Instruct0 = ?1, Instruct1 = NULL, Instruct2 = ?2 "
                                "WHERE ExerciseID = 300"),
                            {QStringLiteral("Stand up.\r\nSit down."), QStringLiteral("x\ny")});
        auto *w = WindowRegistry::show<frmLibrary>();
        m_h->dialogs.clear();
        click(w->cmdCleanText);
        // The second click runs over texts that are already clean and must leave them as they are.
        click(w->cmdCleanText);
        QCOMPARE(column(300, QStringLiteral("Instruct0")).toText(), QStringLiteral("Stand up. Sit down."));
        QCOMPARE(column(300, QStringLiteral("Instruct1")).toText(), QString(QLatin1String("")));
        // Checked separately because comparing the text alone might not tell NULL from an empty
        // string.
        QVERIFY(!column(300, QStringLiteral("Instruct1")).isNull());
        QCOMPARE(column(300, QStringLiteral("Instruct2")).toText(), QStringLiteral("xy"));
        QCOMPARE(m_h->dialogs.count(QStringLiteral("message")), 0);
    }

    void addAnExerciseWithAPictureFromTheEditorAndItsIcon()
    {
        installSavingEditor();
        const QString source = media(QStringLiteral("source.jpg"));
        writeImage(source, QSize(100, 80), Qt::blue, "JPG");
        gSelectionMode = SelectionMode::Nothing;
        // The selection window has to exist, though hidden, before the library is used, so that
        // "Exit" has an old window to replace. The tile count is read after it has been opened.
        WindowRegistry::show<frmExerciseSelection>()->hideForm();
        const int tilesBefore = gNumLibrary;
        auto *library = WindowRegistry::show<frmLibrary>();
        QCOMPARE(m_h->dialogs.count(QStringLiteral("message")), 0); // the editor program was found

        auto *editor = openEditor(library);
        // With no own exercise stored yet, numbering starts at 100000.
        QCOMPARE(editor->caption(), QStringLiteral("Exercise Number: 100000"));
        QVERIFY(!library->cmdAdd->isEnabled()); // one editor at a time
        QCOMPARE(editor->txtRepsDef->text(), QStringLiteral("10"));
        QCOMPARE(editor->txtSetsDef->text(), QStringLiteral("1"));
        editor->txtAbbrevDesc->setText(QStringLiteral("wall slide"));
        editor->txtDescription->setText(QStringLiteral("Wall slides for the shoulder"));
        // Queued in advance for the input box that "New Joint" opens. The name entered must then
        // be in the list, since the loop below selects it there.
        m_h->dialogs.answerInput(QStringLiteral("Wrist"));
        click(editor->cmdNewJoint);
        // Selected as Wrist, then Knee, but stored further down as "Knee,Wrist": the order of
        // selecting does not reach the database.
        for (const char *j : {"Wrist", "Knee"})
            editor->lstJoint->findItems(QLatin1String(j), Qt::MatchExactly).first()->setSelected(true);
        editor->cboPattern->setEditText(QStringLiteral("Sliding"));
        editor->txtPicture[0]->setPlainText(QStringLiteral("Stand facing the wall."));

        // No source yet: the user chooses one, the editor saves, the picture comes back.
        m_h->dialogs.answerFile(source);
        QTest::mouseDClick(editor->imgPicture[0], Qt::LeftButton);
        // Picture boxes count from 0 and file names from 1, so box 0 belongs to 100000_1.JPG. The
        // same shift makes column Picture2 hold 100000_3.JPG.
        const QString picture = gPicturePath + QStringLiteral("100000_1.JPG");
        // The editor is a separate process and its save is noticed through the event loop, so the
        // test has to keep events running while it waits instead of checking once.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(picture), 10000);
        QTRY_VERIFY(!editor->imgPicture[0]->pixmap().isNull());
        // The format is read from the file's contents. The editor saved PNG bytes, so finding
        // "jpeg" shows that the picture was converted and not just copied under a JPG name.
        QCOMPARE(QImageReader(picture).format(), QByteArray("jpeg"));
        QCOMPARE(QImage(picture).size(), QSize(200, 150));
        QCOMPARE(editor->PictureSource[0], source);
        // A later save in place is taken up too.
        writeImage(editor->link()->workingFile(0), QSize(120, 80), Qt::yellow, "JPG");
        // The first save replaced the working file by a rename and this one rewrites it in place.
        // Taking both shows that the link still follows the path after the file behind it has
        // changed.
        QTRY_COMPARE_WITH_TIMEOUT(QImage(picture).size(), QSize(120, 80), 10000);

        click(editor->optExIcon[0]);
        // Button 0 stores the exercise and closes the editor when the store succeeds; the other
        // tests use it in the same way.
        click(button(editor, 0));
        QVERIFY(!WindowRegistry::find<frmEditExercise>());
        QCOMPARE(column(100000, QStringLiteral("code")).toText(), QStringLiteral("100000"));
        QCOMPARE(column(100000, QStringLiteral("HasVideo")).toInt64(), 0);
        QCOMPARE(column(100000, QStringLiteral("Icon")).toText(), QStringLiteral("100000.JPG"));
        // An own exercise gets its standard name for all pictures tested here, even though nothing
        // was put into the third box.
        QCOMPARE(column(100000, QStringLiteral("Picture2")).toText(), QStringLiteral("100000_3.JPG"));
        QCOMPARE(column(100000, QStringLiteral("Joint")).toText(), QStringLiteral("Knee,Wrist"));
        QCOMPARE(column(100000, QStringLiteral("Motion")).toText(), QStringLiteral("Sliding"));
        QCOMPARE(column(100000, QStringLiteral("IconSrc")).toInt64(), 0);
        QCOMPARE(column(100000, QStringLiteral("Picture0Src")).toText(), source);
        QCOMPARE(column(100000, QStringLiteral("Reps")).toInt64(), 10);
        const QImage icon(gIconPath + QStringLiteral("100000.JPG"));
        // The icon is 61 wide and keeps the picture's proportions. From 120 by 80 the height is 61
        // * 80 / 120 = 40.67, rounded to 41. The earlier 200 by 150 picture would have given 46,
        // so 41 proves that the later save was used.
        QCOMPARE(icon.width(), 61);
        QCOMPARE(icon.height(), 41); // from the picture as last saved
        QVERIFY(rowTexts(library->ListView1, 0).contains(QStringLiteral("100000")));
        QVERIFY(library->cmdAdd->isEnabled());

        // The close box leaves the tiles as they were; "Exit" shows the new exercise.
        library->subWindow()->close();
        QCOMPARE(gNumLibrary, tilesBefore);
        QCOMPARE(m_h->main.toolbarStates.last(), ToolbarState::NoPatient);
        QCOMPARE(m_h->main.menuStates.last(), MenuState::AllEnabled);
        library = WindowRegistry::show<frmLibrary>();
        // A QPointer turns null when its object is destroyed, so it can show that the old window
        // is really gone and not merely hidden.
        QPointer<frmExerciseSelection> oldSelection = WindowRegistry::find<frmExerciseSelection>();
        click(library->cmdExit);
        // Objects passed to deleteLater are destroyed when their event is delivered. Sending these
        // events here does that at once, without returning to the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!oldSelection);
        QVERIFY(!WindowRegistry::find<frmLibrary>());
        auto *selection = WindowRegistry::find<frmExerciseSelection>();
        // The replacement is built but stays hidden, as the old window was.
        QVERIFY(selection && !selection->isShown());
        QCOMPARE(gNumLibrary, tilesBefore + 1);
        QVERIFY(std::any_of(gLibrary.begin(), gLibrary.end(),
                            [](const ExerciseRecord &e) { return e.ExerciseID == 100000; }));
        QCOMPARE(selection->SrcFrame->tileCount(), tilesBefore + 1);
        QCOMPARE(m_h->main.toolbarStates.last(), ToolbarState::NoPatient);
        QCOMPARE(m_h->main.menuStates.last(), MenuState::AllEnabled);
    }

    void anEditorThatEndsWithoutSavingLeavesThePicture()
    {
        writeScript(m_h->env.path(QStringLiteral("Image Editor")), QStringLiteral("exit 0"));
        const QString source = media(QStringLiteral("source.jpg"));
        writeImage(source, QSize(100, 80), Qt::blue, "JPG");
        addLibraryRow(300, QStringLiteral("Own"));
        // Picture1Src belongs to the second box, index 1, whose file is 300_2.JPG. With a source
        // stored, the double click needs no file dialog.
        gLibraryDb->Execute(QStringLiteral("UPDATE ExerciseLibrary SET Picture1Src = ?1 WHERE ExerciseID = 300"),
                            {source});
        const QString picture = gPicturePath + QStringLiteral("300_2.JPG");
        writeImage(picture, QSize(30, 20), Qt::green, "JPG");
        // The whole contents are kept, because a picture that was needlessly saved again could
        // have the same size and still differ in its bytes.
        const QByteArray before = [&] {
            QFile f(picture);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        auto *editor = openEditor(WindowRegistry::show<frmLibrary>(), QStringLiteral("300"));
        QTest::mouseDClick(editor->imgPicture[1], Qt::LeftButton);
        QCOMPARE(m_h->dialogs.count(QStringLiteral("file")), 0); // the stored source was used
        QVERIFY(editor->link()->isEditing(1));
        // Waits well past the settling time, so that a picture wrongly taken over would already be
        // in the folder when the bytes are compared.
        QTest::qWait(3 * WorkingCopyLink::kSettleMs);
        QFile f(picture);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(editor->PictureSource[1], source);
    }

    // A save that does not read whole (a JPEG without its end marker, as a program that
    // writes in pieces leaves it for a while) is no finished save: the whole one after it
    // is taken. One that stays so is said to the user, and the picture is left as it was.
    void aSaveThatDoesNotReadWholeIsNotTakenAndIsSaidWhenItStaysSo()
    {
        QImage noisy(200, 150, QImage::Format_RGB32);
        // Noise makes the JPEG large, so that cutting off the last third removes image data along
        // with the end marker. A plain colour would compress to little more than headers.
        for (int y = 0; y < noisy.height(); ++y)
            for (int x = 0; x < noisy.width(); ++x)
                noisy.setPixel(x, y, qRgb((x * 37) ^ (y * 11), (x * y) & 0xFF, (x + y * 5) & 0xFF));
        const QString whole = media(QStringLiteral("whole.jpg"));
        QVERIFY(noisy.save(whole, "JPG"));
        const auto bytesOf = [](const QString &path) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        const QByteArray wholeBytes = bytesOf(whole);
        const QByteArray cutBytes = wholeBytes.left(wholeBytes.size() * 2 / 3);
        // Confirms the premise of the test: decoding the cut file succeeds, so a successful decode
        // alone cannot tell a finished save from a partial one.
        QVERIFY(!QImage::fromData(cutBytes).isNull()); // a decoder shows what there is of it
        const QString cut = media(QStringLiteral("cut.jpg"));
        {
            QFile f(cut);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(cutBytes);
        }
        const QString source = media(QStringLiteral("source.jpg"));
        writeImage(source, QSize(100, 80), Qt::blue, "JPG");
        addLibraryRow(300, QStringLiteral("Own"));
        gLibraryDb->Execute(QStringLiteral("UPDATE ExerciseLibrary SET Picture0Src = ?1 WHERE ExerciseID = 300"),
                            {source});
        const QString editorProgram = m_h->env.path(QStringLiteral("Image Editor"));
        // Writes the cut file, waits a second, then writes the whole one over it in place. The
        // check further down that no picture exists yet depends on this pause: if kSettleMs grows,
        // the sleep has to grow with it.
        writeScript(
            editorProgram,
            QStringLiteral("[ -n \"$1\" ] || exit 0\ncat '%1' > \"$1\"\nsleep 1\ncat '%2' > \"$1\"").arg(cut, whole));
        auto *editor = openEditor(WindowRegistry::show<frmLibrary>(), QStringLiteral("300"));
        const QString picture = gPicturePath + QStringLiteral("300_1.JPG");
        QTest::mouseDClick(editor->imgPicture[0], Qt::LeftButton);
        QTest::qWait(3 * WorkingCopyLink::kSettleMs); // the cut file has settled meanwhile
        QVERIFY(!QFileInfo::exists(picture));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(picture), 10000);
        // The same bytes, not just the same image: a working file that is already a whole JPEG is
        // taken without being encoded again, which would lose quality.
        QCOMPARE(bytesOf(picture), wholeBytes);
        QCOMPARE(m_h->dialogs.count(QStringLiteral("message")), 0);

        // The program file is replaced between two starts, so the next double click runs a script
        // that leaves the cut file for good.
        writeScript(editorProgram, QStringLiteral("[ -n \"$1\" ] || exit 0\ncat '%1' > \"$1\"").arg(cut));
        QTest::mouseDClick(editor->imgPicture[0], Qt::LeftButton);
        // The limit is built from the link's own two times, settling and waiting for a readable
        // file, so it follows them when they change.
        QTRY_COMPARE_WITH_TIMEOUT(m_h->dialogs.count(QStringLiteral("message")), 1,
                                  4 * (WorkingCopyLink::kSettleMs + WorkingCopyLink::kUnreadableMs));
        QVERIFY2(m_h->dialogs.messages().first().contains(QStringLiteral("cannot be read")),
                 qPrintable(m_h->dialogs.messages().first()));
        QCOMPARE(m_h->dialogs.asked().first().request.title, QStringLiteral("Error Calling Image Editor"));
        QCOMPARE(bytesOf(picture), wholeBytes);
        // Another full round passes to show that the message is not repeated while the file stays
        // unreadable.
        QTest::qWait(WorkingCopyLink::kSettleMs + WorkingCopyLink::kUnreadableMs);
        QCOMPARE(m_h->dialogs.count(QStringLiteral("message")), 1); // said once
    }

    void imageEditorProblemsAreReportedBeforeAnythingStarts()
    {
        addLibraryRow(300, QStringLiteral("Own"));
        auto *editor = openEditor(WindowRegistry::show<frmLibrary>(), QStringLiteral("300"));
        // Opening the exercise editor looks for the program as well. The message text is the one
        // the library window gives, but the title differs, and that tells the two checks apart.
        QCOMPARE(m_h->dialogs.messages().last(), QStringLiteral("Can't find CRN Image Editor"));
        QCOMPARE(m_h->dialogs.asked().last().request.title, QStringLiteral("Error Calling Image Editor"));
        QTest::mouseDClick(editor->imgPicture[0], Qt::LeftButton);
        QCOMPARE(m_h->dialogs.messages().last(),
                 QStringLiteral(
                     "Image Editor is not running.\r\nYou must exit and restart the exercise library editor."));
        QCOMPARE(m_h->dialogs.asked().last().request.title, QStringLiteral("Error: Can't Edit Image."));

        // From here the program exists, so the double clicks below get past the first check and
        // reach the later ones.
        installSavingEditor();
        FakeShell failing;
        // Every start is reported as failed, while the list of started programs still shows
        // whether a start was attempted.
        failing.answer = [](const QString &) { return false; };
        const QStringList &started = failing.started;
        const QString source = media(QStringLiteral("source.jpg"));
        writeImage(source, QSize(10, 10), Qt::blue, "JPG");
        // A picture folder that cannot be written: said before the editor starts.
        gPicturePath = media(QStringLiteral("missing/"));
        QTest::mouseDClick(editor->imgPicture[0], Qt::LeftButton);
        QVERIFY(m_h->dialogs.messages().last().contains(QStringLiteral("cannot be written")));
        // An empty list proves the order: the folder is checked before any program is started.
        QVERIFY(started.isEmpty());
        // A program that does not start.
        gPicturePath = media(QStringLiteral("PICTURE/"));
        m_h->dialogs.answerFile(source);
        QTest::mouseDClick(editor->imgPicture[0], Qt::LeftButton);
        QCOMPARE(started.size(), 1);
        QVERIFY(m_h->dialogs.messages().last().startsWith(QStringLiteral("Error75 ")));
        QCOMPARE(m_h->dialogs.asked().last().request.title, QStringLiteral("Error Calling Image Editor"));
    }

    void editingAnOriginalKeepsItsCodeVideoAndNamesAndChecksTheCounts()
    {
        // A stored description longer than the box takes is kept whole.
        const QString longDesc = QStringLiteral("Seven ") + QString(60, QLatin1Char('d'));
        // The joints are stored out of alphabetical order and Hip occurs in both rows. The list
        // must split the texts at the commas, show Hip once, and show Knee from the other exercise
        // too.
        addLibraryRow(7, longDesc, QStringLiteral("Hip,Ankle"), QStringLiteral("Flexion"));
        addLibraryRow(8, QStringLiteral("Eight"), QStringLiteral("Knee,Hip"));
        auto *library = WindowRegistry::show<frmLibrary>();
        auto *editor = openEditor(library, QStringLiteral("007"));
        QCOMPARE(editor->caption(), QStringLiteral("Exercise Number: 007"));
        // Another Add meanwhile cannot change the editor's exercise.
        QVERIFY(!library->cmdAdd->isEnabled() && !library->cmdEdit->isEnabled());
        QStringList joints, chosen;
        for (int i = 0; i < editor->lstJoint->count(); ++i) {
            joints << editor->lstJoint->item(i)->text();
            if (editor->lstJoint->item(i)->isSelected())
                chosen << editor->lstJoint->item(i)->text();
        }
        QCOMPARE(joints.count(QStringLiteral("Hip")), 1);
        QVERIFY(joints.contains(QStringLiteral("Knee")));
        // Exercise 7 has "Hip,Ankle" stored; the selection reads Ankle, Hip in list order, and
        // that is also how it is written back.
        QCOMPARE(chosen, (QStringList{"Ankle", "Hip"}));
        QCOMPARE(editor->cboPattern->currentText(), QStringLiteral("Flexion"));
        // No type stored: the box shows none, though the library has types.
        QVERIFY(editor->cboType->count() > 1);
        QCOMPARE(editor->cboType->currentText(), QString());

        // An empty count is refused, and so are 70000 and -40000, which both lie outside the range
        // of a signed 16-bit number. The accepted value must come last, because storing it closes
        // the editor the other cases need.
        const struct
        {
            const char *reps;
            bool refused;
        } cases[] = {{"", true}, {"70000", true}, {"-40000", true}, {"12", false}};
        for (const auto &c : cases) {
            m_h->dialogs.clear();
            editor->txtRepsDef->setText(QLatin1String(c.reps));
            click(button(editor, 0));
            QCOMPARE(m_h->dialogs.count(QStringLiteral("message")), c.refused ? 1 : 0);
            // A refused count leaves the 5 written by addLibraryRow; the accepted one stores 12.
            QCOMPARE(column(7, QStringLiteral("Reps")).toInt64(), c.refused ? 5 : 12);
            QCOMPARE(WindowRegistry::find<frmEditExercise>() != nullptr, c.refused);
        }
        // An original keeps its stored names: C7 and orig7.JPG are not replaced by names built
        // from the number, as happens for a new own exercise.
        QCOMPARE(column(7, QStringLiteral("code")).toText(), QStringLiteral("C7"));
        QCOMPARE(column(7, QStringLiteral("Desc")).toText(), longDesc);
        QCOMPARE(column(7, QStringLiteral("HasVideo")).toInt64(), 1);
        QCOMPARE(column(7, QStringLiteral("Icon")).toText(), QStringLiteral("orig7.JPG"));
        QCOMPARE(column(7, QStringLiteral("Picture0")).toText(), QStringLiteral("orig7_a.JPG"));
        QCOMPARE(column(7, QStringLiteral("Movie")).toText(), QStringLiteral("orig7.AVI"));
        QCOMPARE(column(7, QStringLiteral("VideoReps")).toInt64(), 4);
        QCOMPARE(column(7, QStringLiteral("Joint")).toText(), QStringLiteral("Ankle,Hip"));
        QCOMPARE(column(7, QStringLiteral("Motion")).toText(), QStringLiteral("Flexion"));
        QVERIFY(column(7, QStringLiteral("Type")).toText().isEmpty());
        QCOMPARE(column(7, QStringLiteral("IconSrc")).toInt64(), 3);
        // IconSrc 3 selects none of the three pictures, so storing makes no icon file.
        QVERIFY(QDir(gIconPath).isEmpty());
    }

    void iconOnlyFromAChosenPictureThatExists()
    {
        addLibraryRow(300, QStringLiteral("Own"));
        // The height of 10 marks this icon: a new one made from any picture in this test would
        // have another height.
        writeImage(gIconPath + QStringLiteral("300.JPG"), QSize(61, 10), Qt::black, "JPG");
        const QDateTime before = QFileInfo(gIconPath + QStringLiteral("300.JPG")).lastModified();
        auto *editor = openEditor(WindowRegistry::show<frmLibrary>(), QStringLiteral("300"));
        click(editor->optExIcon[1]); // no 300_2.JPG
        click(button(editor, 0));
        // The choice is stored even though picture 2 has no file; the existing icon is left alone.
        QCOMPARE(column(300, QStringLiteral("IconSrc")).toInt64(), 1);
        QCOMPARE(QFileInfo(gIconPath + QStringLiteral("300.JPG")).lastModified(), before);
        // A fourth picture is never looked for.
        writeImage(gPicturePath + QStringLiteral("300_4.JPG"), QSize(80, 80), Qt::white, "JPG");
        // IconSrc 3 would lead to 300_4.JPG if it were treated like the other indexes. An icon
        // made from that 80 by 80 picture would be 61 high, so the height of 10 below shows it was
        // not used.
        gLibraryDb->Execute(QStringLiteral("UPDATE ExerciseLibrary SET IconSrc = 3 WHERE ExerciseID = 300"));
        editor = openEditor(WindowRegistry::find<frmLibrary>(), QStringLiteral("300"));
        click(button(editor, 0));
        QCOMPARE(QImage(gIconPath + QStringLiteral("300.JPG")).height(), 10);
    }

    void picturesAndIconsAreTheFilesTheTilesShow()
    {
        // An original's pictures go by their stored names, any case; a picture it had no
        // name for takes the standard one once its file is there.
        addLibraryRow(7, QStringLiteral("Seven"));
        writeImage(gPicturePath + QStringLiteral("orig7_a.jpg"), QSize(40, 30), Qt::red, "JPG");
        writeImage(gPicturePath + QStringLiteral("7_2.JPG"), QSize(50, 50), Qt::blue, "JPG");
        // An own exercise's pictures copied with lower-case names.
        addLibraryRow(300, QStringLiteral("Own"));
        writeImage(gPicturePath + QStringLiteral("300_1.jpg"), QSize(90, 60), Qt::green, "JPG");
        writeImage(gIconPath + QStringLiteral("300.jpg"), QSize(5, 5), Qt::black, "JPG");
        auto *library = WindowRegistry::show<frmLibrary>();

        auto *editor = openEditor(library, QStringLiteral("007"));
        QCOMPARE(editor->imgPicture[0]->pixmap().size(), QSize(40, 30));
        QCOMPARE(editor->imgPicture[1]->pixmap().size(), QSize(50, 50));
        click(editor->optExIcon[0]);
        click(button(editor, 0));
        // The name keeps its stored spelling although the file on disk ends in ".jpg". Picture1
        // had no name and takes 7_2.JPG because that file exists; Picture2 stays empty because
        // there is no third file.
        QCOMPARE(column(7, QStringLiteral("Picture0")).toText(), QStringLiteral("orig7_a.JPG"));
        QCOMPARE(column(7, QStringLiteral("Picture1")).toText(), QStringLiteral("7_2.JPG"));
        QVERIFY(column(7, QStringLiteral("Picture2")).toText().isEmpty());
        QCOMPARE(column(7, QStringLiteral("Icon")).toText(), QStringLiteral("orig7.JPG"));
        // 61 * 30 / 40 = 45.75, rounded to 46.
        QCOMPARE(QImage(gIconPath + QStringLiteral("orig7.JPG")).size(), QSize(61, 46));

        editor = openEditor(library, QStringLiteral("300"));
        QCOMPARE(editor->imgPicture[0]->pixmap().size(), QSize(90, 60));
        click(editor->optExIcon[0]);
        click(button(editor, 0));
        // The existing lower-case file is overwritten, with a height of 61 * 60 / 90 = 40.67,
        // rounded to 41. The check after it that no 300.JPG appeared needs a file system that
        // tells upper and lower case apart.
        QCOMPARE(QImage(gIconPath + QStringLiteral("300.jpg")).size(), QSize(61, 41));
        QVERIFY(!QFileInfo::exists(gIconPath + QStringLiteral("300.JPG")));
    }

    void newNumbersAreNeverReusedAndCheckedAgainWhenStored()
    {
        // A stored program still holds a deleted exercise 100004.
        const qint32 patient = addPatient(QStringLiteral("Doe, Jane"));
        addExerciseRow(addInvoice(patient, QDateTime(QDate(2024, 1, 1), QTime(9, 0))), 0, 100004,
                       QStringLiteral("gone"));
        auto *library = WindowRegistry::show<frmLibrary>();
        auto *editor = openEditor(library);
        // One above the highest number still in use anywhere, here 100004 in the stored program,
        // although the library itself has no such exercise.
        QCOMPARE(editor->exerciseId(), 100005);
        // Taken meanwhile by another copy of the program: refused, nothing doubled.
        addLibraryRow(100005, QStringLiteral("Elsewhere"));
        // The number was free when the editor opened and is checked again on storing. The refusal
        // names the number and leaves the editor open with its contents.
        click(button(editor, 0));
        QCOMPARE(libraryCount(QStringLiteral("ExerciseID = 100005")), 1);
        QVERIFY(m_h->dialogs.messages().last().contains(QStringLiteral("100005")));
        QVERIFY(WindowRegistry::find<frmEditExercise>());
        // The close box is Cancel.
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::find<frmEditExercise>());
        QCOMPARE(column(100005, QStringLiteral("Desc")).toText(), QStringLiteral("Elsewhere"));
        // Files left by a deleted or cancelled exercise are not handed on either.
        writeImage(gPicturePath + QStringLiteral("100006_2.JPG"), QSize(8, 8), Qt::gray, "JPG");
        writeImage(gIconPath + QStringLiteral("100007.jpg"), QSize(8, 8), Qt::gray, "JPG");
        // 100005 is taken in the library, 100006 by a picture and 100007 by an icon, whose
        // lower-case ending counts too. The next free number is therefore 100008.
        QCOMPARE(openEditor(library)->exerciseId(), 100008);
    }

    void theEditorAfterTheLibraryClosedStoresWithoutLockingAnything()
    {
        auto *library = WindowRegistry::show<frmLibrary>();
        auto *editor = openEditor(library);
        library->subWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Copies of both lists, taken after the library has closed. Any further lock or unlock
        // caused by storing would add an entry and make the comparison fail.
        const auto toolbar = m_h->main.toolbarStates;
        const auto menus = m_h->main.menuStates;
        editor->txtAbbrevDesc->setText(QStringLiteral("late"));
        click(button(editor, 0));
        QVERIFY(!WindowRegistry::find<frmLibrary>());
        QCOMPARE(m_h->main.toolbarStates, toolbar);
        QCOMPARE(m_h->main.menuStates, menus);
        QCOMPARE(column(100000, QStringLiteral("AbbrevDesc")).toText(), QStringLiteral("late"));

        // With the databases closed the editor refuses to store and stays open.
        library = WindowRegistry::show<frmLibrary>();
        editor = openEditor(library);
        CloseDatabases();
        m_h->dialogs.clear();
        click(button(editor, 0));
        QCOMPARE(m_h->dialogs.count(QStringLiteral("message")), 1);
        QVERIFY(WindowRegistry::find<frmEditExercise>());
        // The databases have to be open again before the count below can be asked for. The count
        // of 0 shows that the refused exercise was not written later either.
        OpenDatabases();
        QCOMPARE(libraryCount(QStringLiteral("ExerciseID = 100001")), 0);
    }

    // The exercise being edited cannot be deleted under the editor: "Delete" waits for it.
    void deleteWaitsUntilTheEditorCloses()
    {
        addLibraryRow(244, QStringLiteral("First own"));
        addLibraryRow(245, QStringLiteral("Second own"));
        auto *library = WindowRegistry::show<frmLibrary>();
        auto *editor = openEditor(library, QStringLiteral("244"));
        // The command is disabled for the other row as well, not just for the exercise being
        // edited.
        for (const char *code : {"244", "245"}) {
            chooseRow(library, QString::fromLatin1(code));
            QVERIFY(!library->cmdDelete->isEnabled());
        }
        m_h->dialogs.clear();
        // A click on a disabled button does nothing, so not even the confirmation question may
        // appear.
        click(library->cmdDelete);
        QCOMPARE(m_h->dialogs.count(QStringLiteral("message")), 0);
        click(button(editor, 0));
        QVERIFY(!WindowRegistry::find<frmEditExercise>());
        QCOMPARE(libraryCount(QStringLiteral("ExerciseID IN (244, 245)")), 2);
        chooseRow(library, QStringLiteral("244"));
        QVERIFY(library->cmdDelete->isEnabled());
    }

    // When "Exit" cannot open the databases again the window closes, no patient is
    // current and only "E&xit" is left, as after a failed maintenance task.
    void exitThatCannotReopenTheDatabasesLeavesOnlyExit()
    {
        // Any number other than zero will do; it has to be set so that the check at the end can
        // show it was cleared.
        gProgram.PatientID = 3;
        auto *library = WindowRegistry::show<frmLibrary>();
        m_h->dialogs.clear();
        // Removing one database file makes the reopening in "Exit" fail. The message has to name
        // that file with its full path.
        QVERIFY(QFile::remove(m_h->env.path(Schema::kPicklistFile)));
        click(library->cmdExit);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowRegistry::find<frmLibrary>());
        QCOMPARE(m_h->dialogs.messages().size(), 1);
        QVERIFY(m_h->dialogs.messages().first().contains(m_h->env.path(Schema::kPicklistFile)));
        QVERIFY(!gProgram.PatientID);
        QCOMPARE(m_h->main.toolbarStates.last(), ToolbarState::HelpOnly);
        QCOMPARE(m_h->main.menuStates.last(), MenuState::CommandsLocked);
    }

    void unloadClearsTheCurrentPatientEntirely()
    {
        gProgram.PatientID = 3;
        // Each of these values is set to something other than its empty state, so that the checks
        // after unloading can tell cleared from never set.
        gProgram.PatientName = QStringLiteral("Doe, Jane");
        gProgram.Modified = true;
        gNumExercises = 2;
        auto *library = WindowRegistry::show<frmLibrary>();
        const int captions = m_h->main.captionUpdates;
        library->unloadForm();
        QVERIFY(!gProgram.PatientID && !gProgram.InvoiceID);
        QVERIFY(gProgram.PatientName.isEmpty());
        QVERIFY(!gProgram.Modified);
        QCOMPARE(gNumExercises, 0);
        // The count has to rise after unloading, so the caption is refreshed once the patient is
        // gone.
        QVERIFY(m_h->main.captionUpdates > captions);
    }
};

int main(int argc, char **argv)
{
    // Runs before the Application object exists, so whatever it prepares is in place when the
    // application starts up. The test object is created after the application and so is destroyed
    // before it.
    TestEnvironment::prepareProcess();
    Application app(argc, argv);
    tst_Library test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_library.moc"
