// The pick-list editor driven as a user would: choosing nodes, adding, renaming in place
// with the keyboard, deleting, and what OK or Cancel leave in the pick-list database.

#include "core/model/modPicklists.h"
#include "gui/Application.h"
#include "gui/PicklistControls.h"
#include "library/frmPicklistEditor.h"
#include "support/GuiActions.h"
#include "support/GuiHarness.h"

#include <QLineEdit>
#include <QStatusBar>
#include <QtTest>

namespace {

// The lists are the children of this one top-level item, and their entries are one level further
// down.
QTreeWidgetItem *root(frmPicklistEditor *w)
{
    return w->tvwDB->topLevelItem(0);
}

// The first child with that text wins. A missing list ends the whole test program through qFatal,
// so callers use the result without a null check.
QTreeWidgetItem *listItem(frmPicklistEditor *w, const QString &name)
{
    for (int i = 0; i < root(w)->childCount(); ++i)
        if (root(w)->child(i)->text(0) == name)
            return root(w)->child(i);
    qFatal("no list %s", qPrintable(name));
}

// Searches the children of the named list only, so an entry of the same name in the other list
// cannot be returned. A missing entry is fatal, as in listItem.
QTreeWidgetItem *entryItem(frmPicklistEditor *w, const QString &list, const QString &name)
{
    QTreeWidgetItem *l = listItem(w, list);
    for (int i = 0; i < l->childCount(); ++i)
        if (l->child(i)->text(0) == name)
            return l->child(i);
    qFatal("no entry %s", qPrintable(name));
}

// Takes one level only, in the order the tree holds it, so comparing the result checks the sorting
// as well as the names.
QStringList texts(QTreeWidgetItem *item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

// The item is scrolled into view first because its rectangle is in viewport coordinates, and a
// click outside the viewport would miss the row. The click goes to the viewport for the same
// reason.
void clickItem(frmPicklistEditor *w, QTreeWidgetItem *item)
{
    w->tvwDB->scrollToItem(item);
    QTest::mouseClick(w->tvwDB->viewport(), Qt::LeftButton, {}, w->tvwDB->visualItemRect(item).center());
}

// Chooses the item with the keyboard and renames it with F2, typing and Enter; false when
// no editor opened.
bool renameByKeyboard(frmPicklistEditor *w, QTreeWidgetItem *item, const QString &text)
{
    w->tvwDB->setFocus();
    w->tvwDB->setCurrentItem(item);
    QTest::keyClick(w->tvwDB, Qt::Key_F2);
    auto *editor = w->tvwDB->findChild<QLineEdit *>();
    // An editor that was just closed may still be a child of the tree until Qt deletes it, so
    // finding one is not enough.
    if (!editor || !editor->isVisible())
        return false;
    // The old text is removed by a key of its own, because typing an empty string sends no keys
    // and would leave the old name standing.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    return true;
}

} // namespace

class tst_PicklistEditor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so each of them starts
    // with its own harness.
    void init() { m_harness = std::make_unique<GuiHarness>(); }
    // Without this the assignment in init would build the next harness while the old one still
    // exists.
    void cleanup() { m_harness.reset(); }

    void opensWithTheListsAndShowsThePathOfAClickedNode()
    {
        auto *w = WindowRegistry::show<frmPicklistEditor>();
        QCOMPARE(w->caption(), QStringLiteral("Edit Picklists"));
        QVERIFY(root(w)->isExpanded());
        QCOMPARE(texts(root(w)), (QStringList{"Provider", "Usage"}));
        QVERIFY(!listItem(w, QStringLiteral("Usage"))->isExpanded());
        // Opening a list sorts its entries.
        listItem(w, QStringLiteral("Usage"))->setExpanded(true);
        QCOMPARE(texts(listItem(w, QStringLiteral("Usage"))),
                 (QStringList{"Clinic", "Gym", "Home", "Home and Clinic"}));
        clickItem(w, entryItem(w, QStringLiteral("Usage"), QStringLiteral("Gym")));
        QCOMPARE(w->sbrDB->currentMessage(), QStringLiteral("Picklist\\Usage\\Gym"));
        // Node indexes in the order the nodes were added: root, Provider, Usage, entries.
        QCOMPARE(w->EditablePicklist(1), false);
        // Counting from 1, the root is 1, Provider 2 and Usage 3, so 4 is the first entry and the
        // first index that may be edited.
        QCOMPARE(w->EditablePicklist(2), false);
        QCOMPARE(w->EditablePicklist(4), true);
        // Indexes below the first node and past the last one answer false instead of failing.
        QCOMPARE(w->EditablePicklist(0), false);
        QCOMPARE(w->EditablePicklist(99), false);
    }

