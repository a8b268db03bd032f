/*
 * Runs the three filter lists, which depend on each other from first to last: joint, motion, type.
 * A click stores that list's selection, drops those of the later lists, sets the combined
 * condition on gLibraryRs, brings gLibrary in line with it and refills the later lists from that
 * cache. criteriaChanged goes out before the reload, libraryFiltered after it and only if the
 * filter changed. Events are processed in the middle of a click, so further clicks are noted in
 * m_pendingClick and run afterwards.
 */
#include "programs/FilterPanel.h"
#include "programs/ExerciseSelectionCommon.h"

#include "core/BusyGuard.h"
#include "core/ErrorGuard.h"
#include "core/modHelpers.h"
#include "core/model/modClinic.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

using namespace ExerciseSelection;

namespace {

// The filter lists' entries drawn from the list's left edge, as the designed lists drew
// them: the style's own text margins would cut "Range of Motion" in an 81-pixel list.
class FilterEntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // The text is taken out before the style draws the row and written afterwards from the
        // left edge of the item.
        const QString text = opt.text;
        opt.text.clear();
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                                : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(
            opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(opt.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

    // Adds no margins, to match paint, so a row is one text line high.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        return {opt.fontMetrics.horizontalAdvance(opt.text), opt.fontMetrics.height()};
    }
};

} // namespace

FilterPanel::FilterPanel(QWidget *window) : QObject(window)
{
    Frame1 = new QGroupBox(QStringLiteral("View"), window);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(472, 0, 97, 337);
    setTextColor(Frame1, kNavy);
    struct Design
    {
        const char *caption;
        const char *tag;
        int labelTop;
        QRect list;
    };
    // The order sets the list number, which indexes ViewList, m_selections and m_pendingClick
    // alike.
    const Design designs[3] = {{"Joint:", "Joint", 12, {8, 28, 81, 82}},
                               {"Pattern:", "Motion", 112, {8, 128, 81, 95}},
                               {"Type:", "Type", 224, {8, 240, 81, 82}}};
    for (int i = 0; i < 3; ++i) {
        auto *label = makeLabel(Frame1, QStringLiteral("ViewLabel_%1").arg(i), QString::fromLatin1(designs[i].caption),
                                {8, designs[i].labelTop, 81, 15});
        setTextColor(label, kNavy);
        auto *list = new QListWidget(Frame1);
        list->setObjectName(QStringLiteral("ViewList_%1").arg(i));
        list->setProperty("tag", QString::fromLatin1(designs[i].tag));
        list->setGeometry(designs[i].list);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The lists never scroll sideways: the longest entry fits in the list's width.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setTextElideMode(Qt::ElideNone);
        list->setItemDelegate(new FilterEntryDelegate(list));
        connect(list, &QListWidget::itemSelectionChanged, this, [this, i] { ViewList_Click(i); });
        ViewLabel.push_back(label);
        ViewList.push_back(list);
    }
}

LibraryFilter::Selection FilterPanel::selection(int list) const
{
    LibraryFilter::Selection s;
    const QListWidget *w = ViewList[size_t(list)];
    for (int row = 0; row < w->count(); ++row) {
        const QListWidgetItem *item = w->item(row);
        if (!item->isSelected())
            continue;
        // Only the first row can stand for the whole column; the same text further down counts as
        // an ordinary value.
        if (row == 0 && item->text() == LibraryFilter::kAll)
            s.all = true;
        else
            s.values << item->text();
    }
    return s;
}

