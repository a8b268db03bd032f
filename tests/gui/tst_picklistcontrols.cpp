// The pick lists on screen: a list filled from its tag, and the tree the pick-list
// editor works on.

#include "core/db/Engine.h"
#include "core/model/modGlobals.h"
#include "core/services/Dialogs.h"
#include "gui/Application.h"
#include "gui/PicklistControls.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QtTest>

class PicklistControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void comboFilledFromItsTag()
    {
        TestEnvironment env;
        // Filled, a combo chooses none of the entries, with or without a text box.
        for (bool editable : {false, true}) {
            QComboBox combo;
            combo.setEditable(editable);
            combo.addItem(QStringLiteral("stale"));
            combo.setCurrentIndex(0);
            combo.setProperty("tag", QStringLiteral("Usage"));
            FillComboFromPicklist(&combo);
            QCOMPARE(combo.count(), 4); // the sample lists
            QCOMPARE(combo.itemText(0), QStringLiteral("Home"));
            QCOMPARE(combo.currentIndex(), -1);
            QCOMPARE(combo.currentText(), QString());
        }
    }

    void treeShowsTheListsAndWritesBackWhatTheUserChanged()
    {
        TestEnvironment env;
        gPicklistDb->Execute(QStringLiteral("INSERT INTO Level1 (ID, LabelID, Name) "
                                            "SELECT 90, LabelID, Name FROM Level1 WHERE Name = 'Gym'"));
        ScriptedDialogs seam;
        PicklistTreeView tree;
        FillPicklistTree(&tree);
        QCOMPARE(seam.count(QStringLiteral("message")), 1); // the second "Gym", said once
        QTreeWidgetItem *root = tree.topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("Picklist"));
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("Provider"));
        QTreeWidgetItem *usage = root->child(1);
        QCOMPARE(usage->childCount(), 4);
        // Rename one entry in place, remove another, add a third.
        usage->child(0)->setText(0, QStringLiteral("At home"));
        tree.removeNode(tree.nodeFor(tree.topLevelItem(0)->child(1)->child(1)));
        tree.addEntry(tree.model().findKey(QStringLiteral("Usage")), QStringLiteral("Pool"));
        SavePicklistTree(&tree);
        QCOMPARE(PicklistEntries(QStringLiteral("Usage")), (QStringList{"At home", "Home and Clinic", "Gym", "Pool"}));
    }
};

int main(int argc, char **argv)
{
    TestEnvironment::prepareProcess();
    Application app(argc, argv);
    PicklistControlsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_picklistcontrols.moc"
