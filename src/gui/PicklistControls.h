#pragma once

// Lists and the tree of the pick lists on screen, over the core's pick-list data.

#include "core/model/modPicklists.h"

#include <QIcon>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <functional>

// Fills the combo or list with the entries of the pick list named by its "tag" property,
// choosing none of them (a combo would otherwise select its first entry).
template<class List>
void FillComboFromPicklist(List *list)
{
    const QStringList entries = PicklistEntries(list->property("tag").toString());
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(entries);
    list->setCurrentIndex(-1);
    if constexpr (requires { list->clearEditText(); })
        list->clearEditText();
}

// A tree view that mirrors a PicklistTree: the root, the lists, their entries. Only
// entries can be renamed in place; a node shows the "open" picture while it is expanded
// and the "closed" one otherwise, and its children are kept sorted once it was expanded.
class PicklistTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    // The name a rename stores, given the entry's node, its old and its typed name.
    using RenameRule = std::function<QString(int nodeId, const QString &oldText, const QString &newText)>;

    explicit PicklistTreeView(QWidget *parent = nullptr);

    void setRenameRule(RenameRule rule) { m_renameRule = std::move(rule); }
    // True for an entry: a node whose parent has a parent.
    bool isEntry(int nodeId) const;

    PicklistTree &model() { return m_model; }
    QTreeWidgetItem *itemFor(int nodeId) const;
    int nodeFor(const QTreeWidgetItem *item) const;
    // Adds an entry under a list (it gets no stored key) / removes a node and its children.
    int addEntry(int listId, const QString &text);
    void removeNode(int nodeId);
    void rebuild();

private:
    void nodeExpanded(QTreeWidgetItem *item);
    void nodeRenamed(QTreeWidgetItem *item);

    PicklistTree m_model;
    RenameRule m_renameRule;
    QIcon m_closed;
    QIcon m_open;
    bool m_rebuilding = false;
    bool m_built = false;
};

// Loads every list into the tree; names taken twice are skipped and reported once.
void FillPicklistTree(PicklistTreeView *tree);
// Writes the tree back; on failure the stored lists stay as they were.
void SavePicklistTree(PicklistTreeView *tree);
