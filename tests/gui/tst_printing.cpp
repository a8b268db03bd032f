// Printing through the main window's commands and the print preview, to PDF files read
// back with the poppler tools.

#include "core/AppError.h"
#include "core/BusyGuard.h"
#include "core/files/FileResolver.h"
#include "core/model/modGlobals.h"
#include "core/printing/Documents.h"
#include "core/printing/PrinterModule.h"
#include "core/services/PrintService.h"
#include "core/services/Services.h"
#include "gui/QtDialogs.h"
#include "gui/WindowRegistry.h"
#include "mainwindow/frmSplash.h"
#include "mainwindow/mdiCRN.h"
#include "platform/DesktopShell.h"
#include "printing/PrintDispatcher.h"
#include "printing/PrinterSurface.h"
#include "printing/frmPrintPreview.h"
#include "support/ExternalTools.h"
#include "support/PrintJobFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <chrono>

namespace {

// "P" or "L" for each page of the file, from its page sizes.
QString pdfPages(const QString &path)
{
    QString out;
    static const QRegularExpression size(QStringLiteral("Page +\\d+ size: +([0-9.]+) x ([0-9.]+) pts"));
    static const QRegularExpression count(QStringLiteral("Pages: +(\\d+)"));
    // The first run of pdfinfo only supplies the page count, which the second run needs as its
    // last page to list a size for each page.
    const QString pages = count.match(pdfTool(QStringLiteral("pdfinfo"), {path})).captured(1);
    // With no page count to read the result is empty, which differs from any expected page string.
    if (pages.isEmpty())
        return out;
    auto it = size.globalMatch(pdfTool(QStringLiteral("pdfinfo"),
                                       {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), pages, path}));
    while (it.hasNext()) {
        const auto m = it.next();
        const double w = m.captured(1).toDouble();
        const double h = m.captured(2).toDouble();
        // Comparing the area accepts letter paper both ways round. The mark is added in front of
        // the page's letter, so one odd page makes the string longer, as in "?P".
        if (!qFuzzyCompare(w * h, 612.0 * 792.0))
            out += QLatin1Char('?'); // not letter paper
        out += w < h ? QLatin1Char('P') : QLatin1Char('L');
    }
    return out;
}

// The list starts with two heading lines, followed by one line for each image: 12 lines mean 10
// images. No output at all gives -2, which matches no expected count.
int pdfImages(const QString &path)
{
    return int(pdfTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   .size())
           - 2;
}

// Fills the global program, clinic and order data that the checks on the printed pages compare
// with. The count must not exceed the size of gProgram.Exercises.
void setProgram(int count)
{
    gProgram.PatientID = 1;
    gProgram.PatientName = QStringLiteral("Doe, Jane");
    gProgram.Usage = QStringLiteral("Home");
    gProgram.Provider = QStringLiteral("Dr. Alder");
    gProgram.Date = QDateTime(QDate(2026, 5, 6), QTime(9, 0));
    gClinic.Name = QStringLiteral("Lakeside Therapy");
    gClinic.Phone = QStringLiteral("555-0142");
    gOrderInfo.CoverText = QStringLiteral("Do these exercises every day.\r\nCall us with questions.\r\n");
    // Slots beyond this number keep whatever they held, since only the first count records are
    // written below.
    gNumExercises = qint16(count);
    for (int i = 0; i < count; ++i) {
        ExerciseRecord &e = gProgram.Exercises[size_t(i)];
        // Starts from a blank record, so a field not set here cannot carry a value over from an
        // earlier test.
        e = ExerciseRecord();
        e.ExerciseID = 20 + i; // sample exercises with two pictures
        e.code = QStringLiteral("C%1").arg(i + 1);
        e.Desc = QStringLiteral("Stretch number %1").arg(i + 1);
        // The repetitions differ from exercise to exercise, 2 for the first and 6 for the fifth,
        // so a heading with another exercise's number is noticed.
        e.Reps = qint16(i + 2);
        e.Hold = 5;
        e.Sets = 1;
        e.Picture = {QStringLiteral("%1_1.jpg").arg(20 + i), QStringLiteral("%1_2.JPG").arg(20 + i), QString()};
        e.Instruct = {QStringLiteral("Keep the back straight."), QStringLiteral("Breathe out slowly."), QString()};
    }
}

// One word of a page. The box is measured from the page's top left corner with y growing
// downwards, and the text is taken as it stands in the tool's markup, with entities left
// undecoded.
struct WordBox
{
    QRectF box;
    QString text;
};

// The words of each page with their boxes, in points, as pdftotext -bbox reads them.
QList<QList<WordBox>> pdfWordBoxes(const QString &path)
{
    QList<QList<WordBox>> pages;
    // Page openings and words share one pattern so that they match in file order, and each word
    // can be put on the page opened last.
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    auto it = tag.globalMatch(
        pdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            // A page without words still gets its empty list, so the size of the result is the
            // number of pages.
            pages.append(QList<WordBox>());
        } else if (!pages.isEmpty()) {
            // These are opposite corners, left top and right bottom, which QRectF turns into a
            // position and a size.
            const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
            const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
            pages.last().append(WordBox{QRectF(from, to), m.captured(5)});
        }
    }
    return pages;
}

