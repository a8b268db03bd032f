/*
 * Runs the window in which a patient's exercise program or a protocol is put together from the
 * exercise library. The constructor builds the widgets, loads the library and sizes the tile grid;
 * InitExerciseSelection then prepares each opening and draws the slots from gProgram. Mouse
 * presses pass through eventFilter to the drag controller, whose drops come back as signals and
 * end in a ProgramSlots call. That call changes the program first and returns the range of slots
 * touched, which applyChange redraws. The widgets are thus only a view of gProgram and gLibrary,
 * and code that changes either has to redraw them.
 */
#include "programs/frmExerciseSelection.h"
#include "programs/ExerciseSelectionCommon.h"

#include "core/BusyGuard.h"
#include "core/ErrorGuard.h"
#include "core/files/FileResolver.h"
#include "core/modHelpers.h"
#include "core/model/Changes.h"
#include "core/model/ProtocolWork.h"
#include "core/model/modClinic.h"
#include "core/model/modGlobals.h"
#include "core/model/modProgram.h"
#include "core/services/Dialogs.h"
#include "core/services/MainWindowServices.h"
#include "gui/PicklistControls.h"
#include "gui/WindowRegistry.h"
#include "gui/frmProgress.h"
#include "programs/Captions.h"
#include "programs/DragController.h"
#include "programs/ExerciseTileFrame.h"
#include "programs/FilterPanel.h"
#include "programs/frmExerciseParams.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

// The window itself: its load, its activation and its commands, its layout, the library
// tile grid and the program panel. The filter lists and the dragging are classes of
// their own (FilterPanel, DragController) that report to the window.

using namespace ExerciseSelection;

namespace {

// Put into the text of both picture error boxes, the one for library tiles and the one for program
// slots.
constexpr int kInvalidPicture = 481;
// Caption colour of an exercise that has a clip (Movie is not empty); the others are black. Tiles
// and slots follow the same rule.
const QColor kClipBlue{0, 0, 255};

// A graphical command button: its picture above a caption that breaks between words where
// it is wider than the button ("&Show Choices"), instead of being cut short.
class CommandButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    // Draws the button in two passes: the style paints frame and picture with the caption taken
    // out, then the caption is drawn wrapped below. The text area starts under the icon: with a
    // frame of 2 pixels and a 16 pixel icon its top is 2 + 16 + 3 = 21, which leaves the rest of a
    // 49 pixel button to the words.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        const QString caption = opt.text;
        opt.text.clear(); // the picture stays where the style puts it above a caption
        painter.drawComplexControl(QStyle::CC_ToolButton, opt);
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
        QRect area = rect().adjusted(frame, frame, -frame, -frame - 1);
        area.setTop(area.top() + opt.iconSize.height() + 3);
        // The style decides whether the letter after "&" is underlined; in the other case the "&"
        // is still taken out of the text instead of being printed.
        const bool mnemonic = style()->styleHint(QStyle::SH_UnderlineShortcut, &opt, this);
        const int flags = Qt::AlignCenter | Qt::TextWordWrap | (mnemonic ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
        style()->drawItemText(&painter, area, flags, opt.palette, isEnabled(), caption, QPalette::ButtonText);
    }
};

// The button belongs to its parent, which deletes it. The tag is not shown anywhere:
// cmdOKCancel_Click reads it to tell OK from Cancel, so those two tags must keep their exact
// spelling.
QToolButton *makeCommand(QWidget *parent, const QString &name, const QString &caption, const QString &tag,
                         QStyle::StandardPixmap icon, const QRect &geometry)
{
    auto *b = new CommandButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setProperty("tag", tag);
    b->setIcon(parent->style()->standardIcon(icon));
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
    mark->setStyleSheet(QStringLiteral("QFrame { border: 2px solid rgb(255, 0, 0); background: transparent; }"));
    // The mark lies on top of the picture it frames. Without this attribute it would take the next
    // press itself, and a double click or a drag on a chosen picture would not reach the tile or
    // slot.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    // One pixel more each way than the 70 x 53 picture of a slot, so the frame runs along its
    // edge.
    mark->resize(71, 54);
    mark->hide();
    return mark;
}

} // namespace

// ------------------------------------------------------------------ load

frmExerciseSelection::frmExerciseSelection(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    // Shows the busy state for the whole load and ends it when the constructor returns.
    BusyGuard busy;
    setObjectName(QStringLiteral("frmExerciseSelection"));
    setCaption(QStringLiteral("Select Exercises"));
    setCloseBox(false);
    setClientSize(designedClientSize());
    setMouseTracking(true);
    buildLayout();

    // The order matters: buildLayout has made m_filters and the tile frame, and the library must
    // be in memory before CreateExChoiceControls, which sizes the grid from gNumLibrary.
    LoadLibraryArray();
    m_filters->keepWholeLibrary();
    CreateExChoiceControls();
    FillComboFromPicklist(cboProvider);
    FillComboFromPicklist(cboUsage);

    // A program replaced as a whole: its open exercise closes and every slot is drawn anew.
    connect(&changes(), &Changes::exercisesReplaced, this, [this] {
        if (WindowRegistry::find<frmExerciseSelection>() != this)
            return; // unloaded, waiting to be deleted
        frmExerciseParams::CloseOpen();
        LoadSelectedExs();
    });
}

