#pragma once

// The pick lists: short named lists of texts kept in the pick-list database, one Label
// row per list and one Level1 row per entry. The tree below is the shape the pick-list
// editor works on: a root "Picklist", the lists under it (sorted by text) and their
// entries under each list.

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class PicklistTree
{
public:
    struct Node
    {
        int id = 0;     // stable identity inside this tree
        int parent = 0; // id of the parent, 0 for the root
        QString key;    // "Picklist", a list's name, or "B" & the entry's stored ID
        QString text;
        bool sorted = false;
    };

    PicklistTree();

    // A node's index: its 1-based position among all nodes in the order they were added;
    // later numbers close up when a node is removed. Lists and entries share it.
    int indexOf(int id) const;
    int idAt(int index) const;
    int count() const { return int(m_order.size()); }
    const Node &node(int id) const;
    int rootId() const { return m_root; }
    int findKey(const QString &key) const; // id, or 0

    // Children in their shown order: sorted by text under the root and under every node
    // marked sorted, in the order added elsewhere.
    QList<int> children(int id) const;
    // Keeps the node's children sorted by text from now on (a list once it was opened).
    void setSorted(int id);
    bool isSorted(int id) const;
    int addList(const QString &name);
    int addEntry(int listId, const QString &text, const QString &key = QString());
    void setText(int id, const QString &text);
    // Removes the node and everything under it.
    void remove(int id);

    // The lists and entries skipped while filling because their names were taken.
    QStringList skipped;

private:
    int add(int parent, const QString &key, const QString &text);
    std::vector<Node> m_nodes; // by id - 1; removed nodes keep their slot with id 0
    std::vector<int> m_order;  // ids in the order they were added
    int m_root = 0;
};

// The entries of the pick list with that name, in stored order.
QStringList PicklistEntries(const QString &listName);
// Every list and entry; names taken twice (compared as the database compares them) are
// skipped and listed in skipped.
PicklistTree LoadPicklistTree();
// Writes the tree back in one transaction: the stored lists become exactly the tree,
// with IDs and LabelIDs from the nodes' indexes. On failure nothing changes.
void SavePicklistTree(const PicklistTree &tree);