// Stand-ins for the office suite and the print queue, first on the PATH while they live.
// "soffice" records its arguments and the mode of the folder it writes into, then, by
// its mode, writes the sample PDF where a conversion puts it, fails, or hangs; "lp"
// records its arguments and keeps a copy of what it was given.
class OfficeStandIns
{
public:
    // Missing writes no soffice at all and also cuts the PATH down to the temporary folder, so
    // that an office suite installed on the machine is not found either.
    enum class Mode { Converts, Fails, Hangs, Missing };

    // The old PATH is saved in the initialiser list, before the body replaces it, and the
    // destructor puts it back. Objects of this class must therefore end in the reverse order of
    // their creation.
    explicit OfficeStandIns(Mode mode) : m_path(qgetenv("PATH"))
    {
        QPdfWriter writer(m_dir.filePath(QStringLiteral("sample.pdf")));
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Stand-in instructions"));
        // Ending the painter finishes the PDF, which has to be complete before a script copies it
        // or sample() reads it.
        painter.end();
        QString body;
        switch (mode) {
        case Mode::Converts:
            // The output takes the document's name with its last extension replaced by pdf. The
            // shell's own percent sign is followed by a dot, not a digit, so QString::arg leaves
            // it alone.
            body = QStringLiteral("base=$(basename \"$doc\"); cp \"%1/sample.pdf\" \"$out/${base%.*}.pdf\"\n");
            break;
        case Mode::Fails:
            body = QStringLiteral("exit 1\n");
            break;
        case Mode::Hangs:
            // The sleep runs as a child of the script and records its own process number. That
            // lets the test see whether the child is ended too, and not just the shell that waits
            // for it.
            body = QStringLiteral("sleep 60 & echo $! > \"%1/sleeper.pid\"; wait\n");
            break;
        case Mode::Missing:
            break;
        }
        // The loop writes one argument per line, so a path with spaces stays in one piece. It
        // takes the argument after --outdir as the output folder and the last one as the document,
        // then records the mode of the output folder's parent.
        if (mode != Mode::Missing)
            script(QStringLiteral("soffice"),
                   QStringLiteral("out=; prev=; doc=\n"
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"%1/soffice.args\"; "
                                  "[ \"$prev\" = --outdir ] && out=$a; prev=$a; doc=$a; done\n"
                                  "stat -c %a \"$out/..\" > \"%1/folder.mode\"\n")
                       + body);
        // The file is copied while the command runs, because the folder it comes from is expected
        // to be gone by the time the test looks.
        script(QStringLiteral("lp"),
               QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"%1/lp.args\"; last=$a; done\n"
                              "cp \"$last\" \"%1/queued.pdf\"\n"));
        // Without the office suite nothing else is found either.
        qputenv("PATH",
                (m_dir.path() + (mode == Mode::Missing ? QString() : QLatin1Char(':') + QString::fromLocal8Bit(m_path)))
                    .toLocal8Bit());
    }
    // Only the PATH needs restoring by hand; m_dir deletes the scripts and their records when it
    // is destroyed. Whatever a test wants to read from them must be read before that.
    ~OfficeStandIns() { qputenv("PATH", m_path); }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The list is empty when the program never ran, since its record file does not exist then.
    QStringList arguments(const QString &program) const { return lines(path(program + QStringLiteral(".args"))); }
    QByteArray sample() const { return contents(path(QStringLiteral("sample.pdf"))); }

    // Empty lines are dropped, so the final line break adds no entry, and an empty argument would
    // not be counted.
    static QStringList lines(const QString &file)
    {
        return QString::fromUtf8(contents(file)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // A file that cannot be opened reads the same as an empty one.
    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    void script(const QString &name, const QString &body)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The two arg calls must stay separate. The first puts the body in place, and the second
        // fills every %1 the body brought along with the folder. A single call with both values
        // would leave those markers in the script.
        f.write(QStringLiteral("#!/bin/sh\n%1").arg(body).arg(m_dir.path()).toUtf8());
        f.close();
        // A script has to be executable to be found on the PATH.
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QTemporaryDir m_dir;
    QByteArray m_path;
};

// Gone, or a zombie nobody has reaped yet.
bool processGone(qint64 pid)
{
    // The state letter comes after the command name, which stands in parentheses and may itself
    // contain spaces or a closing one, so the last ")" is looked for. In "812 (sleep) Z 1" the
    // letter two places further on is Z. An empty read means the process no longer exists.
    const QByteArray stat = OfficeStandIns::contents(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

// The desktop's own shell, installed while it lives.
struct InstalledDesktopShell
{
    // The shell is declared before the installer, so the installer is destroyed first and the
    // service never points to a shell that has ended. The limit is the time the shell gives a
    // conversion.
    explicit InstalledDesktopShell(std::chrono::milliseconds limit) : shell(limit) { installed.install<Shell>(shell); }
    DesktopShell shell;
    ServiceInstaller installed;
};

} // namespace

class PrintingTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Declared after m_env, and therefore destroyed before it, in the same order that cleanup
    // uses.
    std::unique_ptr<PrintJobFixture> m_job;

    void menu(const QString &name) { m_job->menu(name); }
    // Jobs go to the shared printer, set to a PDF file, so the dialog gate is the real one.
    void printToSharedPrinter()
    {
        qunsetenv("CORVANE_PRINT_TO");
        sharedPrinter().setOutputFormat(QPrinter::PdfFormat);
        sharedPrinter().setOutputFileName(m_job->pdf());
    }

private slots:
    void initTestCase()
    {
        // Text made with the default locale, such as dates, then does not depend on the settings
        // of the machine running the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        frmSplash::setTickInterval(5);
    }
    void init()
    {
        // The environment is built first, so that nothing its constructor sets can undo the
        // globals assigned below.
        m_env = std::make_unique<TestEnvironment>();
        gPicturePath = QStringLiteral(CORVANE_TEST_MEDIUM_DIR) + QStringLiteral("/PICTURE/");
        // Follows the change of gPicturePath, so that files looked up under an earlier path are
        // not used again.
        FileResolver::invalidate();
        gOrderInfo.OrderPhone = QStringLiteral("800-555-0100");
        gZoom = 1.0f;
        // Five exercises leave the last sheet partly filled in both layouts: 2, 2 and 1 at two a
        // page, 4 and 1 at four a page.
        setProgram(5);
        m_job = std::make_unique<PrintJobFixture>();
    }
    void cleanup()
    {
        m_job.reset();
        m_env.reset();
        // Some tests replace a document's drawing routine. An empty function brings the normal one
        // back for each of the five kinds, 0 to 4.
        for (int k = 0; k <= 4; ++k)
            setDocumentRoutine(DocumentKind(k), {});
        qunsetenv("CORVANE_PRINT_TO");
        // The shared printer outlives the test, so the name of this test's file must not stay on
        // it.
        sharedPrinter().setOutputFileName(QString());
    }

    // Two exercises a page make three landscape sheets and four a page make two portrait ones; the
    // cover puts one more P in front. The cover and its sheets ask for the printer once together,
    // and the toolbar does not ask at all.
    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("cover");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("2/page with the cover") << "mnuPrintEx2" << true << "PLLL" << 1;
        QTest::newRow("2/page without") << "mnuPrintEx2" << false << "LLL" << 1;
        QTest::newRow("4/page without") << "mnuPrintEx4" << false << "PP" << 1;
        QTest::newRow("4/page with the cover") << "mnuPrintEx4" << true << "PPP" << 1;
        QTest::newRow("toolbar") << "Print" << true << "PPP" << 0;
    }
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(bool, cover);
        QFETCH(QString, pages);
        QFETCH(int, dialogs);
        printToSharedPrinter();
        ScriptedDialogs seam;
        gPrintPatientCover = cover;
        // Differs from the 1.0 set in init, so the check below shows that printing puts back the
        // caller's zoom and not a fixed value.
        gZoom = 0.75f;
        if (command == QLatin1String("Print"))
            m_job->main().toolbarButton(command)->trigger();
        else
            menu(command);
        QCOMPARE(pdfPages(m_job->pdf()), pages);
        QCOMPARE(seam.count(QStringLiteral("printer")), dialogs);
        QCOMPARE(seam.count(QStringLiteral("message")), 0);
        // Were this flag left set, the next job would go without its dialog.
        QVERIFY(!gSkipPrintDialog);
        QVERIFY(!m_job->printing().jobOpen());
        QCOMPARE(gZoom, 0.75f);
        QCOMPARE(m_job->main().statusPanel(1)->text(), QStringLiteral("Status: Ready"));
    }

    void cancelledCoverDialogPrintsNothing()
    {
        printToSharedPrinter();
        ScriptedDialogs seam;
        // The cover is the first document of the job, so refusing its dialog has to stop the
        // sheets as well. One dialog in total shows that they did not ask again.
        seam.answerPrinter(false);
        gPrintPatientCover = true;
        menu(QStringLiteral("mnuPrintEx2"));
        QCOMPARE(seam.count(QStringLiteral("printer")), 1);
        QVERIFY(!QFile::exists(m_job->pdf()));
        QVERIFY(!m_job->printing().jobOpen());
    }

    void printedPageShowsTheProgram()
    {
        ScriptedDialogs seam;
        gPrintPatientCover = false;
        gPrintCallLine = true;
        menu(QStringLiteral("mnuPrintEx4"));
        QCOMPARE(seam.count(QStringLiteral("printer")), 0); // the file needs no dialog
        const QString text = pdfText(m_job->pdf());
        for (const QString &t :
             {QStringLiteral("Lakeside Therapy, 555-0142"), QStringLiteral("Doe, Jane"), QStringLiteral("Site #: 0"),
              QStringLiteral("5/6/2026"), SheetNotice(), QStringLiteral("Call Corvane, Inc. toll free at 800-555-0100"),
              QStringLiteral("Keep the back straight.")})
            QVERIFY2(text.contains(t), qPrintable(t));
        for (int i = 0; i < 5; ++i) {
            const ExerciseRecord &e = gProgram.Exercises[size_t(i)];
            // For the first exercise this is "(C1) Stretch number 1: 2 reps, 5 sec hold, 1 set",
            // with the single set in the singular.
            const QString heading =
                QStringLiteral("(%1) %2: %3 reps, 5 sec hold, 1 set").arg(e.code, e.Desc).arg(e.Reps);
            QVERIFY2(text.contains(heading), qPrintable(heading));
        }
        QCOMPARE(pdfImages(m_job->pdf()), 10); // two pictures each
        // The fifth exercise does not fit on the first sheet of four and takes a second page.
        QCOMPARE(pdfPages(m_job->pdf()), QStringLiteral("PP"));
    }

    // On paper no word of a sheet stands over another, with instructions at their full
    // 75 characters that need more than the two lines under their pictures.
    void sheetWordsDoNotOverlap_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("pages");
        QTest::newRow("4 per page") << "mnuPrintEx4"
                                    << "PP";
        QTest::newRow("2 per page") << "mnuPrintEx2"
                                    << "LLL";
    }
    void sheetWordsDoNotOverlap()
    {
        QFETCH(QString, command);
        QFETCH(QString, pages);
        ScriptedDialogs seam;
        gPrintPatientCover = false;
        gPrintCallLine = true;
        // The three texts strain the layout in different ways: one line of 75 characters that must
        // wrap, three lines of its own, and five lines, which are more than the sheet has room
        // for.
        for (int i = 0; i < gNumExercises; ++i)
            gProgram.Exercises[size_t(i)].Instruct = {
                QStringLiteral("Lie on your back with knees bent, then slowly lift the hips up off the bed."),
                QStringLiteral("Lie on your back.\r\nBend both knees, keep feet flat.\r\nLift your hips slowly."),
                QStringLiteral("Sit tall.\r\nBreathe in.\r\nHold it.\r\nBreathe out.\r\nDrop the shoulders, repeat.")};
        menu(command);
        QCOMPARE(pdfPages(m_job->pdf()), pages);
        const auto words = pdfWordBoxes(m_job->pdf());
        // The expected string has one letter per page, so its length is also the page count.
        QCOMPARE(words.size(), pages.size());
        // A nearly empty page would pass the overlap check without proving anything.
        QVERIFY(words[0].size() > 100);
        for (const auto &page : words) {
            // Starting b after a compares each pair once and never a word with itself.
            for (qsizetype a = 0; a < page.size(); ++a)
                for (qsizetype b = a + 1; b < page.size(); ++b) {
                    // Glyph boxes of neighbouring words and lines may touch, not cross.
                    const QRectF shared = page[a].box.intersected(page[b].box);
                    // Boxes that do not meet have an empty intersection and pass. An overlap
                    // counts only when it reaches half a point both ways: 3 by 0.4 is accepted, 3
                    // by 0.6 is not.
                    QVERIFY2(shared.width() < 0.5 || shared.height() < 0.5,
                             qPrintable(page[a].text + QStringLiteral(" over ") + page[b].text));
                }
        }
        // The text of five lines is cut after its third, and dots are added to show it: "Hold it."
        // is printed as "Hold it...".
        QVERIFY(pdfText(m_job->pdf()).contains(QStringLiteral("Hold it...\n")));
    }

    void failedJobSaysSoOnceAndTheNextWorks()
    {
        ScriptedDialogs seam;
        gPrintPatientCover = true;
        // The folder does not exist, so the job fails when its file is opened, before anything is
        // drawn.
        qputenv("CORVANE_PRINT_TO", "/nonexistent-folder/job.pdf");
        menu(QStringLiteral("mnuPrintEx2"));
        QCOMPARE(seam.messages(), QStringList{"Error: 482 Printer error: cannot write /nonexistent-folder/job.pdf"});
        QCOMPARE(m_job->main().statusPanel(1)->text(), QStringLiteral("Printing failed"));
        // A failed job has to give back the cursor, the busy state and the open job. If one of
        // them stayed behind, the second attempt below would not start from a clean state.
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!BusyGuard::isBusy());
        QVERIFY(!m_job->printing().jobOpen());
        qputenv("CORVANE_PRINT_TO", m_job->pdf().toLocal8Bit());
        menu(QStringLiteral("mnuPrintEx2"));
        QCOMPARE(pdfPages(m_job->pdf()), QStringLiteral("PLLL"));
        // The count runs over the whole test, so 1 means that the second job added no message.
        QCOMPARE(seam.count(QStringLiteral("message")), 1);
        QCOMPARE(m_job->main().statusPanel(1)->text(), QStringLiteral("Status: Ready"));
    }

    void failureInsideADocumentAbortsTheJob()
    {
        ScriptedDialogs seam;
        gPrintPatientCover = true;
        // The sheets fail half way: the cover's open job is aborted with them.
        setDocumentRoutine(DocumentKind::Sheets2PerPage, [](PrintSurface *&s) {
            // Something is printed before the error is thrown, so the job already has content when
            // it is aborted.
            s->Print(QStringLiteral("half"));
            throw AppError(7, QStringLiteral("Out of memory"));
        });
        gZoom = 0.5f;
        menu(QStringLiteral("mnuPrintEx2"));
        QCOMPARE(seam.messages(), QStringList{"Error: 7 Out of memory"});
        QVERIFY(!m_job->printing().jobOpen());
        // The zoom comes back even though the drawing was left by an exception.
        QCOMPARE(gZoom, 0.5f);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(m_job->main().statusPanel(1)->text(), QStringLiteral("Printing failed"));
    }

    void kindsOutsideTheTablePrintNothing()
    {
        printToSharedPrinter();
        ScriptedDialogs seam;
        // The valid kinds are 0 to 4, so these are the values just outside either end. Both must
        // be turned down before the zoom changes, a dialog opens or a file is made.
        for (int kind : {-1, 5}) {
            gDocumentKind = DocumentKind(kind);
            gZoom = 0.75f;
            QVERIFY(!m_job->printing().PrintDocument());
            QCOMPARE(gZoom, 0.75f);
        }
        QCOMPARE(seam.count(QStringLiteral("printer")), 0);
        QVERIFY(!QFile::exists(m_job->pdf()));
    }

    void previewPagesAndButtons()
    {
        gDocumentKind = DocumentKind::Sheets2PerPage; // 5 exercises, 2 a page
        frmPrintPreview preview(m_job->printing());
        preview.show();
        QCOMPARE(preview.windowTitle(), QStringLiteral("Print Preview"));
        // Opening a preview sets the global zoom itself; init had left it at 1.0.
        QCOMPARE(gZoom, 0.75f);
        QVERIFY(gPreviewMode);
        QAction *prev = preview.button(QStringLiteral("Prev"));
        QAction *next = preview.button(QStringLiteral("Next"));
        QStringList captions;
        // The captions are what the user reads. The buttons are looked up by separate keys, such
        // as "ZoomIn" for "Zoom In".
        for (QAction *a : preview.Toolbar1->actions())
            captions << a->text();
        QCOMPARE(captions, (QStringList{"Print", "Zoom In", "Zoom Out", "Prev", "Next", "OK"}));
        QCOMPARE(preview.statusPanel->text(), QStringLiteral("Page: 1 of 3"));
        QVERIFY(!prev->isEnabled() && next->isEnabled());
        // Landscape letter at 0.75: 11 by 8.5 inches of 96 pixels, times 0.75.
        QCOMPARE(preview.PagePrev[0]->size(), QSize(792, 612));
        next->trigger();
        next->trigger();
        QCOMPARE(preview.statusPanel->text(), QStringLiteral("Page: 3 of 3"));
        QVERIFY(prev->isEnabled() && !next->isEnabled());
        // Triggering a disabled action does nothing, so the preview stays on its last page.
        // CurPage counts from 0, which makes page 3 number 2.
        next->trigger();
        QCOMPARE(preview.CurPage, 2);
        QVERIFY(preview.PagePrev[2]->isVisible() && !preview.PagePrev[0]->isVisible());
        // Back on page 2, so the zoom checks would notice a jump to the first or the last page.
        prev->trigger();

        // Zoom keeps the page; 0.25 to 2.0 in quarter steps.
        QList<float> zooms;
        // Five steps lead from 0.75 to 2.0 and the sixth press changes nothing. Quarters are exact
        // in a float, so the values can be compared directly.
        for (int i = 0; i < 6; ++i) {
            preview.button(QStringLiteral("ZoomIn"))->trigger();
            zooms << gZoom;
        }
        QCOMPARE(zooms, (QList<float>{1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.0f}));
        QCOMPARE(preview.statusPanel->text(), QStringLiteral("Page: 2 of 3"));
        // At 2.0 the landscape page is 11 x 96 x 2 = 2112 pixels wide and 8.5 x 96 x 2 = 1632
        // high.
        QCOMPARE(preview.PagePrev[1]->size(), QSize(2112, 1632));
        // The page in view must have been drawn again at the new size, not just enlarged.
        QVERIFY(!preview.PagePrev[1]->surface().ops().empty());
        // From 2.0 down to 0.25 there are seven steps, and the eighth press has no effect.
        for (int i = 0; i < 8; ++i)
            preview.button(QStringLiteral("ZoomOut"))->trigger();
        QCOMPARE(gZoom, 0.25f);
        QCOMPARE(preview.statusPanel->text(), QStringLiteral("Page: 2 of 3"));

        // Kind 3 alone: one page; the sheets' preview shows no cover sheet.
        gDocumentKind = DocumentKind::CoverSheet;
        // Both previews share the global zoom. Opening this one moves it from 0.25 back to 0.75,
        // which is the value checked after the first window closes.
        frmPrintPreview cover(m_job->printing());
        QCOMPARE(cover.statusPanel->text(), QStringLiteral("Page: 1 of 1"));
        QVERIFY(!cover.button(QStringLiteral("Prev"))->isEnabled()
                && !cover.button(QStringLiteral("Next"))->isEnabled());
        preview.button(QStringLiteral("OK"))->trigger();
        QVERIFY(!preview.isVisible());
        QCOMPARE(gZoom, 0.75f); // the last preview opened at 0.75 and keeps it
        QVERIFY(gPreviewMode);
    }

    void previewScrollBarsFollowThePage()
    {
        gDocumentKind = DocumentKind::Sheets4PerPage;
        frmPrintPreview preview(m_job->printing());
        // At 0.75 the portrait page measures 612 by 792 pixels, so this size leaves room for its
        // width but not for its height.
        preview.resize(660, 770);
        preview.show();
        // The positions and sizes checked below are read only once the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // At 0.75 a portrait page is taller than the viewport, not wider: one bar, no patch.
        QVERIFY(!preview.VScroll1->isHidden() && preview.HScroll1->isHidden() && preview.PatchPict->isHidden());
        // There are 15 twips to a pixel. The vertical bar starts at -150, which puts the page 10
        // pixels down, and without a horizontal bar the left margin is 50 twips, or 3 pixels.
        QCOMPARE(preview.PagePrev[0]->pos(), QPoint(3, 10));
        // The bars are 315 twips thick, along the viewport's right and bottom edges.
        const QRect frame = preview.OuterFrame->rect();
        // 315 twips are 21 pixels. Each bar ends 21 pixels short of the far edge, leaving the
        // corner free for the patch.
        QCOMPARE(preview.VScroll1->geometry(), QRect(frame.width() - 21, 0, 21, frame.height() - 21));
        QCOMPARE(preview.HScroll1->geometry(), QRect(0, frame.height() - 21, frame.width() - 21, 21));
        // The page has the keys from the start; the viewport does not scroll by them.
        QCOMPARE(preview.focusWidget(), preview.PagePrev[0]);
        QTest::keyClick(preview.OuterFrame, Qt::Key_Down);
        QCOMPARE(preview.VScroll1->value(), -150);
        // At 1.0 it is both: both bars and the patch where they meet.
        preview.button(QStringLiteral("ZoomIn"))->trigger();
        QVERIFY(!preview.VScroll1->isHidden() && !preview.HScroll1->isHidden() && !preview.PatchPict->isHidden());
        // The negative minimum gives the margin: with the bar at its start the page stands 10
        // pixels inside the viewport.
        QCOMPARE(preview.VScroll1->minimum(), -150);
        QCOMPARE(preview.PagePrev[0]->pos(), QPoint(10, 10));
        // Arrow keys step 300 twips, never past the range.
        QWidget *page = preview.PagePrev[0];
        QTest::keyClick(page, Qt::Key_Up);
        QCOMPARE(preview.VScroll1->value(), -150);
        QTest::keyClick(page, Qt::Key_Down);
        // One step of 300 from -150 ends at 150, which moves the page to 10 pixels above the
        // viewport's top edge.
        QCOMPARE(preview.VScroll1->value(), 150);
        QCOMPARE(page->y(), -10);
        // 200 steps are 60000 twips, far more than the 15840 of an 11 inch page, so the bar is
        // sure to reach its end.
        for (int i = 0; i < 200; ++i)
            QTest::keyClick(page, Qt::Key_Down);
        QCOMPARE(preview.VScroll1->value(), preview.VScroll1->maximum());
        QTest::keyClick(page, Qt::Key_Right);
        QCOMPARE(preview.HScroll1->value(), 150);

        // Zooming out with the page scrolled to its bottom keeps page and bars together.
        const int bottom = preview.VScroll1->value();
        preview.button(QStringLiteral("ZoomOut"))->trigger();
        // The smaller page has a shorter range, so the old value can no longer be valid.
        QVERIFY(preview.VScroll1->value() < bottom);
        // The page's position is the bar's value turned negative and converted to pixels, and it
        // must follow when the range shrinks.
        QCOMPARE(page->y(), -qRound(preview.VScroll1->value() / 15.0));
        // At 0.25 the page fits: no bars, no patch, the page 50 twips in.
        preview.button(QStringLiteral("ZoomOut"))->trigger();
        // This is the third step down since 1.0, by way of 0.75 and 0.5, and ends at 0.25.
        preview.button(QStringLiteral("ZoomOut"))->trigger();
        QVERIFY(preview.VScroll1->isHidden() && preview.HScroll1->isHidden() && preview.PatchPict->isHidden());
        QCOMPARE(page->pos(), QPoint(3, 3));

        // Paging hands the keys to the page shown.
        preview.button(QStringLiteral("Next"))->trigger();
        QCOMPARE(preview.focusWidget(), preview.PagePrev[1]);
        QTest::keyClick(preview.PagePrev[1], Qt::Key_Escape);
        QVERIFY(!preview.isVisible());
        // Escape on a scroll bar closes as well.
        preview.show();
        // The key is sent to the scroll bar itself, because a focused child receives it before the
        // window does.
        QTest::keyClick(preview.VScroll1, Qt::Key_Escape);
        QVERIFY(!preview.isVisible());
    }

    void printFromThePreview()
    {
        printToSharedPrinter();
        ScriptedDialogs seam;
        gPrintPatientCover = true;
        gDocumentKind = DocumentKind::Sheets2PerPage;
        frmPrintPreview preview(m_job->printing());
        preview.button(QStringLiteral("Print"))->trigger();
        // The cover and the three sheets are one job, so the user is asked once.
        QCOMPARE(seam.count(QStringLiteral("printer")), 1);
        QCOMPARE(pdfPages(m_job->pdf()), QStringLiteral("PLLL"));
        // Printing the cover along with the sheets must not leave its kind, zoom or page behind,
        // as the preview is still showing the sheets.
        QCOMPARE(gDocumentKind, DocumentKind::Sheets2PerPage);
        QCOMPARE(gZoom, 0.75f);
        QCOMPARE(preview.statusPanel->text(), QStringLiteral("Page: 1 of 3"));

        // A cancelled cover dialog prints nothing at all.
        QFile::remove(m_job->pdf());
        seam.answerPrinter(false);
        preview.button(QStringLiteral("Print"))->trigger();
        QCOMPARE(seam.count(QStringLiteral("printer")), 2);
        QVERIFY(!QFile::exists(m_job->pdf()));

        // The cover sheet by itself is one job, ended at once.
        gDocumentKind = DocumentKind::CoverSheet;
        frmPrintPreview cover(m_job->printing());
        cover.button(QStringLiteral("Print"))->trigger();
        QVERIFY(!m_job->printing().jobOpen());
        QCOMPARE(pdfPages(m_job->pdf()), QStringLiteral("P"));
        QVERIFY(pdfText(m_job->pdf()).contains(QStringLiteral("Call us with questions.")));
    }

    void failedPreviewDrawingSaysSoAndStaysOpen()
    {
        ScriptedDialogs seam;
        // This routine fails at every drawing, so opening the preview gives one message and
        // zooming, which draws again, gives the second.
        setDocumentRoutine(DocumentKind::Sheets4PerPage,
                           [](PrintSurface *&) { throw AppError(482, QStringLiteral("Printer error")); });
        gDocumentKind = DocumentKind::Sheets4PerPage;
        frmPrintPreview preview(m_job->printing());
        preview.show();
        QCOMPARE(seam.messages(), QStringList{"Error: 482 Printer error"});
        preview.button(QStringLiteral("ZoomIn"))->trigger();
        QCOMPARE(seam.count(QStringLiteral("message")), 2);
        QVERIFY(preview.isVisible());
        QVERIFY(!QGuiApplication::overrideCursor());
        // Even with nothing drawn, the preview counts one page.
        QCOMPARE(preview.statusPanel->text(), QStringLiteral("Page: 1 of 1"));
    }

    // "&Cover Page" converts the instructions document to PDF in a private folder, with a
    // profile of its own, and sends the PDF to the print queue or to the print file; no
    // failure is reported, and a print file is replaced only by a whole new PDF.
    void coverPageCommand_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<QString>("lands"); // "queue", "file" or "" (nothing printed)
        using M = OfficeStandIns::Mode;
        // The mode travels as an int and is turned back into the enum in the test, so the enum
        // needs no registration with Qt's type system.
        QTest::newRow("to the print queue") << int(M::Converts) << false << "queue";
        QTest::newRow("to the print file") << int(M::Converts) << true << "file";
        QTest::newRow("conversion fails") << int(M::Fails) << true << "";
        QTest::newRow("conversion hangs") << int(M::Hangs) << true << "";
        QTest::newRow("no office suite") << int(M::Missing) << false << "";
    }
    void coverPageCommand()
    {
        QFETCH(int, mode);
        QFETCH(bool, toFile);
        QFETCH(QString, lands);
        // The copy goes where the command looks for the document. The space in its name also shows
        // whether the path arrives as a single argument.
        const QString document = m_env->path(QStringLiteral("Patient Instructions.Doc"));
        QVERIFY(QFile::copy(QStringLiteral(CORVANE_TEST_PROGRAM_DIR "/Patient Instructions.Doc"), document));
        ScriptedDialogs seam;
        const InstalledDesktopShell desktop(std::chrono::seconds(2));
        const OfficeStandIns office{OfficeStandIns::Mode(mode)};
        QTemporaryDir jobs;
        const QString printFile = jobs.filePath(QStringLiteral("job.pdf"));
        // The old content makes a difference visible: after a failure it must still be there, and
        // after a success nothing of it may remain.
        if (toFile) {
            QFile old(printFile);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the last job") > 0);
            qputenv("CORVANE_PRINT_TO", printFile.toLocal8Bit());
        } else {
            qunsetenv("CORVANE_PRINT_TO");
        }

        QElapsedTimer clock;
        clock.start();
        menu(QStringLiteral("mnuPrintCover"));
        // The hanging case has to end by its limit. Waiting for the sleep would take a minute.
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(seam.count(QStringLiteral("message")), 0);
        QVERIFY(!BusyGuard::isBusy() && !QGuiApplication::overrideCursor());

        const QStringList soffice = office.arguments(QStringLiteral("soffice"));
        if (mode != int(OfficeStandIns::Mode::Missing)) {
            // The seven are the profile setting, --headless, --convert-to, pdf, --outdir, the
            // output folder and the document.
            QCOMPARE(soffice.size(), 7);
            QVERIFY(soffice[0].startsWith(QLatin1String("-env:UserInstallation=file:///")));
            QCOMPARE(soffice.mid(1, 3), (QStringList{"--headless", "--convert-to", "pdf"}));
            QCOMPARE(soffice[4], QStringLiteral("--outdir"));
            QCOMPARE(soffice[6], document);
            // Profile and output in one private folder, gone afterwards.
            const QString folder = QFileInfo(soffice[5]).path();
            // Everything after the first equals sign is a file URL, which is turned into a path
            // before it is compared with the folder that also holds the output.
            QCOMPARE(QUrl(soffice[0].section(QLatin1Char('='), 1)).toLocalFile(), folder + QStringLiteral("/profile"));
            // Mode 700 keeps other users out of the folder while the document is being converted.
            QCOMPARE(OfficeStandIns::lines(office.path(QStringLiteral("folder.mode"))), QStringList{"700"});
            QVERIFY(!QFileInfo::exists(folder));
        } else {
            QVERIFY(soffice.isEmpty());
        }
        if (mode == int(OfficeStandIns::Mode::Hangs)) {
            const qint64 sleeper =
                OfficeStandIns::contents(office.path(QStringLiteral("sleeper.pid"))).trimmed().toLongLong();
            // An unreadable file would give 0, so this makes sure the sleep had really started
            // before its end is checked.
            QVERIFY(sleeper > 0);
            // The end of a process shows up with a short delay, so the check is repeated for a
            // while.
            QTRY_VERIFY(processGone(sleeper)); // the whole conversion was ended
        }

        const QStringList lp = office.arguments(QStringLiteral("lp"));
        if (lands == QLatin1String("queue")) {
            QCOMPARE(lp.size(), 2);
            // The double dash ends the options, so a file name that begins with a dash could not
            // be taken for one.
            QCOMPARE(lp[0], QStringLiteral("--"));
            QVERIFY(lp[1].endsWith(QLatin1String("/Patient Instructions.pdf")));
            QCOMPARE(OfficeStandIns::contents(office.path(QStringLiteral("queued.pdf"))), office.sample());
        } else {
            QVERIFY(lp.isEmpty());
        }
        if (toFile) {
            QCOMPARE(OfficeStandIns::contents(printFile),
                     lands == QLatin1String("file") ? office.sample() : QByteArray("the last job"));
            // Hidden files are listed too, so a half-written temporary file left next to the print
            // file would be found.
            QCOMPARE(QDir(jobs.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"job.pdf"});
        }
    }

    // The real office suite prints the shipped document, without a HOME to keep its
    // profile in.
    void coverPageThroughLibreOffice()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
            && QStandardPaths::findExecutable(QStringLiteral("libreoffice")).isEmpty())
            QSKIP("LibreOffice is not installed here (no soffice or libreoffice on the PATH)");
        QVERIFY(QFile::copy(QStringLiteral(CORVANE_TEST_PROGRAM_DIR "/Patient Instructions.Doc"),
                            m_env->path(QStringLiteral("Patient Instructions.Doc"))));
        ScriptedDialogs seam;
        const InstalledDesktopShell desktop(std::chrono::seconds(120));
        const QByteArray home = qgetenv("HOME");
        // HOME is missing only during the command. No check stands between here and its return,
        // because a failing one leaves the function at once and later tests would run without it.
        qunsetenv("HOME");
        menu(QStringLiteral("mnuPrintCover"));
        qputenv("HOME", home);
        QCOMPARE(seam.count(QStringLiteral("message")), 0);
        // Only the first page is checked, since the number of pages depends on how the suite lays
        // out the document.
        QVERIFY(pdfPages(m_job->pdf()).startsWith(QLatin1Char('P')));
        QVERIFY(pdfText(m_job->pdf()).contains(QStringLiteral("Instructions for Your Home Exercise Program")));
    }

    void previewCommandOpensTheWindowModally()
    {
        // Another kind is set beforehand, so the last check shows that the command itself chose
        // the sheets.
        gDocumentKind = DocumentKind::VideoOrderForm;
        QString title;
        // The menu call does not return while the modal preview is open. The timer is set before
        // it and fires inside the preview's event loop, where it reads the title and presses OK.
        QTimer::singleShot(0, [&title] {
            auto *w = qobject_cast<frmPrintPreview *>(QApplication::activeModalWidget());
            // If no preview came up, the title stays empty and the comparison fails.
            if (w) {
                title = w->windowTitle() + QLatin1Char(' ') + w->statusPanel->text();
                w->button(QStringLiteral("OK"))->trigger();
            }
        });
        menu(QStringLiteral("mnuPreviewEx2"));
        QCOMPARE(title, QStringLiteral("Print Preview Page: 1 of 3"));
        QCOMPARE(gDocumentKind, DocumentKind::Sheets2PerPage);
    }

    void sessionEndClosesThePreview()
    {
        // The preview waits for the user, not for work: a session end does not wait for it.
        gDocumentKind = DocumentKind::VideoOrderForm;
        // The menu call blocks here too, so the timer's function passes its findings out through
        // these two flags.
        bool shown = false;
        bool shutDown = false;
        QTimer::singleShot(0, [&shown, &shutDown] {
            shown = qobject_cast<frmPrintPreview *>(QApplication::activeModalWidget()) != nullptr;
            // As the main window's session end does: the windows close, the shut-down waits.
            UserWait::endSession();
            BusyGuard::runWhenIdle(0x5e55, [&shutDown] { shutDown = true; });
        });
        // A preview the session end left open is closed here, so the test fails, not hangs.
        QTimer::singleShot(5000, [] {
            // This function captures nothing because the timer can fire after the test has
            // returned, when references to its variables would no longer be valid.
            if (auto *w = QApplication::activeModalWidget())
                w->close();
        });
        QElapsedTimer timer;
        timer.start();
        menu(QStringLiteral("mnuPreviewEx2"));
        QVERIFY(shown);
        // Less than five seconds means the session end closed the preview, not the fallback timer.
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(!QApplication::activeModalWidget());
        // The shut-down runs once the program is idle, which may be after the menu call has
        // returned, so the check keeps the event loop going.
        QTRY_VERIFY(shutDown);
        // The mark of an ending session must be cleared again, as it is shared by the whole
        // process.
        QVERIFY(!UserWait::sessionEnding());
    }
};

QTEST_MAIN(PrintingTest)
#include "tst_printing.moc"
