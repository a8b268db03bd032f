/*
 * Creates the controls of the exercise selection window at fixed pixel positions and connects them
 * to the window's handlers. buildLayout runs the four other build methods in turn, and the order
 * matters because a sibling made later lies above the earlier ones. The library and the patient's
 * program are built alike: an outer frame clips a larger inner frame, which a scroll bar moves.
 * Controls that come in sets go into vectors whose index is also the number their handler
 * receives. The build methods append to those vectors, so a second run on the same window would
 * double the entries.
 */
#include "programs/frmExerciseSelection.h"
#include "programs/ExerciseSelectionCommon.h"

#include "core/model/modGlobals.h"
#include "programs/Captions.h"
#include "programs/ExerciseTileGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QToolButton>

// The designed layout of the selection window: every control at its place.

using namespace ExerciseSelection;

namespace {

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText); // library texts are shown as they stand
    l->setWordWrap(true);            // a caption wider than its label breaks between words
    l->setGeometry(geometry);
    return l;
}

// A graphical command button: its picture above a caption that breaks between words where
// it is wider than the button ("&Show Choices"), instead of being cut short.
class CommandButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    // Replaces the base class painting altogether. The style draws frame, background and picture
    // from an option without text, then the caption is drawn separately as wrapped text in the
    // room left below the picture.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        const QString caption = opt.text;
        opt.text.clear(); // the picture stays where the style puts it above a caption
        painter.drawComplexControl(QStyle::CC_ToolButton, opt);
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
        // The caption gets what the frame and the picture leave. For a 49 by 49 button with a
        // 2-pixel frame and a 16-pixel icon the area first spans rows 2 to 45; its top then moves
        // to 2 + 16 + 3 = 21, which leaves 25 rows for the text.
        QRect area = rect().adjusted(frame, frame, -frame, -frame - 1);
        area.setTop(area.top() + opt.iconSize.height() + 3);
        // The style decides whether the shortcut letter is underlined. Either flag takes the & out
        // of the drawn text, so "&Show All" is painted without the ampersand.
        const bool mnemonic = style()->styleHint(QStyle::SH_UnderlineShortcut, &opt, this);
        const int flags = Qt::AlignCenter | Qt::TextWordWrap | (mnemonic ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
        style()->drawItemText(&painter, area, flags, opt.palette, isEnabled(), caption, QPalette::ButtonText);
    }
};

QToolButton *makeCommand(QWidget *parent, const QString &name, const QString &caption, const QString &tag,
                         QStyle::StandardPixmap icon, const QRect &geometry)
{
    auto *b = new CommandButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setProperty("tag", tag);
    b->setIcon(parent->style()->standardIcon(icon));
    // CommandButton's paintEvent starts the caption below this icon height. Text under icon makes
    // the style put the picture at the top, where that calculation expects it, so the two settings
    // belong together.
    b->setIconSize({16, 16});
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setGeometry(geometry);
    return b;
}

// The red frame that marks the chosen tile or slot.
QFrame *selectionMark(QWidget *parent, const QString &name)
{
    auto *mark = new QFrame(parent);
    mark->setObjectName(name);
    // Transparent inside, so the tile under the mark stays visible.
    mark->setStyleSheet(QStringLiteral("QFrame { border: 2px solid rgb(255, 0, 0); background: transparent; }"));
    // Clicks and drags pass through the mark to the tile or slot below; otherwise the chosen one
    // would stop receiving them.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    // One pixel wider and higher than the 70 by 53 picture it surrounds. It starts hidden because
    // nothing is chosen yet.
    mark->resize(71, 54);
    mark->hide();
    return mark;
}

// The filter lists' entries drawn from the list's left edge, as the designed lists drew
// them: the style's own text margins would cut "Range of Motion" in an 81-pixel list.
class FilterEntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the style draw the row without its text, which still gives the background and the
    // selection, then writes the text itself straight into the item's rectangle, without the
    // style's margins.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget *widget = opt.widget;
        // The option may come without a widget; the application's style then stands in for the
        // list's own.
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // Disabled is tested first, so a disabled list in the active window still gets the
        // disabled colours.
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                                : QPalette::Inactive;
        // The view paints its rows with one painter, so font and pen are put back for whatever is
        // drawn next.
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                    : QPalette::Text));
        painter->drawText(opt.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

    // The width of the bare text and the height of the font, with no margins added, in line with
    // paint. A row is therefore exactly one line of text high.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        return {opt.fontMetrics.horizontalAdvance(opt.text), opt.fontMetrics.height()};
    }
};

} // namespace

