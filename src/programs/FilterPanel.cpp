#include "programs/frmExerciseSelection.h"
#include "programs/frmExerciseParams.h"
#include "programs/ExerciseSelectionCommon.h"

#include "core/BusyGuard.h"
#include "core/services/Dialogs.h"
#include "core/ErrorGuard.h"
#include "core/files/FileResolver.h"
#include "core/services/MainServices.h"
#include "core/model/modClinic.h"
#include "core/model/modGlobals.h"
#include "core/modHelpers.h"
#include "core/model/modProgram.h"
#include "gui/WindowRegistry.h"
#include "gui/frmProgress.h"
#include "programs/ExerciseTileGrid.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

// The library side of the selection window: the tile grid with its pictures and the
// three filter lists that narrow it.

using namespace ExerciseSelection;

// ------------------------------------------------------------------ pictures

QPixmap frmExerciseSelection::iconPicture(const QString &iconName, QString *error)
{
    const QString path = FileResolver::mediaFile(gIconPath, iconName);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return {}; // a missing picture leaves its place empty
    // Decoded once per file at the size it is shown at; a file written anew is read again.
    const QDateTime written = info.lastModified();
    const auto cached = m_icons.constFind(path);
    if (cached != m_icons.constEnd() && cached->written == written)
        return cached->picture; // a broken one was reported when it was read
    QImageReader reader(path);
    reader.setScaledSize(ExerciseTileFrame::pictureSize());
    const QImage image = reader.read();
    CachedIcon entry{written, image.isNull() ? QPixmap() : QPixmap::fromImage(image)};
    m_icons.insert(path, entry);
    if (image.isNull() && error)
        *error = reader.errorString();
    return entry.picture;
}

// ------------------------------------------------------------------ tile grid

void frmExerciseSelection::CreateExChoiceControls()
{
    ChoiceRowPitch = ExerciseTileFrame::kRowPitch;
    frmProgress *progress = WindowRegistry::get<frmProgress>();
    progress->InitProgress(gNumLibrary);
    progress->setCaption(QStringLiteral("Loading Exercise Library"));
    QCoreApplication::processEvents();
    SrcFrame->createTiles(gNumLibrary);
    // The tiles are drawn, not created one by one; the bar still moves through the load,
    // in steps of 4 % (each step repaints the bar at once).
    for (int i = 0; i < gNumLibrary; i += std::max(1, gNumLibrary / 25))
        progress->UpdateProgress(i + 1);
    progress->UpdateProgress(gNumLibrary);
    progress->DestroyProgress();
    mainWindow().SetStatusBarReady();
    UpdateExChoiceGrid();
}

void frmExerciseSelection::UpdateExChoiceGrid()
{
    const int n = std::max<int>(0, gNumLibrary);
    PictLoaded.assign(size_t(n) + 1, false);
    // The tiles show other exercises now: none keeps what it showed before.
    SrcFrame->clearTiles();
    SrcFrame->setShownCount(n);
    const int height = n > 5 ? SrcFrame->captionRect(n - 1).top() + ExerciseTileFrame::kCaptionHeight
                                   + ExerciseTileFrame::kImageTop
                             : ChoiceOuterFrame->height() + 1;
    SrcFrame->resize(463, height);
    VScroll1->setMaximum(n > 0 ? (n - 1) / ExerciseTileFrame::kColumns : 0);
    SrcSelectedRect->hide();
    placeSrcFrame();
}

void frmExerciseSelection::placeSrcFrame()
{
    SrcFrame->move(-1, -(VScroll1->value() * ExerciseTileFrame::kRowPitch));
}

