#pragma once

// The parameters of one exercise: repetitions, hold, sets and the three instructions,
// with its pictures and its clip. Opened for a program slot (edited in place) or for a
// library tile (appended to the program); it keeps that target from the moment it opens
// and writes nowhere else.

#include "core/model/ProgramSlots.h"
#include "core/model/modGlobals.h"
#include "gui/Form.h"

#include <QPointer>

#include <vector>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

class frmExerciseParams : public Form
{
    Q_OBJECT
public:
    // Load: the working copy comes from gParamsSource and gParamsIndex.
    explicit frmExerciseParams(QWidget *parent = nullptr);
    ~frmExerciseParams() override;

    // Closes a dialog that is open (its edits dropped) and opens one for the target in
    // gParamsSource and gParamsIndex.
    static frmExerciseParams *Open();
    // Closes the open dialog, if any, writing nothing.
    static void CloseOpen();

    // ---- Public operations, in their order
    void InitListBoxes();
    void OpenMovieFile();
    qint16 nFuncOpenMedia(QWidget *hwnd, const QString &szFileName, qint16 &nWidth, qint16 &nHeight, qint32 lBegFrame,
                          qint32 lEndFrame);

    // ---- Controls
    QGroupBox *fraMovie = nullptr;
    QFrame *MovFrame = nullptr;
    QWidget *BtnFrame = nullptr;
    std::vector<QPushButton *> cmdControl; // 0 "Open" and 4 "Close" stay invisible
    QGroupBox *fraOptions = nullptr;
    std::vector<QLabel *> Label1;
    QComboBox *RepsList = nullptr;
    QComboBox *HoldList = nullptr;
    QComboBox *SetsList = nullptr;
    std::vector<QToolButton *> cmdOKCancel;
    QGroupBox *fraExercises = nullptr;
    std::vector<QLabel *> Image1;
    std::vector<QPlainTextEdit *> txtInstr;
    QStatusBar *StatusBar1 = nullptr;

    // ---- Window state
    ExerciseRecord CurExercise;
    QString MovieFile;
    qint16 hMedia = 0;

    // The target taken at load: a program slot, or a library entry to append.
    ParamsSource targetSource() const { return m_source; }
    // The slot that holds the exercise the dialog was opened for (-1 when it left the
    // program), or the library entry to append.
    int targetIndex() const;

    // The largest picture size that fits above the movie buttons, in pixels.
    static QSize movieRoom();

protected:
    bool queryUnload() override;

private:
    void buildLayout();
    void ShowExercise(const ExerciseRecord &exercise);
    void cmdControl_Click(int index);
    void cmdOKCancel_Click(int index);
    bool readNumbers();
    bool writeTarget();

    ParamsSource m_source = ParamsSource::ProgramSlot;
    int m_index = 0;
    ProgramSlots::EntryId m_entry = 0; // the program's exercise it was opened for
    ExerciseRecord m_loaded;           // what the target held when the dialog opened
};
