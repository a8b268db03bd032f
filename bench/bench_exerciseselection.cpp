// Times the exercise-selection window against a generated library of 5,000 exercises,
// beside a bare QListView icon grid of the same icons as the yardstick.

#include "core/model/modClinic.h"
#include "core/model/modGlobals.h"
#include "core/schema/modDatabases.h"
#include "core/services/Dialogs.h"
#include "gui/WindowRegistry.h"
#include "programs/frmExerciseSelection.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// IDs run from 1 to this number, and each one costs two JPEG files on disk, so 5,000 exercises
// mean 10,000 images written before anything is timed.
constexpr int kExercises = 5000;

// Replaces all rows of the library, so gLibraryDb must be open already. Texts, colours and file
// names are derived from the ID alone, which gives every run the same library.
void makeLibrary(const QString &home)
{
    const QString joints[] = {"Knee", "Hip", "Ankle", "Back", "Neck", "Shoulder", "Elbow", "Wrist", "Hand"};
    const QString motions[] = {"Flexion", "Extension", "Rotation", "Abduction", "Adduction", "Stretch", "Balance"};
    const QString types[] = {"Strengthening", "Range of Motion", "Stretching", "Isometric", "Balance"};
    QDir(home).mkpath(QStringLiteral("ICON"));
    QDir(home).mkpath(QStringLiteral("PICTURE"));
    db::Transaction tx(*gLibraryDb);
    gLibraryDb->Execute(QStringLiteral("DELETE FROM ExerciseLibrary"));
    for (int id = 1; id <= kExercises; ++id) {
        // Every fourth exercise lists a second joint, so the filters also meet comma-separated
        // values. ID 12 takes joints[3] and joints[1] and becomes "Back, Hip".
        const QString joint = joints[id % 9] + (id % 4 == 0 ? QStringLiteral(", ") + joints[(id / 9) % 9] : QString());
        // Every third exercise gets a second motion. The offset of 3 within 7 entries can never
        // hit the first motion again: ID 3 gives "Abduction, Balance".
        const QString motion = motions[id % 7]
                               + (id % 3 == 0 ? QStringLiteral(", ") + motions[(id + 3) % 7] : QString());
        // Desc is an SQL keyword and has to stay quoted. The abbreviation is padded to four digits
        // ("Exercise 0007") so that text order equals number order. Every fifth row names a movie,
        // but no such file is created.
        gLibraryDb->Execute(
            QStringLiteral(
                "INSERT INTO ExerciseLibrary (ExerciseID, code, \"Desc\", AbbrevDesc, Joint, Motion, \"Type\", "
                "Reps, Hold, Sets, Movie, Icon, Picture0, Instruct0, HasVideo) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, 10, 5, 2, ?, ?, ?, ?, 0)"),
            {id, QString::number(id), QStringLiteral("Generated exercise number %1").arg(id),
             QStringLiteral("Exercise %1").arg(id, 4, 10, QLatin1Char('0')), joint, motion, types[id % 5],
             id % 5 == 0 ? QStringLiteral("%1.AVI").arg(id) : QString(), QStringLiteral("%1.JPG").arg(id),
             QStringLiteral("%1_1.JPG").arg(id), QStringLiteral("Do it slowly.")});
        QImage icon(70, 53, QImage::Format_RGB32);
        icon.fill(QColor::fromHsv(id * 37 % 360, 160, 220));
        // The painter is a temporary that ends with this statement, so it has let go of the image
        // before the save below.
        QPainter(&icon).drawText(icon.rect(), Qt::AlignCenter, QString::number(id));
        icon.save(QStringLiteral("%1/ICON/%2.JPG").arg(home).arg(id), "JPG", 80);
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(id * 53 % 360, 100, 240));
        picture.save(QStringLiteral("%1/PICTURE/%2_1.JPG").arg(home).arg(id), "JPG", 80);
    }
    tx.commit();
}

struct Figure
{
    double mean = 0;
    double worst = 0;
};

// Calls f with the run number, from 0 upwards, so that the caller can vary its input. There must
// be at least one run, because the maximum of an empty list is dereferenced below.
template<class F>
Figure measure(int runs, F &&f)
{
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        f(r);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    Figure fig;
    for (double m : ms)
        fig.mean += m / double(ms.size());
    fig.worst = *std::max_element(ms.begin(), ms.end());
    return fig;
}