    // A Provider entry holds 40 characters and a Usage entry 20: 45 typed characters are stored as
    // 40, 25 as 20, and exactly 20 are kept whole.
    void renamesKeepTheLimitOfTheEntrysOwnList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        const QString p45 = QString(45, QLatin1Char('p'));
        const QString u25 = QString(25, QLatin1Char('u'));
        const QString u20 = QString(20, QLatin1Char('w'));
        QTest::newRow("provider of 45") << "Provider"
                                        << "K. Duval, OTR/L" << p45 << p45.left(40);
        QTest::newRow("usage of 25") << "Usage"
                                     << "Gym" << u25 << u25.left(20);
        QTest::newRow("usage of 20") << "Usage"
                                     << "Gym" << u20 << u20;
        QTest::newRow("empty keeps the old") << "Usage"
                                             << "Gym"
                                             << ""
                                             << "Gym";
    }
    void renamesKeepTheLimitOfTheEntrysOwnList()
    {
        QFETCH(QString, list);
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto *w = WindowRegistry::show<frmPicklistEditor>();
        // Opening a list sorts it, so both are opened before child(0) or an entry is picked.
        listItem(w, QStringLiteral("Provider"))->setExpanded(true);
        listItem(w, QStringLiteral("Usage"))->setExpanded(true);
        // The status bar names the other list: the limit still comes from the entry's own.
        const QString other = list == QLatin1String("Usage") ? QStringLiteral("Provider") : QStringLiteral("Usage");
        clickItem(w, listItem(w, other)->child(0));
        QVERIFY(renameByKeyboard(w, entryItem(w, list, entry), typed));
        QVERIFY(WindowRegistry::isShown<frmPicklistEditor>()); // Enter pressed no button
        // Button 0 is OK, which stores the tree. The window is closed after it, so the checks
        // below read the database and no longer use w.
        click(button(w, 0));
        QVERIFY(!WindowRegistry::find<frmPicklistEditor>());
        QVERIFY(PicklistEntries(list).contains(stored));
        // In the row with empty text the old name is the stored one, so it must not be missing
        // there.
        if (stored != entry)
            QVERIFY(!PicklistEntries(list).contains(entry));
    }

    // A false result means F2 opened no editor, so the text was never typed.
    void theRootAndTheListsCannotBeRenamed()
    {
        auto *w = WindowRegistry::show<frmPicklistEditor>();
        QVERIFY(!renameByKeyboard(w, root(w), QStringLiteral("x")));
        QVERIFY(!renameByKeyboard(w, listItem(w, QStringLiteral("Usage")), QStringLiteral("x")));
        QCOMPARE(texts(root(w)), (QStringList{"Provider", "Usage"}));
    }

    void addGoesIntoTheChosenList()
    {
        auto *w = WindowRegistry::show<frmPicklistEditor>();
        // Counted in the tree's model, so an entry added under the root would show up even if no
        // list displayed it.
        const int nodes = w->tvwDB->model().count();
        w->tvwDB->setCurrentItem(root(w));
        click(w->cmdAdd);
        QCOMPARE(w->tvwDB->model().count(), nodes);

        w->tvwDB->setCurrentItem(listItem(w, QStringLiteral("Provider")));
        click(w->cmdAdd);
        // The new entry becomes the current item under a placeholder name, which lets the rename
        // further down go straight to currentItem().
        QCOMPARE(w->tvwDB->currentItem()->text(0), QStringLiteral("Enter Name"));
        QCOMPARE(w->tvwDB->currentItem()->parent()->text(0), QStringLiteral("Provider"));

        // With an entry chosen, the new one becomes its sibling: the list is taken from the
        // parent.
        w->tvwDB->setCurrentItem(entryItem(w, QStringLiteral("Usage"), QStringLiteral("Gym")));
        click(w->cmdAdd);
        QCOMPARE(w->tvwDB->currentItem()->text(0), QStringLiteral("Enter Name"));
        QCOMPARE(w->tvwDB->currentItem()->parent()->text(0), QStringLiteral("Usage"));
        QVERIFY(renameByKeyboard(w, w->tvwDB->currentItem(), QStringLiteral("Pool")));
        click(button(w, 0));
        QCOMPARE(PicklistEntries(QStringLiteral("Usage")),
                 (QStringList{"Clinic", "Gym", "Home", "Home and Clinic", "Pool"}));
        // The entry added to Provider was never renamed, so it is stored under its placeholder.
        QCOMPARE(PicklistEntries(QStringLiteral("Provider")).count(QStringLiteral("Enter Name")), 1);
    }

    void deleteTakesEntriesOnlyAndOnlyOKStoresIt()
    {
        const QStringList before = PicklistEntries(QStringLiteral("Usage"));
        auto *w = WindowRegistry::show<frmPicklistEditor>();
        w->tvwDB->setCurrentItem(listItem(w, QStringLiteral("Usage")));
        click(w->cmdDelete);
        QCOMPARE(texts(root(w)), (QStringList{"Provider", "Usage"}));
        listItem(w, QStringLiteral("Usage"))->setExpanded(true);
        w->tvwDB->setCurrentItem(entryItem(w, QStringLiteral("Usage"), QStringLiteral("Home")));
        click(w->cmdDelete);
        QVERIFY(!texts(listItem(w, QStringLiteral("Usage"))).contains(QStringLiteral("Home")));
        // Button 1 is Cancel: the entry had left the tree, yet the database still has it.
        click(button(w, 1));
        QCOMPARE(PicklistEntries(QStringLiteral("Usage")), before);

        // A new window fills its tree from the database again, so Home is there to be deleted a
        // second time.
        w = WindowRegistry::show<frmPicklistEditor>();
        listItem(w, QStringLiteral("Usage"))->setExpanded(true);
        w->tvwDB->setCurrentItem(entryItem(w, QStringLiteral("Usage"), QStringLiteral("Home")));
        click(w->cmdDelete);
        click(button(w, 0));
        QCOMPARE(PicklistEntries(QStringLiteral("Usage")), (QStringList{"Clinic", "Gym", "Home and Clinic"}));
        // Saving a change in Usage must leave the entries of Provider alone.
        QCOMPARE(PicklistEntries(QStringLiteral("Provider")).size(), 5);
    }

private:
    std::unique_ptr<GuiHarness> m_harness;
};

int main(int argc, char **argv)
{
    // The process is prepared before the application object exists, which is why this main is
    // written out instead of using QTEST_MAIN.
    TestEnvironment::prepareProcess();
    Application app(argc, argv);
    tst_PicklistEditor test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_picklisteditor.moc"
