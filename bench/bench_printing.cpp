// Times printing: a program of 20 exercises with two pictures each, 4 to a page, to a PDF
// file through the print dispatcher, beside a bare QPrinter job drawing the same pictures
// and texts; and one preview page drawn at zoom 1.0.
//
// With "--shots DIR" it also leaves DIR/preview.png (the preview window at zoom 1.0) and
// DIR/printed.pdf (the same document printed) for a look side by side.

#include "core/model/modGlobals.h"
#include "core/printing/PrinterModule.h"
#include "core/printing/modPrinter.h"
#include "core/services/MainWindowServices.h"
#include "core/services/Services.h"
#include "printing/PrintDispatcher.h"
#include "printing/frmPrintPreview.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// At 4 to a page this makes 5 full pages.
constexpr int kExercises = 20;
// An odd number, so the median is a run that was really measured.
constexpr int kRuns = 5;

// Answers the main-window calls without any window. MaybeShowPrintDlg returns true at once, so no
// dialog holds up a timed run.
class PrintingMainWindow : public MainWindowServices
{
public:
    void UpdateCaption() override {}
    bool MaybeShowPrintDlg() override { return true; }
    bool shuttingDown() const override { return false; }
    void showProtocolSelection() override {}
    void SetStatusBar(const QString &) override {}
    void UpdateToolbar(ToolbarState) override {}
    void UpdateMenu(MenuState) override {}
};

// Fills the global program and writes its 40 pictures. Each call uses the same file names, so a
// new size overwrites the pictures of the previous one.
void makeProgram(const QString &pictures, QSize pictureSize)
{
    gClinic.Name = QStringLiteral("Lakeside Physical Therapy");
    gClinic.Phone = QStringLiteral("555-0142");
    gProgram.PatientName = QStringLiteral("Doe, Jane");
    gProgram.Usage = QStringLiteral("Home program");
    gProgram.Provider = QStringLiteral("Dr. Alder");
    gProgram.Date = QDateTime::currentDateTime();
    gNumExercises = kExercises;
    for (int i = 0; i < kExercises; ++i) {
        ExerciseRecord &e = gProgram.Exercises[size_t(i)];
        e.ExerciseID = i + 1;
        e.code = QString::number(100 + i);
        e.Desc = QStringLiteral("Standing hamstring stretch %1").arg(i + 1);
        e.Reps = 10;
        e.Hold = 5;
        e.Sets = 2;
        for (int j = 0; j < 2; ++j) {
            // Numbers start at 1 in the file names: exercise 0, picture 1 becomes "1_2.JPG".
            e.Picture[size_t(j)] = QStringLiteral("%1_%2.JPG").arg(i + 1).arg(j + 1);
            e.Instruct[size_t(j)] = QStringLiteral("Keep the back straight and the knee soft; breathe out slowly while "
                                                   "you lean forward, then come back up.");
            QImage picture(pictureSize, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv((i * 40 + j * 90) % 360, 90, 235));
            QPainter p(&picture);
            // The pen grows with the picture, 3 pixels at a width of 320 and 16 at 1600, so the
            // outline keeps about the same weight in print.
            p.setPen(QPen(Qt::black, pictureSize.width() / 100));
            // The second picture gets a narrower ellipse. At 320x240 the first is 108 pixels wide
            // and the second 68, both 180 high.
            p.drawEllipse(QRect(QPoint(), pictureSize)
                              .adjusted(pictureSize.width() / 3 + j * 20, pictureSize.height() / 8,
                                        -pictureSize.width() / 3 - j * 20, -pictureSize.height() / 8));
            // The painter has to let go of the image before it is saved.
            p.end();
            picture.save(QStringLiteral("%1/%2").arg(pictures, e.Picture[size_t(j)]), "JPG", 85);
        }
    }
}