void frmExerciseSelection::buildLayout()
{
    ChoicesLabel = makeLabel(this, QStringLiteral("ChoicesLabel"), QStringLiteral("Exercise Library"), {8, 0, 89, 13});
    setTextColor(ChoicesLabel, kNavy);
    lblProvider = makeLabel(this, QStringLiteral("lblProvider"), QStringLiteral("Provider"), {112, 0, 49, 17});
    cboProvider = new QComboBox(this);
    cboProvider->setObjectName(QStringLiteral("cboProvider"));
    cboProvider->setGeometry(168, 0, 105, 21);
    cboProvider->setProperty("tag", QStringLiteral("Provider"));
    lblUsage = makeLabel(this, QStringLiteral("lblUsage"), QStringLiteral("Usage"), {280, 0, 41, 17});
    cboUsage = new QComboBox(this);
    cboUsage->setObjectName(QStringLiteral("cboUsage"));
    cboUsage->setGeometry(336, 0, 105, 21);
    cboUsage->setProperty("tag", QStringLiteral("Usage"));
    // Both combos accept typed text. NoInsert keeps Enter from adding that text to the list. The
    // activated signal follows the user's choice and not a current entry set by code, so filling
    // the combos does not call comboChosen.
    for (QComboBox *combo : {cboProvider, cboUsage}) {
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // A choice from the list counts; typed text waits for OK.
        connect(combo, &QComboBox::activated, this, [this, combo] { comboChosen(combo); });
    }

    // Has to come before the raise calls, because a new child goes on top of its siblings: the
    // outer frame starts at y = 16 and would cover the lowest 5 rows of the 21-pixel-high combos.
    buildTileGrid();
    // The combos reach below the top of the library area: they lie above it, shown whole.
    cboProvider->raise();
    cboUsage->raise();
    buildProgramPanel();
    buildFilterLists();
    buildCommands();
}

void frmExerciseSelection::buildTileGrid()
{
    ChoiceOuterFrame = new QWidget(this);
    ChoiceOuterFrame->setObjectName(QStringLiteral("ChoiceOuterFrame"));
    ChoiceOuterFrame->setGeometry(0, 16, 449, 141);
    ChoiceOuterFrame->setMouseTracking(true);
    SrcFrame = new ExerciseTileFrame(ChoiceOuterFrame);
    // Larger than the frame around it, 463 by 193 inside 449 by 141, so the outer frame clips the
    // grid to the part in view.
    SrcFrame->setGeometry(-1, 0, 463, 193);
    // The grid has no mouse handlers of its own; the window gets the grid's events first, through
    // its event filter.
    SrcFrame->installEventFilter(this);

    // A child of the grid, so the mark moves along with the tiles and lies over what the grid
    // paints.
    SrcSelectedRect = selectionMark(SrcFrame, QStringLiteral("SrcSelectedRect"));

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setGeometry(448, 16, 17, 141);
    // Nothing to scroll yet: with the range 0 to 0 the value stays 0 until a real range is set.
    VScroll1->setRange(0, 0);
    VScroll1->setSingleStep(1);
    VScroll1->setPageStep(2);
    // The grid is placed anew on each change of value, but LoadPictsInSight is held back while the
    // slider is being dragged, so rows that merely pass by cost no loading. The sliderReleased
    // connection below makes up for it where the drag ends.
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] {
        placeSrcFrame();
        if (!VScroll1->isSliderDown())
            LoadPictsInSight();
    });
    connect(VScroll1, &QScrollBar::sliderReleased, this, &frmExerciseSelection::LoadPictsInSight);
}

