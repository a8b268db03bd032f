// Pick lists: read into the tree, rewritten from it, and a failing rewrite changing nothing.

#include "core/db/Engine.h"
#include "core/model/modGlobals.h"
#include "core/model/modPicklists.h"
#include "support/TestEnvironment.h"

#include <QtTest>

// Runs the pick list model against a database that each test fills first. Lists and entries go in
// as rows with known IDs, the tree is loaded and edited or left alone, and a save is judged by
// reading the tables back as one string. The tests share the global gPicklistDb, so each one
// creates its TestEnvironment before it touches the database.
class PicklistsTest : public QObject
{
    Q_OBJECT

    static void setLists(const QList<QPair<QString, QStringList>> &lists)
    {
        gPicklistDb->Execute(QStringLiteral("DELETE FROM Label"));
        // One counter numbers lists and entries alike. Usage with Home and Gym takes 101, 102 and
        // 103, and the next list takes 104. Tests that check keys rely on these numbers.
        int id = 100;
        for (const auto &l : lists) {
            const int labelId = ++id;
            gPicklistDb->Execute(QStringLiteral("INSERT INTO Label (ID, Name) VALUES (?1, ?2)"), {labelId, l.first});
            for (const QString &e : l.second)
                gPicklistDb->Execute(QStringLiteral("INSERT INTO Level1 (ID, LabelID, Name) VALUES (?1, ?2, ?3)"),
                                     {++id, labelId, e});
        }
    }
    // Joins one "list ID:list name/entry ID:owning list ID:entry name" piece per entry with
    // semicolons. The LEFT JOIN keeps a list without entries, and coalesce turns its missing
    // columns into empty text, since a NULL operand would make the whole piece NULL and
    // group_concat would drop it.
    static QString stored()
    {
        return gPicklistDb
            ->scalar(QStringLiteral(
                "SELECT group_concat(x, ';') FROM (SELECT Label.ID || ':' || Label.Name || '/' || "
                "coalesce(Level1.ID, '') || ':' || coalesce(Level1.LabelID, '') || ':' || coalesce(Level1.Name, '') AS "
                "x "
                "FROM Label LEFT JOIN Level1 ON Level1.LabelID = Label.ID ORDER BY Label.ID, Level1.ID)"))
            .toText();
    }

private slots:
    void entriesOfAListByItsExactName()
    {
        TestEnvironment env;
        setLists({{QStringLiteral("Usage"), {QStringLiteral("Home"), QStringLiteral("Gym")}},
                  {QStringLiteral("O'Brien's list"), {QStringLiteral("x")}}});
        QCOMPARE(PicklistEntries(QStringLiteral("Usage")), (QStringList{"Home", "Gym"}));
        QCOMPARE(PicklistEntries(QStringLiteral("O'Brien's list")), QStringList{QStringLiteral("x")});
        // A quote in the name is plain text, so this matches no list and yields no entries.
        QCOMPARE(PicklistEntries(QStringLiteral("x' OR '1'='1")), QStringList{});
    }

    void treeIsSortedAndSaveRenumbersByNodeIndex()
    {
        TestEnvironment env;
        setLists({{QStringLiteral("Usage"), {QStringLiteral("Home"), QStringLiteral("Gym")}},
                  {QStringLiteral("Provider"), {QStringLiteral("Dr. A")}}});
        PicklistTree tree = LoadPicklistTree();
        QCOMPARE(tree.node(tree.idAt(1)).key, QStringLiteral("Picklist"));
        QStringList lists;
        for (int id : tree.children(tree.rootId()))
            lists << tree.node(id).text;
        QCOMPARE(lists, (QStringList{"Provider", "Usage"}));
        // Nodes were added: root 1, Usage 2, Provider 3, Home 4, Gym 5, Dr. A 6.
        const int usage = tree.findKey(QStringLiteral("Usage"));
        // The index follows the order of adding, not the sorted display, where Usage comes second
        // after Provider.
        QCOMPARE(tree.indexOf(usage), 2);
        QCOMPARE(tree.node(tree.idAt(4)).key, QStringLiteral("B102"));
        // The user deletes "Home", adds "Clinic" and renames "Gym".
        tree.remove(tree.idAt(4));
        // With Home gone, later nodes move up by one: Gym is now 4 and Dr. A 5, so the added
        // Clinic becomes 6. The save writes these indexes as IDs.
        const int gym = tree.idAt(4);
        tree.setText(gym, QStringLiteral("Fitness centre"));
        tree.addEntry(usage, QStringLiteral("Clinic"));
        SavePicklistTree(tree);
        QCOMPARE(stored(), QStringLiteral("2:Usage/4:2:Fitness centre;2:Usage/6:2:Clinic;3:Provider/5:3:Dr. A"));
        SavePicklistTree(LoadPicklistTree()); // saving again never duplicates an entry
        QCOMPARE(PicklistEntries(QStringLiteral("Usage")), (QStringList{"Fitness centre", "Clinic"}));
        const PicklistTree again = LoadPicklistTree();
        // The key is "B" plus the stored ID, which the save changed from 103 to 4.
        QCOMPARE(again.node(again.idAt(4)).key, QStringLiteral("B4"));
    }

    void emptyTreeStoresNothing()
    {
        TestEnvironment env;
        SavePicklistTree(PicklistTree());
        QCOMPARE(gPicklistDb->scalar(QStringLiteral("SELECT count(*) FROM Label")).toInt64(), 0);
        QCOMPARE(gPicklistDb->scalar(QStringLiteral("SELECT count(*) FROM Level1")).toInt64(), 0);
    }

    void failingRewriteLeavesTheListsUnchanged()
    {
        TestEnvironment env;
        setLists({{QStringLiteral("Usage"), {QStringLiteral("Home")}}});
        const QString before = stored();
        PicklistTree tree = LoadPicklistTree();
        tree.addEntry(tree.findKey(QStringLiteral("Usage")), QString(41, QLatin1Char('x'))); // over Text(40)
        QVERIFY_THROWS_EXCEPTION(AppError, SavePicklistTree(tree));
        // The other rows of the tree were valid, so equality here means that the old rows survived
        // the failed save as a whole.
        QCOMPARE(stored(), before);
    }

    void namesTakenTwiceAreSkippedNotFatal()
    {
        TestEnvironment env;
        setLists({{QStringLiteral("Usage"), {QStringLiteral("Home"), QStringLiteral("HOME")}},
                  {QStringLiteral("usage"), {QStringLiteral("x")}}});
        const PicklistTree tree = LoadPicklistTree();
        QCOMPARE(tree.children(tree.rootId()).size(), 1);
        QCOMPARE(tree.children(tree.findKey(QStringLiteral("Usage"))).size(), 1);
        // Names are compared without regard to case. Lists are handled before entries, so "usage"
        // comes before "HOME", and "x" is skipped along with the list it belongs to.
        QCOMPARE(tree.skipped, (QStringList{"usage", "HOME", "x"}));
    }
};

QTEST_GUILESS_MAIN(PicklistsTest)
#include "tst_picklists.moc"
