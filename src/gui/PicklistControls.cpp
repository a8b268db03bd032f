#include "gui/PicklistControls.h"

#include "core/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QStyle>

namespace {
constexpr int kNodeRole = Qt::UserRole + 1;
}

PicklistTreeView::PicklistTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (m_rebuilding)
            return;
        if (const int id = nodeFor(item))
            m_model.setText(id, item->text(0));
    });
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
    m_rebuilding = true;
    clear();
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    QIcon icon;
    icon.addPixmap(closed.pixmap(16), QIcon::Normal, QIcon::Off);
    icon.addPixmap(open.pixmap(16), QIcon::Selected, QIcon::Off);
    std::function<void(QTreeWidgetItem *, int)> addChildren = [&](QTreeWidgetItem *parentItem, int id) {
        for (int c : m_model.children(id)) {
            auto *item = new QTreeWidgetItem(parentItem, QStringList{m_model.node(c).text});
            item->setData(0, kNodeRole, c);
            item->setIcon(0, icon);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            addChildren(item, c);
        }
    };
    auto *root = new QTreeWidgetItem(this, QStringList{m_model.node(m_model.rootId()).text});
    root->setData(0, kNodeRole, m_model.rootId());
    root->setIcon(0, icon);
    addChildren(root, m_model.rootId());
    expandAll();
    m_rebuilding = false;
}

void FillPicklistTree(PicklistTreeView *tree)
{
    tree->model() = LoadPicklistTree();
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