// The drag controller goes first, while the tile frame, slots and filter frame it was given in
// connectDrags still exist; the child widgets are deleted only later, by the base class.
frmExerciseSelection::~frmExerciseSelection()
{
    m_drags.reset(); // a drag held at the unload goes with the window
    frmExerciseParams::CloseOpen();
}
// ------------------------------------------------------------------ frame and commands

void frmExerciseSelection::activated()
{
    // Sets menu, toolbar and patient fields for the current mode. A protocol belongs to no
    // patient, so its two modes hide provider, usage and the Protocol button; with no mode chosen
    // only the menu is touched.
    switch (gSelectionMode) {
    case SelectionMode::Nothing:
        mainWindow().UpdateMenu(MenuState::AllEnabled);
        break;
    case SelectionMode::PatientProgram:
        showPatientFields(true);
        mainWindow().UpdateMenu(MenuState::PrintAndPreviewOnly);
        mainWindow().UpdateToolbar(ToolbarState::ExerciseSelection);
        break;
    case SelectionMode::NewProtocol:
    case SelectionMode::ExistingProtocol:
        showPatientFields(false);
        // Nothing prints or previews while a protocol is composed.
        mainWindow().UpdateMenu(MenuState::CommandsLocked);
        break;
    default:
        break;
    }
}

void frmExerciseSelection::showPatientFields(bool on)
{
    // The list type is spelled out because labels, combo boxes and a button have different pointer
    // types, from which a bare braced list could not deduce one.
    for (QWidget *w : std::initializer_list<QWidget *>{lblUsage, cboUsage, lblProvider, cboProvider, cmdProtocol})
        w->setVisible(on);
}

// Prepares the window for an opening. With RecallSelected the stored program of the current
// InvoiceID replaces what gProgram holds; without it the slots show gProgram as the caller left
// it. The slots are drawn last because they are read from gProgram.
void frmExerciseSelection::InitExerciseSelection(bool RecallSelected)
{
    frmExerciseParams::CloseOpen(); // the slots are about to be drawn anew
    SelectedSlot = -1;
    InitListBoxes();
    // InitListBoxes ends in UpdateExChoiceGrid, which empties the tiles without filling them
    // again, so the visible ones are loaded here.
    LoadPictsInSight();
    if (RecallSelected) {
        LoadProgram(gProgram.InvoiceID);
        ProgramSlots::renewAll();
        // An empty field keeps the text left from the last opening.
        if (!gProgram.Provider.isEmpty())
            showComboText(cboProvider, gProgram.Provider);
        if (!gProgram.Usage.isEmpty())
            showComboText(cboUsage, gProgram.Usage);
    }
    LoadSelectedExs();
}

// Setting the text in code does not emit QComboBox::activated, so recalling a program does not run
// comboChosen and does not mark the program as modified.
void frmExerciseSelection::showComboText(QComboBox *combo, const QString &text)
{
    combo->setCurrentText(text);
    // A text longer than the box shows from its start, not scrolled to its end.
    if (combo->lineEdit())
        combo->lineEdit()->setCursorPosition(0);
}

// Runs only for a choice the user makes in the list. It writes the choice to gProgram at once,
// where cboProvider goes to Provider and the other box to Usage.
void frmExerciseSelection::comboChosen(QComboBox *combo)
{
    if (combo->lineEdit())
        combo->lineEdit()->setCursorPosition(0);
    gProgram.Modified = true;
    if (combo == cboProvider)
        gProgram.Provider = combo->currentText();
    else
        gProgram.Usage = combo->currentText();
}