void frmExerciseSelection::LoadPictsInSight()
{
    const int n = std::min<int>(gNumLibrary, int(gLibrary.size()));
    if (PictLoaded.size() < size_t(n) + 1)
        PictLoaded.resize(size_t(n) + 1, false);
    const int topRow = int(std::nearbyint(double(-SrcFrame->y()) / ExerciseTileFrame::kRowPitch));
    const int first = std::max(0, topRow * ExerciseTileFrame::kColumns);
    const int last = std::min(first + 9, std::min(n, SrcFrame->tileCount()) - 1);
    QString firstError;
    for (int i = first; i <= last; ++i) {
        if (PictLoaded[size_t(i)])
            continue;
        // Marked first: a failing picture is reported once and never loaded again.
        PictLoaded[size_t(i)] = true;
        const ExerciseRecord &e = gLibrary[size_t(i)];
        QString error;
        SrcFrame->setTilePicture(i, iconPicture(e.Icon, &error));
        if (!error.isEmpty() && firstError.isEmpty())
            firstError = error;
        SrcFrame->setTileCaption(i, e.AbbrevDesc, e.Movie.isEmpty() ? QColor(Qt::black) : kClipBlue);
    }
    if (!firstError.isEmpty())
        MsgBox(QStringLiteral("Error") + QString::number(kInvalidPicture) + QLatin1Char(' ') + firstError, MsgButtons::OK,
               MsgIcon::None, QStringLiteral("Error in LoadPictsInSight"));
}

void frmExerciseSelection::SrcIm_MouseDown(int i, const QPoint &globalPos)
{
    SrcSelectedRect->move(SrcFrame->imageRect(i).topLeft());
    SrcSelectedRect->show();
    SrcSelectedRect->raise();
    TgtSelectedRect->hide();
    SelectedSlot = -1;
    AutoScrollArmed = false;
    beginPress({ProgramSlots::SourceKind::Tile, i}, globalPos);
}

void frmExerciseSelection::SrcIm_DblClick(int i)
{
    if (gNumExercises >= kMaxExercises) {
        showFullMessage();
        return;
    }
    gParamsSource = ParamsSource::LibraryExercise;
    gParamsIndex = qint16(i);
    showParamsDialog();
}

void frmExerciseSelection::showParamsDialog()
{
    // A dialog open for another target closes first, its edits dropped.
    frmExerciseParams::Open();
}
// ------------------------------------------------------------------ filter lists

LibraryFilter::Selection frmExerciseSelection::selection(int list) const
{
    LibraryFilter::Selection s;
    const QListWidget *w = ViewList[size_t(list)];
    for (int row = 0; row < w->count(); ++row) {
        const QListWidgetItem *item = w->item(row);
        if (!item->isSelected())
            continue;
        if (row == 0 && item->text() == LibraryFilter::kAll)
            s.all = true;
        else
            s.values << item->text();
    }
    return s;
}

QStringList frmExerciseSelection::columnTexts(int list) const
{
    QStringList texts;
    if (list == 0) {
        // The joint list always offers the whole library snapshot.
        if (!gLibraryRs)
            return texts;
        const db::Bookmark keep = gLibraryRs->bookmark();
        for (gLibraryRs->MoveFirst(); !gLibraryRs->atEOF(); gLibraryRs->MoveNext())
            texts << NullToStr(gLibraryRs->field(QStringLiteral("Joint")));
        if (keep != db::kNoBookmark)
            gLibraryRs->setBookmark(keep);
        return texts;
    }
    // The cache holds exactly the snapshot rows that pass the conditions of the lists
    // before this one (the lists after a clicked list lose their conditions).
    for (int i = 0; i < gNumLibrary && size_t(i) < gLibrary.size(); ++i)
        texts << (list == 1 ? gLibrary[size_t(i)].Motion : gLibrary[size_t(i)].Type);
    return texts;
}

void frmExerciseSelection::fillList(int list)
{
    FillingLists = true;
    QListWidget *w = ViewList[size_t(list)];
    {
        const QSignalBlocker block(w);
        w->clear();
        w->addItems(LibraryFilter::listEntries(LibraryFilter::distinctTexts(columnTexts(list), list != 0), list == 0));
    }
    m_pendingClick[size_t(list)] = false;
    FillingLists = false;
}

