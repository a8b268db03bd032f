/*
 * Holds a tree of named text lists, fills it from the Label and Level1 tables and writes it back
 * by replacing the rows of both. Nodes sit in one vector by id - 1, while a second vector keeps
 * the living ids in the order they were added; an id stays fixed, but an index shifts down after
 * an earlier node is removed. Loading adds the lists first and then hangs the entries under them,
 * and saving turns the indexes into stored IDs. PicklistEntries bypasses the tree and queries one
 * list directly.
 */
#include "core/model/modPicklists.h"

#include "core/AppError.h"
#include "core/db/Engine.h"
#include "core/modHelpers.h"
#include "core/model/modGlobals.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {
// Names are compared as the database compares them: only the ASCII letters fold.
QString folded(const QString &name)
{
    // "ARM" and "arm" become one name, while "Ä" and "ä" stay different.
    QString out = name;
    for (QChar &c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}
} // namespace

PicklistTree::PicklistTree()
{
    // The root gets id 1 and index 1. Its parent 0 matches no node, because ids start at 1.
    m_root = add(0, QStringLiteral("Picklist"), QStringLiteral("Picklist"));
}

int PicklistTree::add(int parent, const QString &key, const QString &text)
{
    Node n;
    // Removed nodes keep their slots, so the vector never shrinks and an id is never given out
    // twice.
    n.id = int(m_nodes.size()) + 1;
    n.parent = parent;
    n.key = key;
    n.text = text;
    m_nodes.push_back(n);
    m_order.push_back(n.id);
    return n.id;
}

int PicklistTree::indexOf(int id) const
{
    const auto it = std::find(m_order.begin(), m_order.end(), id);
    return it == m_order.end() ? 0 : int(it - m_order.begin()) + 1;
}

int PicklistTree::idAt(int index) const
{
    return index >= 1 && index <= count() ? m_order[size_t(index - 1)] : 0;
}

const PicklistTree::Node &PicklistTree::node(int id) const
{
    // Raises for a removed node as well as for an id out of range; setSorted, addEntry, setText
    // and remove call it for this check alone.
    if (id < 1 || id > int(m_nodes.size()) || m_nodes[size_t(id - 1)].id == 0)
        throw AppError(ErrorNumber::ItemNotFound, QStringLiteral("Element not found"));
    return m_nodes[size_t(id - 1)];
}

int PicklistTree::findKey(const QString &key) const
{
    for (int id : m_order)
        if (m_nodes[size_t(id - 1)].key == key)
            return id;
    return 0;
}

QList<int> PicklistTree::children(int id) const
{
    QList<int> out;
    for (int c : m_order)
        if (m_nodes[size_t(c - 1)].parent == id)
            out << c;
    // The sort ignores case and is stable, so equal texts keep the order they were added in. An
    // unknown id gives an empty list instead of an error.
    if (id == m_root || isSorted(id))
        std::stable_sort(out.begin(), out.end(), [this](int a, int b) {
            return m_nodes[size_t(a - 1)].text.compare(m_nodes[size_t(b - 1)].text, Qt::CaseInsensitive) < 0;
        });
    return out;
}

void PicklistTree::setSorted(int id)
{
    node(id);
    m_nodes[size_t(id - 1)].sorted = true;
}

bool PicklistTree::isSorted(int id) const
{
    return id >= 1 && id <= int(m_nodes.size()) && m_nodes[size_t(id - 1)].id != 0 && m_nodes[size_t(id - 1)].sorted;
}

int PicklistTree::addList(const QString &name)
{
    return add(m_root, name, name);
}

int PicklistTree::addEntry(int listId, const QString &text, const QString &key)
{
    node(listId);
    return add(listId, key, text);
}

void PicklistTree::setText(int id, const QString &text)
{
    node(id);
    m_nodes[size_t(id - 1)].text = text;
}

void PicklistTree::remove(int id)
{
    if (id == m_root)
        throw AppError(ErrorNumber::InvalidUse, QStringLiteral("The root of the pick lists cannot be removed"));
    // children returns a list of its own, so the recursion may shrink m_order while this loop
    // runs.
    for (int c : children(id))
        remove(c);
    node(id);
    m_nodes[size_t(id - 1)].id = 0;
    // Later indexes close up here: with ids 1, 2, 3 in order, removing 2 leaves id 3 at index 2.
    m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
}