// Carries out OK or Cancel, told apart by the button's tag. Each early return leaves the window
// open with its contents; only a finished command reaches the end, where the exercise dialog
// closes, the window hides and the menu is freed. In a protocol mode both commands end the
// composition, but OK stores it first.
void frmExerciseSelection::cmdOKCancel_Click(int index)
{
    // A second press that arrives while the first is storing waits for nothing: it is dropped.
    if (m_commandBusy)
        return;
    m_commandBusy = true;
    // Clears the busy flag on every way out of the method, the early returns and an exception
    // included. A return that left it set would make OK and Cancel dead from then on.
    struct Release
    {
        bool &flag;
        ~Release() { flag = false; }
    } release{m_commandBusy};
    const QString tag = cmdOKCancel[size_t(index)]->property("tag").toString();
    if (tag == QLatin1String("OK")) {
        if (gSelectionMode == SelectionMode::PatientProgram) {
            if (!gProgram.PatientID) {
                MsgBox(QStringLiteral("No patient is chosen, so the exercise program cannot be stored."),
                       MsgButtons::OK, MsgIcon::Exclamation);
                return;
            }
            gProgram.Modified = true;
            mainWindow().SetStatusBarReady();
            // Text typed into the boxes has not reached gProgram yet, since only a choice from the
            // list does so; it is taken over here, just before the store.
            gProgram.Provider = cboProvider->currentText();
            gProgram.Usage = cboUsage->currentText();
            gProgram.Date = NowToTheSecond();
            // The window stays open with the edits when the store fails.
            if (!guarded(QStringLiteral("SaveCurrentProgram"), [] { SaveCurrentProgram(false); }))
                return;
            mainWindow().UpdateToolbar(ToolbarState::PatientCurrent);
        } else if (isProtocolMode(gSelectionMode)) {
            // Closing the editor ended the composition: nothing is left to store.
            if (ProtocolWork::composing()) {
                const bool stored = gSelectionMode == SelectionMode::NewProtocol ? ProtocolWork::AddNewProtocol()
                                                                                 : ProtocolWork::SaveEditedProtocol();
                if (!stored)
                    return; // goes on composing with the list as it is
            }
            ProtocolWork::EndComposition();
        }
    } else if (tag == QLatin1String("Cancel")) {
        if (gSelectionMode == SelectionMode::PatientProgram) {
            // Cancel undoes the edits by reading the program again under its InvoiceID. The slots
            // are not redrawn here because the window is about to hide, and InitExerciseSelection
            // draws them at the next opening.
            guarded(QStringLiteral("LoadProgram"), [] { LoadProgram(gProgram.InvoiceID); });
            ProgramSlots::renewAll();
            mainWindow().UpdateToolbar(ToolbarState::PatientCurrent);
        } else if (isProtocolMode(gSelectionMode)) {
            ProtocolWork::EndComposition();
        }
    } else {
        return;
    }
    frmExerciseParams::CloseOpen();
    hideForm();
    mainWindow().UpdateMenu(MenuState::AllEnabled);
}

void frmExerciseSelection::cmdProtocol_Click()
{
    frmExerciseParams::CloseOpen();
    hideForm();
    mainWindow().showProtocolSelection();
}

void frmExerciseSelection::cmdClear_Click()
{
    ClearSelectedExercises();
}

// Moving over the free area of the window clears an exercise text left in the status bar. During a
// drag the text is left alone.
void frmExerciseSelection::mouseMoveEvent(QMouseEvent *event)
{
    if (!isDragging())
        mainWindow().SetStatusBarReady();
    Form::mouseMoveEvent(event);
}

// The null test covers the time before buildProgramPanel has made the controller and the time
// after the destructor has dropped it.
bool frmExerciseSelection::isDragging() const
{
    return m_drags && m_drags->isDragging();
}

// ------------------------------------------------------------------ layout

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
    for (QComboBox *combo : {cboProvider, cboUsage}) {
        // The boxes take free text as well as list entries; NoInsert keeps typed text from
        // becoming a new entry of the list.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // A choice from the list counts; typed text waits for OK.
        connect(combo, &QComboBox::activated, this, [this, combo] { comboChosen(combo); });
    }

    // The order of the build steps is fixed by what they share: the program panel creates the drag
    // controller and the slots, the filter step sets Frame1, and connectDrags hands all of them
    // over, so it comes last.
    buildTileGrid();
    // The combos reach below the top of the library area: they lie above it, shown whole.
    cboProvider->raise();
    cboUsage->raise();
    buildProgramPanel();
    buildFilterLists();
    buildCommands();
    connectDrags();
}

