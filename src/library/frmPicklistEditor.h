#pragma once

// The pick-list editor: every pick list and its entries as a tree, in which entries are
// added, renamed and deleted; OK writes the whole tree back, anything else forgets the
// edits. The lists themselves are fixed here.

#include "gui/Form.h"

#include <vector>

class PicklistTreeView;
class QStatusBar;
class QToolButton;
class QTreeWidgetItem;

class frmPicklistEditor : public Form
{
    Q_OBJECT
public:
    explicit frmPicklistEditor(QWidget *parent = nullptr);

    // True when the node with that index (1-based, in the order the nodes were added)
    // is an entry of a list; false for the root, a list, or no such node.
    bool EditablePicklist(int index) const;

    // The name a rename stores: an empty name keeps the old one; entries of "Provider"
    // keep 40 characters, entries of any other list 20.
    static QString AcceptedName(const QString &listName, const QString &oldName, const QString &newName);

    PicklistTreeView *tvwDB = nullptr;
    QStatusBar *sbrDB = nullptr;
    std::vector<QToolButton *> cmdOKCancel;
    QToolButton *cmdAdd = nullptr;
    QToolButton *cmdDelete = nullptr;

private:
    void cmdOKCancel_Click(int index);
    void cmdAdd_Click();
    void cmdDelete_Click();
    void tvwDB_Click(QTreeWidgetItem *item);
    int selectedNode() const;
};