void frmExerciseSelection::applyFilter()
{
    using LibraryFilter::Column;
    const QString filter = LibraryFilter::joinCriteria({LibraryFilter::criteria(Column::Joint, m_selections[0]),
                                                        LibraryFilter::criteria(Column::Motion, m_selections[1]),
                                                        LibraryFilter::criteria(Column::Type, m_selections[2])});
    if (filter == m_lastFilter)
        return;
    m_lastFilter = filter;
    const LibraryFilter::Condition c = LibraryFilter::condition(m_selections[0], m_selections[1], m_selections[2]);
    if (gLibraryRs)
        gLibraryRs->setFilter(c.sql, c.params);
    if (!c.sql.isEmpty() || !restoreWholeLibrary())
        ReloadLibraryArrayFiltered();
    ++m_filterReloads;
    UpdateExChoiceGrid();
    LoadPictsInSight();
}

void frmExerciseSelection::keepWholeLibrary()
{
    m_wholeLibrary = gLibrary;
    m_wholeSource = gLibraryRs.get();
    m_wholeCount = gLibraryRs ? gLibraryRs->RecordCount() : -1;
}

bool frmExerciseSelection::restoreWholeLibrary()
{
    // Only while the snapshot is the one the copy was read from.
    if (!gLibraryRs || gLibraryRs.get() != m_wholeSource || gLibraryRs->RecordCount() != m_wholeCount
        || m_wholeLibrary.size() != size_t(m_wholeCount) + 1)
        return false;
    gLibrary = m_wholeLibrary;
    gNumLibrary = qint16(m_wholeCount);
    return true;
}

void frmExerciseSelection::ViewList_Click(int list)
{
    if (FillingLists)
        return;
    if (m_listBusy) {
        // Taken up once the running click ends.
        m_pendingClick[size_t(list)] = true;
        return;
    }
    runListClick(list);
    // Clicks that came in meanwhile, first list first, until none is left.
    for (auto next = std::find(m_pendingClick.begin(), m_pendingClick.end(), true); next != m_pendingClick.end();
         next = std::find(m_pendingClick.begin(), m_pendingClick.end(), true)) {
        *next = false;
        runListClick(int(next - m_pendingClick.begin()));
    }
}

void frmExerciseSelection::runListClick(int list)
{
    using LibraryFilter::Column;
    BusyGuard busy;
    m_listBusy = true;
    m_selections[size_t(list)] = selection(list);
    for (int i = list + 1; i < 3; ++i)
        m_selections[size_t(i)] = {};
    JointCriteria = LibraryFilter::criteria(Column::Joint, m_selections[0]);
    MotionCriteria = LibraryFilter::criteria(Column::Motion, m_selections[1]);
    TypeCriteria = LibraryFilter::criteria(Column::Type, m_selections[2]);
    QCoreApplication::processEvents();
    guarded(QStringLiteral("ViewList_Click"), [this, list] {
        applyFilter();
        for (int i = list + 1; i < 3; ++i)
            fillList(i);
    });
    m_listBusy = false;
}

void frmExerciseSelection::InitListBoxes()
{
    FillingLists = true;
    JointCriteria.clear();
    MotionCriteria.clear();
    TypeCriteria.clear();
    m_selections = {};
    // A filter that an earlier instance of the window left on the library snapshot goes
    // too; this instance's cache was loaded whole.
    if (m_lastFilter.isEmpty() && gLibraryRs && !gLibraryRs->Filter().isEmpty())
        gLibraryRs->setFilter(QString());
    applyFilter();
    for (int i = 0; i < 3; ++i) {
        fillList(i);
        QListWidget *w = ViewList[size_t(i)];
        if (w->count() == 0)
            continue; // an empty list has no entry to make current and sets no condition
        {
            const QSignalBlocker block(w);
            w->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        }
        ViewList_Click(i);
    }
    UpdateExChoiceGrid();
    FillingLists = false;
}
