/*
 * Edits the pick lists as a tree of root, lists and entries. The constructor fills the tree from
 * the stored lists; adding, renaming and deleting then work on the tree, and OK hands all of it to
 * SavePicklistTree. Nodes are addressed by the ids of the tree's model, where 0 means no node.
 */
#include "library/frmPicklistEditor.h"

#include "core/ErrorGuard.h"
#include "gui/ButtonArray.h"
#include "gui/PicklistControls.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"

#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

namespace {
const QString kNewEntry = QStringLiteral("Enter Name");
constexpr int kProviderLimit = 40;
constexpr int kOtherLimit = 20;
} // namespace

frmPicklistEditor::frmPicklistEditor(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmPicklistEditor"));
    setCaption(QStringLiteral("Edit Picklists"));
    setClientSizeTwips(6240, 4560);

    tvwDB = new PicklistTreeView(this);
    tvwDB->setObjectName(QStringLiteral("tvwDB"));
    tvwDB->setGeometry(Twips::rect(120, 120, 4860, 4095));
    // The rule runs for a rename in the tree. The parent of the renamed entry is its list, and
    // that list's name decides the length limit.
    tvwDB->setRenameRule([this](int id, const QString &oldText, const QString &newText) {
        const int list = tvwDB->model().node(id).parent;
        return AcceptedName(tvwDB->model().node(list).text, oldText, newText);
    });
    connect(tvwDB, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { tvwDB_Click(item); });

    sbrDB = new QStatusBar(this);
    sbrDB->setObjectName(QStringLiteral("sbrDB"));
    sbrDB->setSizeGripEnabled(false);
    // The tree ends at 120 + 4095 = 4215 twips, so the bar fills the rest of the window less 2
    // pixels. At 15 twips to the pixel that is 304 - 281 - 2 = 21 pixels.
    const int barHeight = Twips::px(4560) - Twips::px(4215) - 2;
    sbrDB->setGeometry(0, Twips::px(4560) - barHeight, Twips::px(6240), barHeight);
    // The normal style: one empty panel.
    auto *panel = new QLabel(sbrDB);
    panel->setObjectName(QStringLiteral("sbrDB_panel"));
    sbrDB->addWidget(panel, 1);

    const std::vector<ButtonSpec> specs{{QStringLiteral("OK"), QRect(5160, 120, 975, 735)},
                                        {QStringLiteral("Cancel"), QRect(5160, 960, 975, 735)}};
    cmdOKCancel = CreateButtonArray(this, QStringLiteral("cmdOKCancel"), specs,
                                    [this](int i) { cmdOKCancel_Click(i); });
    cmdAdd = new QToolButton(this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setText(QStringLiteral("Add"));
    cmdAdd->setGeometry(Twips::rect(5160, 1920, 975, 735));
    connect(cmdAdd, &QToolButton::clicked, this,
            [this] { guarded(QStringLiteral("cmdAdd_Click"), [this] { cmdAdd_Click(); }); });
    cmdDelete = new QToolButton(this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdDelete->setText(QStringLiteral("Delete"));
    cmdDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    cmdDelete->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    cmdDelete->setGeometry(Twips::rect(5160, 2760, 975, 735));
    connect(cmdDelete, &QToolButton::clicked, this,
            [this] { guarded(QStringLiteral("cmdDelete_Click"), [this] { cmdDelete_Click(); }); });

    CenterForm(this);
    FillPicklistTree(tvwDB);
    if (QTreeWidgetItem *root = tvwDB->topLevelItem(0))
        root->setExpanded(true);
}

QString frmPicklistEditor::AcceptedName(const QString &listName, const QString &oldName, const QString &newName)
{
    if (newName.isEmpty())
        return oldName;
    // Longer names are cut without a message: one of 25 characters stays whole in "Provider" and
    // loses its last 5 in any other list.
    return newName.left(listName == QLatin1String("Provider") ? kProviderLimit : kOtherLimit);
}

bool frmPicklistEditor::EditablePicklist(int index) const
{
    // The id is tested for 0 first, so that isEntry is asked only about a node that exists.
    const int id = tvwDB->model().idAt(index);
    return id != 0 && tvwDB->isEntry(id);
}

// Callers take 0 as "nothing selected".
int frmPicklistEditor::selectedNode() const
{
    return tvwDB->nodeFor(tvwDB->currentItem());
}

void frmPicklistEditor::tvwDB_Click(QTreeWidgetItem *item)
{
    QStringList path;
    // Climbs from the clicked item to the root and puts each name in front, so the bar reads
    // root\list\entry.
    for (QTreeWidgetItem *at = item; at; at = at->parent())
        path.prepend(at->text(0));
    sbrDB->showMessage(path.join(QLatin1Char('\\')));
}

void frmPicklistEditor::cmdAdd_Click()
{
    const int selected = selectedNode();
    if (!selected || selected == tvwDB->model().rootId())
        return;
    // With an entry selected, the new one goes into the same list; with a list selected, into that
    // list. As the new entry becomes the current item, pressing Add again stays in the same list.
    const int list = tvwDB->isEntry(selected) ? tvwDB->model().node(selected).parent : selected;
    const int added = tvwDB->addEntry(list, kNewEntry);
    if (QTreeWidgetItem *listItem = tvwDB->itemFor(list))
        listItem->setExpanded(true);
    tvwDB->setCurrentItem(tvwDB->itemFor(added));
}

void frmPicklistEditor::cmdDelete_Click()
{
    const int selected = selectedNode();
    // With the root or a list selected nothing happens, which keeps the set of lists fixed.
    if (selected && tvwDB->isEntry(selected))
        tvwDB->removeNode(selected);
}

void frmPicklistEditor::cmdOKCancel_Click(int index)
{
    const QString tag = cmdOKCancel.at(size_t(index))->property("tag").toString();
    // If saving fails, the window stays open with its edits, so the user can try again or cancel.
    // For Cancel the tag test fails first and nothing is saved.
    if (tag == QLatin1String("OK")
        && !guarded(QStringLiteral("cmdOKCancel_Click"), [this] { SavePicklistTree(tvwDB); }))
        return;
    unloadForm();
}