QStringList FilterPanel::columnTexts(int list) const
{
    QStringList texts;
    if (list == 0) {
        // The joint list always offers the whole library snapshot.
        if (!gLibraryRs)
            return texts;
        // The record set is shared, so its current row is put back after the walk, provided it had
        // one.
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

void FilterPanel::fillList(int list)
{
    // Replacing the entries is no click by the user: the blocker stops the list's signals, and
    // FillingLists turns away calls that still reach ViewList_Click. The flag ends up false
    // whatever it was before, and InitListBoxes relies on that.
    FillingLists = true;
    QListWidget *w = ViewList[size_t(list)];
    {
        const QSignalBlocker block(w);
        w->clear();
        w->addItems(LibraryFilter::listEntries(LibraryFilter::distinctTexts(columnTexts(list), list != 0), list == 0));
    }
    // A click still waiting for this list referred to entries that are now gone.
    m_pendingClick[size_t(list)] = false;
    FillingLists = false;
}

QStringList FilterPanel::criteriaTexts() const
{
    using LibraryFilter::Column;
    return {LibraryFilter::criteria(Column::Joint, m_selections[0]),
            LibraryFilter::criteria(Column::Motion, m_selections[1]),
            LibraryFilter::criteria(Column::Type, m_selections[2])};
}

void FilterPanel::applyFilter()
{
    // The joined text is the key for what is applied at present: the same choice again costs no
    // reload and sends no signal. The record set gets its condition separately, as SQL with
    // parameters.
    const QString filter = LibraryFilter::joinCriteria(criteriaTexts());
    if (filter == m_lastFilter)
        return;
    m_lastFilter = filter;
    const LibraryFilter::Condition c = LibraryFilter::condition(m_selections[0], m_selections[1], m_selections[2]);
    if (gLibraryRs)
        gLibraryRs->setFilter(c.sql, c.params);
    // With a condition the cache is reloaded at once. Without one the kept copy is tried first,
    // and the reload is the fallback.
    if (!c.sql.isEmpty() || !restoreWholeLibrary())
        ReloadLibraryArrayFiltered();
    ++m_filterReloads;
    emit libraryFiltered();
}

// Has to run while gLibrary holds the whole library, because the copy replaces the cache when no
// condition is left. Source and count are kept to recognise the snapshot later.
void FilterPanel::keepWholeLibrary()
{
    m_wholeLibrary = gLibrary;
    m_wholeSource = gLibraryRs.get();
    m_wholeCount = gLibraryRs ? gLibraryRs->RecordCount() : -1;
}

// The copy must have one element more than the record count: 1200 records need 1201. applyFilter
// has set the empty condition before this call, so the counts compared are both unfiltered.
bool FilterPanel::restoreWholeLibrary()
{
    // Only while the snapshot is the one the copy was read from.
    if (!gLibraryRs || gLibraryRs.get() != m_wholeSource || gLibraryRs->RecordCount() != m_wholeCount
        || m_wholeLibrary.size() != size_t(m_wholeCount) + 1)
        return false;
    gLibrary = m_wholeLibrary;
    gNumLibrary = qint16(m_wholeCount);
    return true;
}

void FilterPanel::ViewList_Click(int list)
{
    if (FillingLists)
        return;
    // True when the event processing inside runListClick delivers another click.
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
        // A run changes the marks, so the search starts over after each. If lists 0 and 2 are
        // clicked while list 1 runs, refilling list 2 drops its mark and only list 0 is left to
        // run.
        runListClick(int(next - m_pendingClick.begin()));
    }
}

void FilterPanel::runListClick(int list)
{
    BusyGuard busy;
    m_listBusy = true;
    // Read only now, so several clicks noted for one list end in a single run with the selection
    // as it stands.
    m_selections[size_t(list)] = selection(list);
    // A choice in list 0 clears lists 1 and 2; one in list 2 clears nothing.
    for (int i = list + 1; i < 3; ++i)
        m_selections[size_t(i)] = {};
    const QStringList shown = criteriaTexts();
    emit criteriaChanged(shown[0], shown[1], shown[2]);
    // Lets the new criteria be painted before the reload holds up the event loop. It can also
    // bring in further clicks, which is why m_listBusy is set beforehand.
    QCoreApplication::processEvents();
    guarded(QStringLiteral("ViewList_Click"), [this, list] {
        // Comes first because fillList reads the later lists' texts from the cache this leaves
        // behind.
        applyFilter();
        for (int i = list + 1; i < 3; ++i)
            fillList(i);
    });
    // Until this reset, ViewList_Click only notes clicks without running them.
    m_listBusy = false;
}

void FilterPanel::InitListBoxes()
{
    FillingLists = true;
    emit criteriaChanged({}, {}, {});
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
        // Called by hand because the selection above was made with signals blocked, so each filled
        // list is handled once. It gets past the FillingLists check because fillList has just set
        // that flag back to false.
        ViewList_Click(i);
    }
    FillingLists = false;
}