// The worst run decides about "OVER", not the mean; a worst run exactly on the limit still passes.
void print(const char *what, const Figure &f, double limit)
{
    std::printf("%-48s mean %8.2f ms   worst %8.2f ms   (limit %g ms)%s\n", what, f.mean, f.worst, limit,
                f.worst <= limit ? "" : "   OVER");
}

// goal 0: the ratio is shown for comparison only.
void printBeside(const char *what, const Figure &window, const Figure &bare, double goal)
{
    // A bare mean of zero gives ratio 0 instead of a division by zero.
    const double ratio = bare.mean > 0 ? window.mean / bare.mean : 0;
    std::printf("%-28s window %8.2f ms   bare grid %8.2f ms   ratio %5.2f", what, window.mean, bare.mean, ratio);
    if (goal > 0)
        std::printf(" (goal %g)%s", goal, ratio <= goal ? "" : "   OVER");
    std::printf("\n");
}

// The yardstick: the library's rows read from the database into a plain list model whose
// icons are decoded at tile size when first shown, in a QListView icon grid.
class BareIconModel : public QAbstractListModel
{
public:
    // The proxy filters on this role, so the filter text is matched against the joint list and not
    // against the caption.
    static constexpr int kJointRole = Qt::UserRole + 1;

    // Reads all rows once and joins the icon paths here, so the database must be open and
    // gIconPath set before the model is built.
    BareIconModel()
    {
        auto rs = gLibraryDb->OpenRecordset(QStringLiteral("SELECT AbbrevDesc, Icon, Joint FROM ExerciseLibrary"));
        for (; !rs->atEOF(); rs->MoveNext()) {
            m_captions << rs->field(QStringLiteral("AbbrevDesc")).toText();
            m_icons << gIconPath + rs->field(QStringLiteral("Icon")).toText();
            m_joints << rs->field(QStringLiteral("Joint")).toText();
        }
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_captions.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int row = index.row();
        if (role == Qt::DisplayRole)
            return m_captions.at(row);
        if (role == kJointRole)
            return m_joints.at(row);
        // Decoding waits until the view asks for a tile. An icon that cannot be read is stored as
        // a null pixmap too, so it isn't tried again.
        if (role == Qt::DecorationRole) {
            auto it = m_decoded.find(row);
            if (it == m_decoded.end()) {
                QImageReader reader(m_icons.at(row));
                // Must be set before read(), so that the JPEG reader can scale while decoding
                // instead of unpacking the full image first.
                reader.setScaledSize({68, 51});
                it = m_decoded.insert(row, QPixmap::fromImage(reader.read()));
            }
            return *it;
        }
        return {};
    }

private:
    QStringList m_captions, m_icons, m_joints;
    // Mutable because data() is const. The keys are source rows, which the proxy leaves unchanged,
    // so cached icons stay valid when the filter changes.
    mutable QHash<int, QPixmap> m_decoded;
};

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform when QApplication is constructed, so this has to be settled earlier. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application, so these folders are removed only after it is gone.
    QTemporaryDir home, config, runtime;
    qputenv("CORVANE_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    ScriptedDialogs quiet;

    PrepareDatabaseFiles(home.path());
    OpenDatabases();
    std::printf("Generating %d exercises with icons and pictures...\n", kExercises);
    makeLibrary(home.path());
    // Closing and reopening makes the timed reads start on a newly opened database instead of the
    // connection that filled it.
    CloseDatabases();
    OpenDatabases();
    // The trailing slash matters: file names are appended directly.
    gIconPath = home.path() + QStringLiteral("/ICON/");
    gPicturePath = home.path() + QStringLiteral("/PICTURE/");

    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(1000, 720);
    WindowRegistry::setMainWindow(&main, area);
    main.show();
    QCoreApplication::processEvents();

    // The bare grid first, so that neither profits from the other's warmed file cache
    // more than the other does.
    std::unique_ptr<BareIconModel> bareModel;
    // Declared between model and view, so on leaving main the view goes first, then this proxy,
    // then the model it reads from.
    QSortFilterProxyModel bareFilter;
    std::unique_ptr<QListView> bare;
    // Null strings lift the filter and alternate with joint names, so the view switches between
    // the full list and a narrowed one.
    const QStringList bareJoints = {QString(), QStringLiteral("Knee"),    QString(), QStringLiteral("Hip"),
                                    QString(), QStringLiteral("Shoulder")};
    const Figure bareLoad = measure(1, [&](int) {
        bareModel = std::make_unique<BareIconModel>();
        bareFilter.setSourceModel(bareModel.get());
        bareFilter.setFilterRole(BareIconModel::kJointRole);
        bare = std::make_unique<QListView>();
        bare->setViewMode(QListView::IconMode);
        bare->setIconSize({68, 51});
        bare->setGridSize({89, 76});
        // Spares the view from asking for the size of each of the 5,000 items.
        bare->setUniformItemSizes(true);
        bare->setModel(&bareFilter);
        bare->resize(463, 141);
        bare->show();
        QCoreApplication::processEvents();
    });
    const Figure bareFilterChange = measure(20, [&](int r) {
        bareFilter.setFilterFixedString(bareJoints[r % bareJoints.size()]);
        // Paints at once, so that the drawing falls inside the measured time.
        bare->repaint();
        QCoreApplication::processEvents();
    });
    bare.reset();

    // Assigned inside the timed load and used by all later measurements, which therefore have to
    // follow it.
    frmExerciseSelection *w = nullptr;
    gSelectionMode = SelectionMode::Nothing;
    const Figure load = measure(1, [&](int) {
        w = WindowRegistry::get<frmExerciseSelection>();
        w->InitListBoxes();
        w->LoadPictsInSight();
        w->showForm();
        QCoreApplication::processEvents();
    });

    QListWidget *joints = w->ViewList[0];
    const Figure filter = measure(20, [&](int r) {
        // Even runs select row 0 and odd runs a later one, so the selection keeps changing. With
        // 10 rows, run 1 selects row 2, run 2 row 0 and run 3 row 4. The list needs at least two
        // rows, or the remainder divides by zero.
        const int row = 1 + r % (joints->count() - 1);
        joints->setCurrentRow(r % 2 ? row : 0);
        QCoreApplication::processEvents();
    });
    // The last filter run leaves a joint selected; scrolling starts from row 0 again.
    joints->setCurrentRow(0);
    QCoreApplication::processEvents();

    const Figure scroll = measure(100, [&](int r) {
        // Adding 1 makes run 0 move the bar already: the values go from 2 to 200.
        w->VScroll1->setValue((r + 1) * 2);
        w->ChoiceOuterFrame->repaint();
    });

    gSelectionMode = SelectionMode::PatientProgram;
    const ProgramSlots::Source tile{ProgramSlots::SourceKind::Tile, 3};
    // Fills slots 0 to 18 untimed, so that the timed drops meet a program of 19.
    for (qint16 i = 0; i < 19; ++i)
        w->DropSelectedEx(i, tile);
    const Figure drop = measure(50, [&](int) {
        // Resets the count, so each drop starts from 19 whatever the one before did to it.
        gNumExercises = 19;
        w->DropSelectedEx(0, tile);
    });

    std::printf("Library: %d exercises, each with an icon and a picture\n", kExercises);
    print("window load (cache, tiles, filter lists)", load, 500);
    print("filter change", filter, 16);
    // Stricter than the line above it: the mean counts as well, and a worst run of exactly 16 ms
    // fails here.
    std::printf("filter change goal: mean under 10 ms, worst under 16 ms: %s\n",
                filter.mean < 10 && filter.worst < 16 ? "met" : "NOT MET");
    print("scroll one screen of tiles, pictures loaded", scroll, 16);
    print("drop a tile into a program of 19", drop, 5);
    printBeside("window load", load, bareLoad, 3);
    printBeside("filter change", filter, bareFilterChange, 0);
    // Windows go before the databases are closed. Missed limits are only printed; the exit code
    // stays 0.
    WindowRegistry::unloadAll();
    CloseDatabases();
    return 0;
}