// The same job drawn straight on a QPrinter: the same texts at about the same places,
// the pictures loaded whole and scaled by the painter, wrapping left to Qt.
void bareJob(const QString &file)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    QPainter painter(&printer);
    // Positions below are in 1/1440 inch, and s turns them into printer dots. At 1200 dots per
    // inch, 720 becomes 600 dots, which is half an inch.
    const double s = printer.resolution() / 1440.0;
    // The point given is the start of the text's baseline, not its top corner. The font stays set
    // on the painter after the call.
    auto text = [&](double x, double y, const QString &t, int points, bool bold) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSize(points);
        font.setBold(bold);
        painter.setFont(font);
        painter.drawText(QPointF(x * s, y * s), t);
    };
    // Draws on the current page, so it has to run before each newPage() and once more after the
    // loop for the last page.
    auto footer = [&] {
        text(3000, 14300, CallLine1(), 12, true);
        text(3000, 14576, CallLine2(), 12, true);
        text(5000, 14852, SheetNotice(), 12, false);
    };
    for (int i = 0; i < kExercises; ++i) {
        // The printer starts with a page open, so exercise 0 must not ask for one. Breaks fall
        // before exercises 4, 8, 12 and 16.
        if (i > 0 && i % 4 == 0) {
            footer();
            printer.newPage();
        }
        if (i % 4 == 0) {
            text(4000, 900, gClinic.Name + QStringLiteral(", ") + gClinic.Phone, 12, false);
            text(720, 1130, QStringLiteral("Site #: 0"), 10, false);
            const QString labels[] = {QStringLiteral("Patient:"),  gProgram.PatientName,
                                      QStringLiteral("Usage:"),    gProgram.Usage,
                                      QStringLiteral("Provider:"), gProgram.Provider,
                                      QStringLiteral("Date:"),     gProgram.Date.toString()};
            // Even entries are labels and odd ones their values, in two columns of two lines.
            // Entry 3, the usage, lands at x 2160, y 1676; entry 5, the provider, at x 6160, y
            // 1400.
            for (int k = 0; k < 8; ++k)
                text((k / 4) * 4000 + (k % 2) * 1440 + 720, 1400 + ((k / 2) % 2) * 276, labels[k], 12, false);
        }
        const ExerciseRecord &e = gProgram.Exercises[size_t(i)];
        // Each exercise takes a band of 3000 units: the title at y, pictures from y + 200 to y +
        // 2360, instructions from y + 2400 to y + 3000.
        const double y = 2000 + (i % 4) * 3000;
        text(300, y, QStringLiteral(" %1. ").arg(i + 1), 12, true);
        text(720, y, QStringLiteral("(%1) %2: %3").arg(e.code, e.Desc, FormatExerciseParams(e)), 12, true);
        for (int j = 0; j < 2; ++j) {
            // Loaded anew for each job, so reading and decoding the file count towards the
            // measured time.
            const QImage picture(gPicturePath + e.Picture[size_t(j)]);
            const double x = j == 0 ? 720 : 4320;
            // Two inches by one and a half, a 4:3 shape like all the picture sizes used, so
            // nothing is distorted.
            painter.drawImage(QRectF(x * s, (y + 200) * s, 2880 * s, 2160 * s), picture);
            // Sets no font of its own, so it is drawn in the bold 12 point left by the title
            // above.
            painter.drawText(QRectF(x * s, (y + 2400) * s, 2880 * s, 600 * s), Qt::TextWordWrap, e.Instruct[size_t(j)]);
        }
    }
    // The painter ends when the function returns, which completes the PDF, so the caller's time
    // includes that work.
    footer();
}