QStringList PicklistEntries(const QString &listName)
{
    QStringList out;
    auto rs = gPicklistDb->OpenRecordset(
        QStringLiteral("SELECT Level1.Name FROM Label INNER JOIN Level1 ON Label.ID = Level1.LabelID "
                       "WHERE Label.Name = ?1 ORDER BY Level1.rowid"),
        {listName}, db::RecordsetKind::ForwardOnly);
    for (; !rs->atEOF(); rs->MoveNext())
        out << NullToStr(rs->field(QStringLiteral("Name")));
    return out;
}

PicklistTree LoadPicklistTree()
{
    PicklistTree tree;
    auto labels = gPicklistDb->OpenRecordset(QStringLiteral("SELECT ID, Name FROM Label ORDER BY rowid"), {},
                                             db::RecordsetKind::ForwardOnly);
    QSet<QString> names;      // lower-cased, as the database compares them
    QHash<qint64, int> lists; // Label.ID -> node id
    for (; !labels->atEOF(); labels->MoveNext()) {
        const QString name = NullToStr(labels->field(QStringLiteral("Name")));
        // A list's key is its name, so a list called "Picklist" would share the root's key. That
        // test is exact, whereas names among the lists are compared folded.
        if (names.contains(folded(name)) || name == QLatin1String("Picklist")) {
            tree.skipped << name;
            continue;
        }
        names.insert(folded(name));
        lists.insert(labels->field(QStringLiteral("ID")).toInt64(), tree.addList(name));
    }
    auto entries = gPicklistDb->OpenRecordset(
        QStringLiteral("SELECT Level1.ID, Level1.Name, Label.Name AS lblname, Label.ID AS lblid "
                       "FROM Label INNER JOIN Level1 ON Label.ID = Level1.LabelID ORDER BY Level1.rowid"),
        {}, db::RecordsetKind::ForwardOnly);
    QHash<int, QSet<QString>> taken;
    QSet<QString> keys;
    for (; !entries->atEOF(); entries->MoveNext()) {
        // A skipped list is not in the map and gives 0, so its entries are skipped and reported
        // too.
        const int listId = lists.value(entries->field(QStringLiteral("lblid")).toInt64());
        const QString name = NullToStr(entries->field(QStringLiteral("Name")));
        const QString key = QStringLiteral("B") + NullToStr(entries->field(QStringLiteral("ID")));
        // A name must be unique only within its list, but a key must be unique over all entries.
        if (listId == 0 || taken[listId].contains(folded(name)) || keys.contains(key)) {
            tree.skipped << name;
            continue;
        }
        taken[listId].insert(folded(name));
        keys.insert(key);
        tree.addEntry(listId, name, key);
    }
    return tree;
}

void SavePicklistTree(const PicklistTree &tree)
{
    db::Transaction tx(*gPicklistDb);
    gPicklistDb->Execute(QStringLiteral("DELETE FROM Level1"));
    gPicklistDb->Execute(QStringLiteral("DELETE FROM Label"));
    auto labels = gPicklistDb->OpenTable(QStringLiteral("Label"));
    auto level1 = gPicklistDb->OpenTable(QStringLiteral("Level1"));
    for (int list : tree.children(tree.rootId())) {
        // The root holds index 1, so stored IDs start at 2: a list, its entry and a second list
        // added in that order get 2, 3 and 4. Rows are written in shown order, but the IDs follow
        // the order of adding.
        const int listIndex = tree.indexOf(list);
        labels->AddNew();
        labels->setField(QStringLiteral("ID"), listIndex);
        labels->setField(QStringLiteral("Name"), tree.node(list).text);
        labels->Update();
        for (int entry : tree.children(list)) {
            level1->AddNew();
            level1->setField(QStringLiteral("LabelID"), listIndex);
            level1->setField(QStringLiteral("ID"), tree.indexOf(entry));
            level1->setField(QStringLiteral("Name"), tree.node(entry).text);
            level1->Update();
        }
    }
    tx.commit();
}
