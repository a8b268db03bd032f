/*
 * Shows a PicklistTree model as tree items, each tied to its model node by the id stored under
 * kNodeRole. In-place edits pass through nodeRenamed into the model; additions and removals change
 * the model first and then rebuild the items from it. m_rebuilding mutes the item handlers while
 * code, not the user, alters the items. The free functions load the model and fill the tree from
 * it, or write it back.
 */
#include "gui/PicklistControls.h"

#include "core/AppError.h"
#include "core/services/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QSet>
#include <QStyle>

namespace {
constexpr int kNodeRole = Qt::UserRole + 1;
}

PicklistTreeView::PicklistTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    m_open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { nodeRenamed(item); });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { nodeExpanded(item); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        if (!m_rebuilding)
            item->setIcon(0, m_closed);
    });
}

bool PicklistTreeView::isEntry(int nodeId) const
{
    try {
        const int parent = m_model.node(nodeId).parent;
        // The root has parent 0 and fails the first test; a list hangs under the root, whose
        // parent is 0, and fails the second. A node one level deeper passes both. An AppError from
        // the lookup counts as no entry.
        return parent != 0 && m_model.node(parent).parent != 0;
    } catch (const AppError &) {
        return false;
    }
}

void PicklistTreeView::nodeRenamed(QTreeWidgetItem *item)
{
    if (m_rebuilding)
        return;
    const int id = nodeFor(item);
    if (!id)
        return;
    // itemChanged also reports icon changes, such as those on expanding and collapsing, so this
    // can run with the text equal to the stored one. A rename rule has to cope with old and new
    // being the same.
    QString text = item->text(0);
    if (m_renameRule)
        text = m_renameRule(id, m_model.node(id).text, text);
    if (text != item->text(0)) {
        // setText emits itemChanged again; without the flag the rule would be applied to its own
        // result.
        m_rebuilding = true;
        item->setText(0, text);
        m_rebuilding = false;
    }
    m_model.setText(id, text);
}

void PicklistTreeView::nodeExpanded(QTreeWidgetItem *item)
{
    if (m_rebuilding)
        return;
    item->setIcon(0, m_open);
    const int id = nodeFor(item);
    // A node that is already sorted needs no second pass; the root is let through each time it
    // opens.
    if (!id || (m_model.isSorted(id) && id != m_model.rootId()))
        return;
    m_model.setSorted(id);
    // The items follow the model's order; they are moved, not made anew.
    m_rebuilding = true;
    QList<QTreeWidgetItem *> kids = item->takeChildren();
    const QList<int> order = m_model.children(id);
    // With a model order of 7, 5 the item of node 7 is added first, then that of 5. Items and
    // model must list the same children, because a detached item is put back only when its id
    // turns up here.
    for (int c : order)
        for (QTreeWidgetItem *k : std::as_const(kids))
            if (nodeFor(k) == c)
                item->addChild(k);
    m_rebuilding = false;
}

QTreeWidgetItem *PicklistTreeView::itemFor(int nodeId) const
{
    QTreeWidgetItemIterator it(const_cast<PicklistTreeView *>(this));
    for (; *it; ++it)
        if ((*it)->data(0, kNodeRole).toInt() == nodeId)
            return *it;
    return nullptr;
}

int PicklistTreeView::nodeFor(const QTreeWidgetItem *item) const
{
    // 0 means no node: it comes back for a null item and for one without a stored id, and the
    // handlers test for it.
    return item ? item->data(0, kNodeRole).toInt() : 0;
}

int PicklistTreeView::addEntry(int listId, const QString &text)
{
    const int id = m_model.addEntry(listId, text);
    rebuild();
    return id;
}

void PicklistTreeView::removeNode(int nodeId)
{
    m_model.remove(nodeId);
    rebuild();
}

void PicklistTreeView::rebuild()
{
    // Opened nodes stay open and the chosen node stays chosen; a first fill opens the root.
    QSet<int> expanded;
    if (m_built) {
        QTreeWidgetItemIterator it(this);
        for (; *it; ++it)
            if ((*it)->isExpanded())
                expanded.insert(nodeFor(*it));
    } else {
        expanded.insert(m_model.rootId());
    }
    // Ids are noted rather than item pointers, because clear() deletes the items.
    const int current = nodeFor(currentItem());
    m_rebuilding = true;
    clear();
    std::function<void(QTreeWidgetItem *, int)> addChildren = [&](QTreeWidgetItem *parentItem, int id) {
        for (int c : m_model.children(id)) {
            auto *item = new QTreeWidgetItem(parentItem, QStringList{m_model.node(c).text});
            item->setData(0, kNodeRole, c);
            item->setIcon(0, expanded.contains(c) ? m_open : m_closed);
            if (isEntry(c))
                item->setFlags(item->flags() | Qt::ItemIsEditable);
            else
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            addChildren(item, c);
        }
    };
    auto *root = new QTreeWidgetItem(this, QStringList{m_model.node(m_model.rootId()).text});
    root->setData(0, kNodeRole, m_model.rootId());
    root->setFlags(root->flags() & ~Qt::ItemIsEditable);
    addChildren(root, m_model.rootId());
    // Expansion is restored once the whole tree stands. m_rebuilding is still set, so nodeExpanded
    // does not sort the model meanwhile.
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it) {
        const int id = nodeFor(*it);
        (*it)->setExpanded(expanded.contains(id));
        (*it)->setIcon(0, expanded.contains(id) ? m_open : m_closed);
    }
    if (QTreeWidgetItem *item = itemFor(current))
        setCurrentItem(item);
    m_built = true;
    m_rebuilding = false;
}

void FillPicklistTree(PicklistTreeView *tree)
{
    tree->model() = LoadPicklistTree();
    // Pending events run here with the new model already in place and the old items still on
    // screen until rebuild.
    QApplication::processEvents();
    tree->rebuild();
    if (!tree->model().skipped.isEmpty())
        MsgBox(QStringLiteral("These pick-list names are stored more than once; only the first of each is shown:\n")
                   + tree->model().skipped.join(QLatin1Char('\n')),
               MsgButtons::OK, MsgIcon::Exclamation);
}

void SavePicklistTree(PicklistTreeView *tree)
{
    SavePicklistTree(tree->model());
}