// Takes a copy because it sorts. The list must not be empty; with an even count it returns the
// upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template<class F>
double timeMs(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int shots = int(args.indexOf(QStringLiteral("--shots")));
    // A missing option gives index -1, and one without a folder after it fails the size test. Both
    // leave the folder empty, which skips the screenshots at the end.
    const QString shotDir = shots > 0 && shots + 1 < args.size() ? args[shots + 1] : QString();

    QTemporaryDir dir;
    // Ends in a slash because bareJob() appends the picture names directly.
    gPicturePath = dir.path() + QLatin1Char('/');
    gOrderInfo.OrderPhone = QStringLiteral("800-555-0100");
    gPrintCallLine = true;
    PrintingMainWindow main;
    // Declared after the main window object, so it is destroyed first, while the service it was
    // given still exists.
    ServiceInstaller installed;
    installed.install<MainWindowServices>(main);

    QPrinter printer(QPrinter::HighResolution);
    PrintDispatcher printing(printer);
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString bare = dir.filePath(QStringLiteral("bare.pdf"));
    // Set before the first print call, so the output goes to the file whose size is reported
    // below.
    qputenv("CORVANE_PRINT_TO", ours.toLocal8Bit());

    // The sample library's pictures, and pictures larger than they print.
    for (const QSize size : {QSize(320, 240), QSize(640, 480), QSize(1600, 1200)}) {
        makeProgram(dir.path(), size);
        gDocumentKind = DocumentKind::Sheets4PerPage;
        gZoom = 1.0f;
        std::vector<double> oursMs, bareMs;
        for (int run = 0; run < kRuns; ++run) {
            // The two jobs alternate within each run, so a slow spell of the machine is likely to
            // touch both. A failed print is reported, but its time still counts.
            oursMs.push_back(timeMs([&] {
                if (!printing.PrintDocument())
                    std::fprintf(stderr, "printing failed\n");
            }));
            bareMs.push_back(timeMs([&] { bareJob(bare); }));
        }
        const double o = median(oursMs);
        const double b = median(bareMs);
        std::printf("pictures %dx%d\n", size.width(), size.height());
        std::printf("  20 exercises, 2 pictures each, 4 per page, to PDF: %.1f ms (%lld bytes)\n", o,
                    qint64(QFile(ours).size()));
        std::printf("  bare QPrinter job, same pictures and texts:       %.1f ms (%lld bytes)\n", b,
                    qint64(QFile(bare).size()));
        std::printf("  ratio: %.2f\n", o / b);
    }

    // Opened after the loop, so it shows the 4-per-page document with the largest pictures.
    frmPrintPreview preview(printing);
    preview.resize(900, 1000);
    preview.button(QStringLiteral("ZoomIn"))->trigger(); // 0.75 -> 1.0
    std::vector<double> pageMs;
    QImage page;
    // The image of the last run is kept for the size printed below and for the screenshot.
    for (int run = 0; run < kRuns; ++run)
        pageMs.push_back(timeMs([&] { page = preview.PagePrev[0]->render(); }));
    std::printf("preview page at zoom 1.0 (%dx%d): %.1f ms\n", page.width(), page.height(), median(pageMs));

    if (!shotDir.isEmpty()) {
        preview.show();
        // Handling one batch of events can post others, such as layout followed by painting, so
        // several passes let the window settle before it is grabbed.
        for (int i = 0; i < 20; ++i)
            app.processEvents();
        preview.grab().save(shotDir + QStringLiteral("/preview.png"));
        // The page image alone, without the window around it.
        page.save(shotDir + QStringLiteral("/preview-page.png"));
        // QFile::copy refuses to overwrite, so an older copy has to go first or it would stay in
        // place.
        QFile::remove(shotDir + QStringLiteral("/printed.pdf"));
        QFile::copy(ours, shotDir + QStringLiteral("/printed.pdf"));
        // The cover sheet and the sheets 2 to a page in one job.
        qputenv("CORVANE_PRINT_TO", (shotDir + QStringLiteral("/printed-2.pdf")).toLocal8Bit());
        gPrintPatientCover = true;
        gOrderInfo.CoverText = QStringLiteral("Do these exercises every day.\r\nStop when it hurts and call us.\r\n");
        gDocumentKind = DocumentKind::CoverSheet;
        // The cover goes first, and the sheets follow only if it was printed.
        if (printing.PrintDocument()) {
            gDocumentKind = DocumentKind::Sheets2PerPage;
            printing.PrintDocument();
        }
    }
    return 0;
}