void frmExerciseSelection::buildProgramPanel()
{
    SelectedLabel = makeLabel(this, QStringLiteral("SelectedLabel"), QStringLiteral("Patient's Exercise Program"),
                              {8, 160, 145, 13});
    setTextColor(SelectedLabel, kNavy);
    SelExOuterFrame = new QWidget(this);
    SelExOuterFrame->setObjectName(QStringLiteral("SelExOuterFrame"));
    SelExOuterFrame->setGeometry(0, 176, 449, 163);
    TargetFrame = new QWidget(SelExOuterFrame);
    TargetFrame->setObjectName(QStringLiteral("TargetFrame"));
    // The height holds four rows of five slots: captions of row 3 end at 58 + 3 * 80 + 29 = 327.
    TargetFrame->setGeometry(-1, -2, 463, 327);
    // The frame takes the keyboard focus on a click but is no Tab stop.
    TargetFrame->setFocusPolicy(Qt::ClickFocus);
    TargetFrame->setMouseTracking(true);
    TargetFrame->installEventFilter(this);

    // Number positions come from a table because the first column leaves the 88-pixel pitch: the
    // others stand at 6 + 88 * c, column 0 at 4.
    static constexpr int kNumLeft[5] = {4, 94, 182, 270, 358};
    for (int i = 0; i < kMaxExercises; ++i) {
        // Slot 7 is row 1, column 2: picture at (194, 84), caption at (192, 138), number at (182,
        // 86). The pitch of 88 by 80 differs from the library grid's 89 by 76, so the constants of
        // ExerciseTileFrame do not fit here.
        const int r = i / 5;
        const int c = i % 5;
        auto *im = new QLabel(TargetFrame);
        im->setObjectName(QStringLiteral("TargetIm_%1").arg(i));
        im->setGeometry(18 + 88 * c, 4 + 80 * r, 70, 53);
        im->setFrameShape(QFrame::Box);
        im->setLineWidth(1);
        im->setScaledContents(true);
        QLabel *desc = new CaptionLabel(TargetFrame);
        desc->setObjectName(QStringLiteral("DescLabel_%1").arg(i));
        desc->setTextFormat(Qt::PlainText);
        desc->setWordWrap(true);
        desc->setGeometry(16 + 88 * c, 58 + 80 * r, 77, 29);
        desc->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        auto *num = makeLabel(TargetFrame, QStringLiteral("NumLabel_%1").arg(i), QString::number(i + 1),
                              {kNumLeft[c], 6 + 80 * r, 13, 17});
        num->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // The three parts of a slot report to the window's event filter and carry the slot number
        // in "index", so an event on any of them can be traced to its slot. Mouse tracking is set
        // on each one because child widgets do not inherit it.
        for (QLabel *w : {im, desc, num}) {
            w->setMouseTracking(true);
            w->setProperty("index", i);
            w->installEventFilter(this);
        }
        TargetIm.push_back(im);
        DescLabel.push_back(desc);
        NumLabel.push_back(num);
    }
    // Made after the slot labels, so the mark lies above them.
    TgtSelectedRect = selectionMark(TargetFrame, QStringLiteral("TgtSelectedRect"));

    VScroll2 = new QScrollBar(Qt::Vertical, this);
    VScroll2->setObjectName(QStringLiteral("VScroll2"));
    VScroll2->setGeometry(448, 176, 17, 150);
    // The value is the number of pixels the frame is shifted up, and 2 matches its starting top of
    // -2. At 162 the 327-pixel frame ends at 165, just past the 163-pixel opening, so no empty
    // strip shows. One step is one row of 80, and a page of 160 spans the whole range.
    VScroll2->setRange(2, 162);
    VScroll2->setSingleStep(80);
    VScroll2->setPageStep(160);
    VScroll2->setValue(2);
    connect(VScroll2, &QScrollBar::valueChanged, this, [this](int v) { TargetFrame->move(-1, -v); });

    Frame2 = new QGroupBox(QStringLiteral("Drag Mode"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(256, 424, 177, 29);
    // The caption sits on the border, so the low frame keeps its options inside it.
    Frame2->setStyleSheet(QStringLiteral(
        "QGroupBox#Frame2 { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox#Frame2::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
        " padding: 0 2px; background-color: palette(window); }"));
    auto *group = new QButtonGroup(this);
    const QString captions[2] = {QStringLiteral("Insert (def)"), QStringLiteral("Replace")};
    for (int k = 0; k < 2; ++k) {
        auto *op = new QRadioButton(captions[k], Frame2);
        op->setObjectName(QStringLiteral("DragModeOp_%1").arg(k));
        op->setGeometry(8 + 76 * k, 12, 73, 13);
        group->addButton(op, k);
        // Changing the option sends toggled twice, for the button going off and for the one coming
        // on; only the second writes gDragMode.
        connect(op, &QRadioButton::toggled, this, [k](bool on) {
            if (on)
                gDragMode = k;
        });
        DragModeOp.push_back(op);
    }
    // Done after the connections, so checking the first option also sets gDragMode to 0, whatever
    // value it held before.
    DragModeOp[0]->setChecked(true);

    dragPicture = new QLabel(this);
    dragPicture->setObjectName(QStringLiteral("dragPicture"));
    // The picture must not catch mouse events, or the widgets under it would miss them while it is
    // shown.
    dragPicture->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragPicture->setFrameShape(QFrame::Box);
    dragPicture->setScaledContents(true);
    dragPicture->resize(70, 53);
    dragPicture->hide();
}

void frmExerciseSelection::buildFilterLists()
{
    Frame1 = new QGroupBox(QStringLiteral("View"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(472, 0, 97, 337);
    setTextColor(Frame1, kNavy);
    struct Design
    {
        const char *caption;
        const char *tag;
        int labelTop;
        QRect list;
    };
    // The position in this table is the list number that ViewList_Click receives. Caption and tag
    // differ for list 1, which shows "Pattern:" but is tagged "Motion".
    const Design designs[3] = {{"Joint:", "Joint", 12, {8, 28, 81, 82}},
                               {"Pattern:", "Motion", 112, {8, 128, 81, 95}},
                               {"Type:", "Type", 224, {8, 240, 81, 82}}};
    for (int i = 0; i < 3; ++i) {
        auto *label = makeLabel(Frame1, QStringLiteral("ViewLabel_%1").arg(i), QString::fromLatin1(designs[i].caption),
                                {8, designs[i].labelTop, 81, 15});
        setTextColor(label, kNavy);
        auto *list = new QListWidget(Frame1);
        list->setObjectName(QStringLiteral("ViewList_%1").arg(i));
        list->setProperty("tag", QString::fromLatin1(designs[i].tag));
        list->setGeometry(designs[i].list);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The lists never scroll sideways: the longest entry fits in the list's width.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setTextElideMode(Qt::ElideNone);
        // A view does not take ownership of its delegate; with the list as parent it is freed
        // together with the list.
        list->setItemDelegate(new FilterEntryDelegate(list));
        // This signal reports selections made by mouse, by keyboard and by code alike.
        connect(list, &QListWidget::itemSelectionChanged, this, [this, i] { ViewList_Click(i); });
        ViewLabel.push_back(label);
        ViewList.push_back(list);
    }
}

void frmExerciseSelection::buildCommands()
{
    // Index 0 is OK and 1 is Cancel. The loop below hands that index to cmdOKCancel_Click, so the
    // order of the two pushes matters.
    cmdOKCancel.push_back(makeCommand(this, QStringLiteral("cmdOKCancel_0"), QStringLiteral("OK"), QStringLiteral("OK"),
                                      QStyle::SP_DialogOkButton, {576, 8, 49, 49}));
    cmdOKCancel.push_back(makeCommand(this, QStringLiteral("cmdOKCancel_1"), QStringLiteral("Cancel"),
                                      QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton, {576, 64, 49, 49}));
    for (int i = 0; i < 2; ++i)
        connect(cmdOKCancel[size_t(i)], &QToolButton::clicked, this, [this, i] { cmdOKCancel_Click(i); });
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(576, 119, 49, 2);
    // The & also gives the button its keyboard shortcut, Alt+S where the platform uses mnemonics.
    ShowAllBtn = makeCommand(this, QStringLiteral("ShowAllBtn"), QStringLiteral("&Show All"), QString(),
                             QStyle::SP_TitleBarMaxButton, {576, 128, 49, 57});
    connect(ShowAllBtn, &QToolButton::clicked, this, &frmExerciseSelection::ShowAllBtn_Click);
    cmdProtocol = makeCommand(this, QStringLiteral("cmdProtocol"), QStringLiteral("Protocol"), QStringLiteral("Select"),
                              QStyle::SP_FileDialogListView, {576, 192, 49, 57});
    connect(cmdProtocol, &QToolButton::clicked, this, &frmExerciseSelection::cmdProtocol_Click);
    cmdClear = makeCommand(this, QStringLiteral("cmdClear"), QStringLiteral("Clear"), QStringLiteral("Clear"),
                           QStyle::SP_DialogResetButton, {576, 256, 49, 57});
    connect(cmdClear, &QToolButton::clicked, this, &frmExerciseSelection::cmdClear_Click);
}
