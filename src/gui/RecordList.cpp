/*
 * Fills a flat tree widget with rows that hold their record's ID as a text key, by which they are
 * found again. Rows are added in call order and sorted by endFill, using the column that
 * sortByColumn remembered from the last header click. rowChosen is emitted after the base class
 * has handled the key or mouse event, so a listener reads the new selection.
 */
#include "gui/RecordList.h"

#include "gui/Twips.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace {

constexpr int kKeyRole = Qt::UserRole;

class RecordListItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override
    {
        // This is QTreeWidget's own sortColumn, not the one of RecordList, as the function is not
        // virtual. Cells compare as text, so "10" comes before "9".
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

RecordList::RecordList(const QList<RecordListColumn> &columns, QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setColumnCount(int(columns.size()));
    QStringList titles;
    for (const RecordListColumn &c : columns) {
        titles << c.title;
        m_keys << c.key;
    }
    setHeaderLabels(titles);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, Twips::px(columns.at(i).widthTwips));
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &RecordList::sortByColumn);
    sortItems(0, Qt::AscendingOrder);
}

void RecordList::sortByColumn(int column)
{
    m_sortColumn = column;
    sortItems(column, Qt::AscendingOrder);
}

QTreeWidgetItem *RecordList::addRow(qint32 id, const QStringList &texts)
{
    auto *row = new RecordListItem(); // owned by the list once added
    row->setData(0, kKeyRole, QStringLiteral("k%1").arg(id));
    // Surplus texts are dropped and missing ones leave their cells blank: five texts for three
    // columns fill three cells.
    for (int i = 0; i < texts.size() && i < columnCount(); ++i)
        row->setText(i, texts.at(i));
    addTopLevelItem(row);
    return row;
}

void RecordList::endFill()
{
    sortItems(m_sortColumn, Qt::AscendingOrder);
}

QTreeWidgetItem *RecordList::selectedRow() const
{
    const auto rows = selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

std::optional<qint32> RecordList::selectedId() const
{
    const QTreeWidgetItem *row = selectedRow();
    return row ? idFromKey(rowKey(row)) : std::nullopt;
}

QTreeWidgetItem *RecordList::rowById(qint32 id) const
{
    const QString key = QStringLiteral("k%1").arg(id);
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (rowKey(topLevelItem(i)) == key)
            return topLevelItem(i);
    return nullptr;
}

QString RecordList::rowKey(const QTreeWidgetItem *row)
{
    return row ? row->data(0, kKeyRole).toString() : QString();
}

std::optional<qint32> RecordList::idFromKey(const QString &key)
{
    bool ok = false;
    // The first character is not checked, so "x12" gives 12 as "k12" does. A bare "k" or the empty
    // key of a null row gives nothing.
    const qint32 id = key.mid(1).toInt(&ok);
    return ok ? std::optional<qint32>(id) : std::nullopt;
}

void RecordList::keyPressEvent(QKeyEvent *event)
{
    QTreeWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Space)
        emit rowChosen();
}

void RecordList::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    // Sent for a release over empty space too, so a listener has to expect that no row is
    // selected.
    emit rowChosen();
}