void frmExerciseSelection::buildTileGrid()
{
    ChoiceOuterFrame = new QWidget(this);
    ChoiceOuterFrame->setObjectName(QStringLiteral("ChoiceOuterFrame"));
    ChoiceOuterFrame->setGeometry(0, 16, 449, 141);
    ChoiceOuterFrame->setMouseTracking(true);
    SrcFrame = new ExerciseTileFrame(ChoiceOuterFrame);
    // Wider than the outer frame and placed one pixel to the left, so the outer frame acts as a
    // window onto it. Scrolling moves this frame up behind that window.
    SrcFrame->setGeometry(-1, 0, 463, 193);
    SrcFrame->installEventFilter(this);

    SrcSelectedRect = selectionMark(SrcFrame, QStringLiteral("SrcSelectedRect"));

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setGeometry(448, 16, 17, 141);
    VScroll1->setRange(0, 0);
    VScroll1->setSingleStep(1);
    VScroll1->setPageStep(2);
    // While the slider is held only the frame moves, and no pictures are read for rows that merely
    // pass by. Letting go loads the rows then in sight; arrow and page steps load at once because
    // the slider is not down.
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
    // Tall enough for four rows: the captions of the last row start at 58 + 3 * 80 = 298 and are
    // 29 high, which ends at 327. The outer frame shows about two rows of it.
    TargetFrame = new QWidget(SelExOuterFrame);
    TargetFrame->setObjectName(QStringLiteral("TargetFrame"));
    TargetFrame->setGeometry(-1, -2, 463, 327);
    TargetFrame->setFocusPolicy(Qt::ClickFocus);
    TargetFrame->setMouseTracking(true);
    TargetFrame->installEventFilter(this);

    static constexpr int kNumLeft[5] = {4, 94, 182, 270, 358};
    // Builds the slots five to a row, 88 pixels apart across and 80 down. Slot 7 is row 1, column
    // 2: picture at 18 + 176 = 194, 4 + 80 = 84, caption at 192, 138, number at 182, 86.
    for (int i = 0; i < kMaxExercises; ++i) {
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
        for (QLabel *w : {im, desc, num}) {
            // Tracking makes the labels report moves with no button held, which the status text
            // needs. The index property ties each label to its slot; eventFilter relies on it to
            // find the place in the three vectors.
            w->setMouseTracking(true);
            w->setProperty("index", i);
            w->installEventFilter(this);
        }
        TargetIm.push_back(im);
        DescLabel.push_back(desc);
        NumLabel.push_back(num);
    }
    TgtSelectedRect = selectionMark(TargetFrame, QStringLiteral("TgtSelectedRect"));

    VScroll2 = new QScrollBar(Qt::Vertical, this);
    VScroll2->setObjectName(QStringLiteral("VScroll2"));
    VScroll2->setGeometry(448, 176, 17, 150);
    // The value is the distance the panel is shifted up. It starts at 2 to match the panel's top
    // of -2, and one step of 80 is one row, so the full range from 2 to 162 covers two rows beyond
    // the two in view.
    VScroll2->setRange(2, 162);
    VScroll2->setSingleStep(80);
    VScroll2->setPageStep(160);
    VScroll2->setValue(2);
    connect(VScroll2, &QScrollBar::valueChanged, this, [this](int v) { TargetFrame->move(-1, -v); });

    Frame2 = new QGroupBox(QStringLiteral("Drag Mode"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(256, 424, 177, 29);
    // The caption sits on the border, so the low frame keeps its options inside it.
    Frame2->setStyleSheet(
        QStringLiteral("QGroupBox#Frame2 { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
                       "QGroupBox#Frame2::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
                       " padding: 0 2px; background-color: palette(window); }"));
    auto *group = new QButtonGroup(this);
    const QString captions[2] = {QStringLiteral("Insert (def)"), QStringLiteral("Replace")};
    for (int k = 0; k < 2; ++k) {
        auto *op = new QRadioButton(captions[k], Frame2);
        op->setObjectName(QStringLiteral("DragModeOp_%1").arg(k));
        op->setGeometry(8 + 76 * k, 12, 73, 13);
        group->addButton(op, k);
        // Choosing one button also fires toggled for the one that goes off; only the one that goes
        // on may write its number to gDragMode.
        connect(op, &QRadioButton::toggled, this, [k](bool on) {
            if (on)
                gDragMode = k;
        });
        DragModeOp.push_back(op);
    }
    // Comes after the connections, so that the check also sets gDragMode to 0 and a mode left from
    // an earlier window does not outlast the buttons shown.
    DragModeOp[0]->setChecked(true);

    m_drags = std::make_unique<DragController>(this);
    dragPicture = m_drags->picture();
}

void frmExerciseSelection::buildFilterLists()
{
    m_filters = new FilterPanel(this);
    // These are the panel's own widgets, kept under the window's names so that ToggleShowAll and
    // connectDrags can reach them.
    Frame1 = m_filters->Frame1;
    ViewLabel = m_filters->ViewLabel;
    ViewList = m_filters->ViewList;
    connect(m_filters, &FilterPanel::criteriaChanged, this, &frmExerciseSelection::showCriteria);
    // A new filter result changes which exercise each tile stands for: the grid is emptied and
    // resized first, then the tiles in sight are filled.
    connect(m_filters, &FilterPanel::libraryFiltered, this, [this] {
        UpdateExChoiceGrid();
        LoadPictsInSight();
    });
}

void frmExerciseSelection::buildCommands()
{
    cmdOKCancel.push_back(makeCommand(this, QStringLiteral("cmdOKCancel_0"), QStringLiteral("OK"), QStringLiteral("OK"),
                                      QStyle::SP_DialogOkButton, {576, 8, 49, 49}));
    cmdOKCancel.push_back(makeCommand(this, QStringLiteral("cmdOKCancel_1"), QStringLiteral("Cancel"),
                                      QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton, {576, 64, 49, 49}));
    // The loop number is copied into each handler and is also the button's place in cmdOKCancel,
    // so the buttons must be added in this order.
    for (int i = 0; i < 2; ++i)
        connect(cmdOKCancel[size_t(i)], &QToolButton::clicked, this, [this, i] { cmdOKCancel_Click(i); });
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(576, 119, 49, 2);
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

void frmExerciseSelection::connectDrags()
{
    // Needs the tile frame, the slot vectors and Frame1 complete, since the controller finds the
    // place under a drag from them.
    m_drags->setTargets(SrcFrame, TargetIm, DescLabel, Frame1);
    connect(m_drags.get(), &DragController::draggedOverCaption, this, &frmExerciseSelection::DescLabel_DragOver);
    connect(m_drags.get(), &DragController::draggedOverFilters, this, &frmExerciseSelection::Frame1_DragOver);
    connect(m_drags.get(), &DragController::droppedOnSlot, this, &frmExerciseSelection::TargetIm_DragDrop);
    connect(m_drags.get(), &DragController::droppedOnLibrary, this, &frmExerciseSelection::SrcFrame_DragDrop);
}

// ------------------------------------------------------------------ filter lists

void frmExerciseSelection::InitListBoxes()
{
    // Leaves the tiles empty; a caller that shows the window has to call LoadPictsInSight
    // afterwards.
    m_filters->InitListBoxes();
    UpdateExChoiceGrid();
}

int frmExerciseSelection::filterReloads() const
{
    return m_filters->filterReloads();
}

void frmExerciseSelection::showCriteria(const QString &joint, const QString &motion, const QString &type)
{
    JointCriteria = joint;
    MotionCriteria = motion;
    TypeCriteria = type;
}

void frmExerciseSelection::Frame1_DragOver()
{
    mainWindow().SetStatusBarReady();
}

// ------------------------------------------------------------------ pictures

QPixmap frmExerciseSelection::iconPicture(const QString &iconName, QString *error)
{
    const QString path = FileResolver::mediaFile(gIconPath, iconName);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return {}; // a missing picture leaves its place empty
    // Decoded once per file at the size it is shown at; a file written anew is read again.
    const QDateTime written = info.lastModified();
    // The path finds the entry and the file's time decides whether it still holds. A picture that
    // could not be read is kept as an empty one, so the error text is set once and not again until
    // the file changes.
    const auto cached = m_icons.constFind(path);
    if (cached != m_icons.constEnd() && cached->written == written)
        return cached->picture; // a broken one was reported when it was read
    QImageReader reader(path);
    // Set before the read, so the picture arrives at tile size and the full-size image is not
    // kept.
    reader.setScaledSize(ExerciseTileFrame::pictureSize());
    const QImage image = reader.read();
    CachedIcon entry{written, image.isNull() ? QPixmap() : QPixmap::fromImage(image)};
    m_icons.insert(path, entry);
    if (image.isNull() && error)
        *error = reader.errorString();
    return entry.picture;
}

// ------------------------------------------------------------------ tile grid

void frmExerciseSelection::CreateExChoiceControls()
{
    ChoiceRowPitch = ExerciseTileFrame::kRowPitch;
    frmProgress *progress = WindowRegistry::get<frmProgress>();
    progress->InitProgress(gNumLibrary);
    progress->setCaption(QStringLiteral("Loading Exercise Library"));
    QCoreApplication::processEvents();
    SrcFrame->createTiles(gNumLibrary);
    // The tiles are drawn, not created one by one; the bar still moves through the load,
    // in steps of 4 % (each step repaints the bar at once).
    for (int i = 0; i < gNumLibrary; i += std::max(1, gNumLibrary / 25))
        progress->UpdateProgress(i + 1);
    progress->UpdateProgress(gNumLibrary);
    progress->DestroyProgress();
    mainWindow().SetStatusBarReady();
    UpdateExChoiceGrid();
}

// Adapts the grid to the current gNumLibrary and forgets which tiles were loaded. It draws no
// pictures, so LoadPictsInSight has to follow.
void frmExerciseSelection::UpdateExChoiceGrid()
{
    const int n = std::max<int>(0, gNumLibrary);
    PictLoaded.assign(size_t(n) + 1, false);
    // The tiles show other exercises now: none keeps what it showed before.
    SrcFrame->clearTiles();
    SrcFrame->setShownCount(n);
    const int height = n > 5 ? SrcFrame->captionRect(n - 1).top() + ExerciseTileFrame::kCaptionHeight
                                   + ExerciseTileFrame::kImageTop
                             : ChoiceOuterFrame->height() + 1;
    SrcFrame->resize(463, height);
    // The last scroll position puts the row of the last tile at the top; an empty library gives 0.
    // Lowering the maximum can move the bar and so run its handler, which is why the loaded flags
    // and tiles are reset before this line.
    VScroll1->setMaximum(n > 0 ? (n - 1) / ExerciseTileFrame::kColumns : 0);
    SrcSelectedRect->hide();
    // The bar emits nothing when its value stays the same, so the frame is placed explicitly as
    // well.
    placeSrcFrame();
}

void frmExerciseSelection::placeSrcFrame()
{
    SrcFrame->move(-1, -(VScroll1->value() * ExerciseTileFrame::kRowPitch));
}

// Fills the tiles in view that have not been filled since the last grid update. The position comes
// from the frame itself, so placeSrcFrame must have run before.
void frmExerciseSelection::LoadPictsInSight()
{
    const int n = std::min<int>(gNumLibrary, int(gLibrary.size()));
    if (PictLoaded.size() < size_t(n) + 1)
        PictLoaded.resize(size_t(n) + 1, false);
    // The frame is moved by whole rows, so the division gives the row number and the rounding only
    // absorbs floating-point error.
    const int topRow = int(std::nearbyint(double(-SrcFrame->y()) / ExerciseTileFrame::kRowPitch));
    const int first = std::max(0, topRow * ExerciseTileFrame::kColumns);
    // At most ten tiles are filled in one call, and none past the end: with 7 exercises at the top
    // row the range is 0 to 6, and with none it is 0 to -1, so the loop does not run.
    const int last = std::min(first + 9, std::min(n, SrcFrame->tileCount()) - 1);
    QString firstError;
    for (int i = first; i <= last; ++i) {
        if (PictLoaded[size_t(i)])
            continue;
        // Marked first: a failing picture is reported once and never loaded again.
        PictLoaded[size_t(i)] = true;
        const ExerciseRecord &e = gLibrary[size_t(i)];
        QString error;
        SrcFrame->setTilePicture(i, iconPicture(e.Icon, &error));
        if (!error.isEmpty() && firstError.isEmpty())
            firstError = error;
        SrcFrame->setTileCaption(i, e.AbbrevDesc, e.Movie.isEmpty() ? QColor(Qt::black) : kClipBlue);
    }
    // One box for the whole pass, shown after the loop, so several broken pictures do not stop the
    // user once each.
    if (!firstError.isEmpty())
        MsgBox(QStringLiteral("Error") + QString::number(kInvalidPicture) + QLatin1Char(' ') + firstError,
               MsgButtons::OK, MsgIcon::None, QStringLiteral("Error in LoadPictsInSight"));
}

// Choosing a tile takes the selection away from the program: the slot mark hides and SelectedSlot
// becomes -1, so the Delete key finds nothing to delete. The press is only passed on; the
// controller reports a drop if a drag comes of it.
void frmExerciseSelection::SrcIm_MouseDown(int i, const QPoint &globalPos)
{
    SrcSelectedRect->move(SrcFrame->imageRect(i).topLeft());
    SrcSelectedRect->show();
    SrcSelectedRect->raise();
    TgtSelectedRect->hide();
    SelectedSlot = -1;
    AutoScrollArmed = false;
    m_drags->press({ProgramSlots::SourceKind::Tile, i}, globalPos);
}

// The dialog would append the exercise, so a full program is refused before it opens. Source and
// index must be set before the dialog opens, because it takes its target from them.
void frmExerciseSelection::SrcIm_DblClick(int i)
{
    if (gNumExercises >= kMaxExercises) {
        showFullMessage();
        return;
    }
    gParamsSource = ParamsSource::LibraryExercise;
    gParamsIndex = qint16(i);
    showParamsDialog();
}

void frmExerciseSelection::SrcFrame_DragDrop(const DragSource &source, const QPoint &pos)
{
    // A drop on a tile's caption is not taken; on its image or the free space it is.
    if (SrcFrame->captionAt(pos) < 0)
        DeleteTarget(source);
}

void frmExerciseSelection::showParamsDialog()
{
    // A dialog open for another target closes first, its edits dropped.
    frmExerciseParams::Open();
}

// ------------------------------------------------------------------ program panel

void frmExerciseSelection::ShowSelEx(int i, QStringList *errors)
{
    const ExerciseRecord &e = gProgram.Exercises[size_t(i)];
    QString error;
    TargetIm[size_t(i)]->setPixmap(iconPicture(e.Icon, &error));
    if (!error.isEmpty() && errors)
        *errors << QStringLiteral("Error: ") + QString::number(kInvalidPicture) + QStringLiteral(",  ") + error;
    DescLabel[size_t(i)]->setText(ExerciseTileCaption(i));
    setTextColor(DescLabel[size_t(i)], e.Movie.isEmpty() ? QColor(Qt::black) : kClipBlue);
}

void frmExerciseSelection::ClearSelExSlot(int i)
{
    TargetIm[size_t(i)]->clear();
    DescLabel[size_t(i)]->clear();
}

// Redraws the slots from first to last, cut to those that exist; a range with first above last
// draws nothing. With filled, slots past the count are drawn too: at gNumExercises = 3 slot 3 is
// normally cleared, but drawn when filled is true.
void frmExerciseSelection::redrawSlots(int first, int last, bool filled, QStringList &errors)
{
    for (int i = std::max(0, first); i <= std::min(last, kMaxExercises - 1); ++i) {
        if (filled || i < gNumExercises)
            ShowSelEx(i, &errors);
        else
            ClearSelExSlot(i);
    }
}

// Shows only the first error of a redraw and drops the others.
void frmExerciseSelection::showSlotError(const QStringList &errors)
{
    if (!errors.isEmpty())
        MsgBox(errors.first(), MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("SetSelExFromPool"));
}

void frmExerciseSelection::LoadSelectedExs()
{
    QStringList errors;
    redrawSlots(0, kMaxExercises - 1, false, errors);
    showSlotError(errors);
}

void frmExerciseSelection::applyChange(const ProgramSlots::Change &change, bool destinationFilled)
{
    // The program is already changed in full; now the slots are redrawn, the status is
    // refreshed (which may let other events run) and at most one box is shown. A slot
    // set from outside is drawn even where it lies past the count its caller raises next.
    QStringList errors;
    redrawSlots(change.first, change.last, destinationFilled, errors);
    mainWindow().SetStatusBarReady();
    // A full program is reported in place of any picture error, which keeps it to one box.
    if (change.full)
        showFullMessage();
    else
        showSlotError(errors);
}

void frmExerciseSelection::showFullMessage()
{
    MsgBox(QStringLiteral("No room for more exercises.\r\nPlease delete one first."), MsgButtons::OK,
           MsgIcon::Information, QStringLiteral("Exercise list full"));
}

// Returns false, with the message already shown, when the program has no free slot. On success the
// new slot counts as filled even if the caller raises gNumExercises only afterwards.
bool frmExerciseSelection::AppendFromTmp()
{
    const ProgramSlots::Change c = ProgramSlots::appendFromTmp();
    if (c.full) {
        showFullMessage();
        return false;
    }
    applyChange(c, true);
    return true;
}

void frmExerciseSelection::ClearSelectedExercises()
{
    frmExerciseParams::CloseOpen(); // the slots it was opened for go
    applyChange(ProgramSlots::clearAll());
}

// Turns a drop on a slot into a change of the program: a tile brings in an exercise of the
// library, a slot is moved by the rule of the current drag mode. The tile number is checked
// against both the count and the array before it is used.
void frmExerciseSelection::DropSelectedEx(qint16 TargetIdx, const DragSource &Source)
{
    using ProgramSlots::SourceKind;
    if (Source.kind == SourceKind::Tile && Source.index >= 0 && Source.index < gNumLibrary
        && size_t(Source.index) < gLibrary.size()) {
        const ProgramSlots::Change c = ProgramSlots::dropFromLibrary(TargetIdx, gLibrary[size_t(Source.index)]);
        if (c.appended >= 0) {
            // The exercise may have been appended to a slot above the part in view, and the panel
            // then scrolls up to it. For slot 7 the top is 84; with the bar at 162 it goes to 82,
            // the position that starts with row 1.
            const int top = TargetIm[size_t(c.appended)]->y();
            if (top < VScroll2->value())
                VScroll2->setValue(top - 2);
        }
        applyChange(c);
    } else if (Source.kind == SourceKind::Slot) {
        applyChange(ProgramSlots::dropFromSlot(TargetIdx, Source.index, gDragMode));
    } else {
        gProgram.Modified = true;
        mainWindow().SetStatusBarReady();
    }
}

// A slot dragged onto the library is taken out of the program. A tile dropped there came from the
// library, so nothing happens.
void frmExerciseSelection::DeleteTarget(const DragSource &Source)
{
    if (Source.kind == ProgramSlots::SourceKind::Slot)
        DeleteSelectedEx(qint16(Source.index));
}

// Empty slots and the -1 of no selection are ignored. SelectedSlot is not changed, so pressing
// Delete again acts on the same slot number, whatever it then holds.
void frmExerciseSelection::DeleteSelectedEx(qint16 idx)
{
    if (idx < 0 || idx >= gNumExercises)
        return;
    applyChange(ProgramSlots::deleteSlot(idx));
}

void frmExerciseSelection::SetSelExFromAnother(qint16 DstIdx, qint16 SrcIdx)
{
    const ProgramSlots::Change c = ProgramSlots::copySlot(DstIdx, SrcIdx);
    // An empty range means that nothing was copied, so nothing is redrawn.
    if (c.first <= c.last)
        applyChange(c, true);
}

// Returns true only when the slot was set. A full program gives its message and false; an empty
// range gives false without one.
bool frmExerciseSelection::SetSelExFromTmp(qint16 DstIdx)
{
    const ProgramSlots::Change c = ProgramSlots::setFromTmp(DstIdx);
    if (c.full) {
        showFullMessage();
        return false;
    }
    if (c.first > c.last)
        return false;
    applyChange(c, true);
    return true;
}

void frmExerciseSelection::TargetIm_MouseDown(int i, const QPoint &globalPos)
{
    TgtSelectedRect->move(TargetIm[size_t(i)]->pos());
    SrcSelectedRect->hide();
    TgtSelectedRect->show();
    TgtSelectedRect->raise();
    SelectedSlot = qint16(i);
    m_drags->press({ProgramSlots::SourceKind::Slot, i}, globalPos);
    // The Delete key is handled by the panel, not by the label that was clicked, so the panel
    // needs the focus. When it loses it, eventFilter hides the mark.
    TargetFrame->setFocus(Qt::MouseFocusReason);
}

void frmExerciseSelection::TargetIm_DblClick(int i)
{
    if (i >= gNumExercises)
        return;
    gParamsSource = ParamsSource::ProgramSlot;
    gParamsIndex = qint16(i);
    showParamsDialog();
}

void frmExerciseSelection::TargetIm_DragDrop(int i, const DragSource &source)
{
    DropSelectedEx(qint16(i), source);
}

// Scrolls the panel by one row while something is dragged over a caption, up when the caption is
// partly above the view and down when it lies low. The flag is cleared at once, so however many
// moves follow, one arming gives one step at most.
void frmExerciseSelection::DescLabel_DragOver(int i, const QPoint &posInLabel)
{
    if (!AutoScrollArmed)
        return;
    AutoScrollArmed = false;
    const int captionTop = TargetFrame->y() + DescLabel[size_t(i)]->y();
    if (captionTop < 0)
        VScroll2->setValue(std::max(VScroll2->minimum(), VScroll2->value() - VScroll2->singleStep()));
    // 150 twips into the caption: 10 pixels.
    if (posInLabel.y() > 10 && i < 15 && TargetFrame->y() + DescLabel[size_t(i)]->y() > 80)
        VScroll2->setValue(std::min(VScroll2->maximum(), VScroll2->value() + VScroll2->singleStep()));
}

void frmExerciseSelection::ShowAllBtn_Click()
{
    // The slide lets events through, so a second click can arrive in the middle of it. It would
    // start from half-moved positions, and is therefore dropped.
    if (m_showAllBusy)
        return;
    m_showAllBusy = true;
    // The panel's scroll bar is hidden only in the program view and so tells which view is on.
    // isHidden looks at the bar's own state, not at whether the window is on screen.
    ToggleShowAll(!VScroll2->isHidden());
    m_showAllBusy = false;
}

// Switches between the library view and the whole program. The argument is the view to leave:
// true, while the library shows, goes to the program. There the filters are hidden and OK, Cancel,
// Protocol and Clear are disabled until the way back.
void frmExerciseSelection::ToggleShowAll(bool state)
{
    state = !state; // true: back to the library view
    Frame1->setVisible(state);
    ChoicesLabel->setVisible(state);
    EnableButtons(state);
    int direction = 1;
    if (state) {
        ShowAllBtn->setText(QStringLiteral("&Show All"));
        AutoScrollArmed = false;
    } else {
        ShowAllBtn->setText(QStringLiteral("&Show Choices"));
        direction = -1;
        ChoiceOuterFrame->hide();
        VScroll1->hide();
        VScroll2->hide();
        TargetFrame->move(-1, -2);
    }
    const BusyGuard busy; // the slide lets events through
    // The starting positions are read once and each step is counted from them, so the steps do not
    // add up. Showing the program moves the panel's top from 176 to 36 and its height from 163 to
    // 303; the way back reverses both exactly, which the next switch depends on.
    const int labelTop = SelectedLabel->y();
    const int panelTop = SelExOuterFrame->y();
    const int panelHeight = SelExOuterFrame->height();
    for (int k = 0; k <= 140; k += 10) {
        SelectedLabel->move(SelectedLabel->x(), labelTop + direction * k);
        SelExOuterFrame->setGeometry(0, panelTop + direction * k, SelExOuterFrame->width(),
                                     panelHeight - direction * k);
        QCoreApplication::processEvents();
    }
    if (!state) {
        AutoScrollArmed = true;
    } else {
        // The library comes back only after the slide, when the panel has left its area.
        ChoiceOuterFrame->show();
        VScroll1->show();
        VScroll2->show();
    }
}

void frmExerciseSelection::EnableButtons(bool state)
{
    cmdOKCancel[0]->setEnabled(state);
    cmdOKCancel[1]->setEnabled(state);
    cmdProtocol->setEnabled(state);
    cmdClear->setEnabled(state);
}

// ------------------------------------------------------------------ events

bool frmExerciseSelection::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    auto *w = qobject_cast<QWidget *>(watched);
    if (w && w == SrcFrame) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint pos = me->position().toPoint();
            const int image = SrcFrame->imageAt(pos);
            if (type == QEvent::MouseButtonPress && image >= 0) {
                SrcIm_MouseDown(image, me->globalPosition().toPoint());
            } else if (type == QEvent::MouseButtonDblClick && image >= 0) {
                SrcIm_DblClick(image);
            } else if (type == QEvent::MouseMove) {
                // A picture and its caption give the same status text, though only the picture can
                // be pressed or dragged.
                const int tile = image >= 0 ? image : SrcFrame->captionAt(pos);
                if (tile >= 0 && size_t(tile) < gLibrary.size())
                    mainWindow().SetStatusBar(QStringLiteral("Exercise: ") + gLibrary[size_t(tile)].Desc);
                else
                    mainWindow().SetStatusBarReady();
            }
            return true;
        }
    } else if (w && w == TargetFrame) {
        if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            if (SelectedSlot > -1)
                DeleteSelectedEx(SelectedSlot);
            return true;
        }
        if (type == QEvent::FocusOut)
            TgtSelectedRect->hide();
        else if (type == QEvent::MouseMove) {
            mainWindow().SetStatusBarReady();
            return true;
        }
    } else if (w && w->parentWidget() == TargetFrame && w->property("index").isValid()) {
        const int i = w->property("index").toInt();
        const bool isImage = w == TargetIm[size_t(i)];
        if (isImage && type == QEvent::MouseButtonPress) {
            TargetIm_MouseDown(i, static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            return true;
        }
        if (isImage && type == QEvent::MouseButtonDblClick) {
            TargetIm_DblClick(i);
            return true;
        }
        if (type == QEvent::MouseMove) {
            if (w != NumLabel[size_t(i)] && i < gNumExercises)
                mainWindow().SetStatusBar(QStringLiteral("Exercise: ") + ExerciseSummaryText(i));
            else
                mainWindow().SetStatusBarReady(); // a slot number or an empty slot
            return true;                          // not passed on to the panel, which would reset the text
        }
    }
    return Form::eventFilter(watched, event);
}
