#pragma once

// The exercise-selection window: the library as a grid of picture tiles narrowed by
// three filter lists, the 20 numbered slots of the program with drag and drop between
// library and slots, the patient fields "Provider" and "Usage", and the commands OK,
// Cancel, Protocol and Clear. One instance for the whole run; it is shown and hidden.

#include "core/model/ProgramSlots.h"
#include "gui/Form.h"

#include <QDateTime>
#include <QHash>
#include <QPixmap>
#include <QPointer>

#include <memory>
#include <vector>

class DragController;
class ExerciseTileFrame;
class FilterPanel;
class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QScrollBar;
class QToolButton;

class frmExerciseSelection : public Form
{
    Q_OBJECT
public:
    using DragSource = ProgramSlots::Source;

    explicit frmExerciseSelection(QWidget *parent = nullptr);
    ~frmExerciseSelection() override;

    // The client area: the designed 627 x 342 made tall enough to show "Drag Mode".
    static QSize designedClientSize() { return {627, 460}; }

    // ---- Public members, in their order
    // The filter conditions as shown (Jet text form). Only ever displayed: the executed
    // filter is built from the lists' selections.
    QString JointCriteria;
    QString MotionCriteria;
    QString TypeCriteria;

    void ClearSelectedExercises();
    void InitExerciseSelection(bool RecallSelected);
    void InitListBoxes();
    void DropSelectedEx(qint16 TargetIdx, const DragSource &Source);
    void DeleteTarget(const DragSource &Source);
    void DeleteSelectedEx(qint16 idx);
    void CreateExChoiceControls();
    void SetSelExFromAnother(qint16 DstIdx, qint16 SrcIdx);
    // False (after the "Exercise list full" box) when DstIdx lies beyond the last slot.
    bool SetSelExFromTmp(qint16 DstIdx);
    // gTmpExercise appended after the last exercise, the count raised before the slot is
    // drawn and anything lets events in; false (after the "Exercise list full" box) when full.
    bool AppendFromTmp();
    void LoadSelectedExs();
    void LoadPictsInSight();

    // ---- Controls
    QLabel *ChoicesLabel = nullptr;
    QLabel *lblProvider = nullptr;
    QComboBox *cboProvider = nullptr;
    QLabel *lblUsage = nullptr;
    QComboBox *cboUsage = nullptr;
    QWidget *ChoiceOuterFrame = nullptr;
    ExerciseTileFrame *SrcFrame = nullptr;
    QFrame *SrcSelectedRect = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QLabel *SelectedLabel = nullptr;
    QWidget *SelExOuterFrame = nullptr;
    QWidget *TargetFrame = nullptr;
    std::vector<QLabel *> TargetIm;
    std::vector<QLabel *> DescLabel;
    std::vector<QLabel *> NumLabel;
    QFrame *TgtSelectedRect = nullptr;
    QScrollBar *VScroll2 = nullptr;
    QGroupBox *Frame1 = nullptr;
    std::vector<QLabel *> ViewLabel;
    std::vector<QListWidget *> ViewList;
    std::vector<QToolButton *> cmdOKCancel;
    QFrame *Line1 = nullptr;
    QToolButton *ShowAllBtn = nullptr;
    QToolButton *cmdProtocol = nullptr;
    QToolButton *cmdClear = nullptr;
    QGroupBox *Frame2 = nullptr;
    std::vector<QRadioButton *> DragModeOp;
    QLabel *dragPicture = nullptr; // the picture that follows the pointer while dragging

    // ---- Window-level state, readable for the other windows and tests
    qint16 SelectedSlot = -1;
    qint16 ChoiceRowPitch = 0;
    std::vector<bool> PictLoaded;
    bool AutoScrollArmed = false;
    bool isDragging() const;
    // How many times the library cache was rebuilt from the filter (since load).
    int filterReloads() const;

protected:
    void activated() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void buildLayout();
    void buildTileGrid();
    void buildProgramPanel();
    void buildFilterLists();
    void buildCommands();
    void connectDrags();

    // Commands
    void cmdOKCancel_Click(int index);
    void cmdProtocol_Click();
    void cmdClear_Click();
    void comboChosen(QComboBox *combo);
    void showComboText(QComboBox *combo, const QString &text);
    void showPatientFields(bool on);

    // Tile grid
    void UpdateExChoiceGrid();
    void VScroll1_Change();
    void placeSrcFrame();
    void SrcIm_MouseDown(int i, const QPoint &globalPos);
    void SrcIm_DblClick(int i);
    void SrcFrame_DragDrop(const DragSource &source, const QPoint &pos);

    // Program panel
    void ShowSelEx(int i, QStringList *errors);
    void ClearSelExSlot(int i);
    void applyChange(const ProgramSlots::Change &change, bool destinationFilled = false);
    void redrawSlots(int first, int last, bool filled, QStringList &errors);
    void showSlotError(const QStringList &errors);
    void showFullMessage();
    void TargetIm_MouseDown(int i, const QPoint &globalPos);
    void TargetIm_DblClick(int i);
    void TargetIm_DragDrop(int i, const DragSource &source);
    void DescLabel_DragOver(int i, const QPoint &posInLabel);
    void ShowAllBtn_Click();
    void ToggleShowAll(bool state);
    void EnableButtons(bool state);
    // Opens the parameters dialog for gParamsSource and gParamsIndex.
    void showParamsDialog();

    // Filter lists
    void Frame1_DragOver();
    void showCriteria(const QString &joint, const QString &motion, const QString &type);

    // The icon at tile size, from the cache when its file was read before.
    QPixmap iconPicture(const QString &iconName, QString *error);

    struct CachedIcon
    {
        QDateTime written;
        QPixmap picture; // null for a file that cannot be read
    };
    QHash<QString, CachedIcon> m_icons;

    FilterPanel *m_filters = nullptr;
    std::unique_ptr<DragController> m_drags;
    bool m_showAllBusy = false;
    bool m_commandBusy = false;
};
