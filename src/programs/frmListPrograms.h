#pragma once

// The stored programs of the current patient (or of every patient without one): recalls
// one of them as the current program, or deletes one. Created at each opening and
// destroyed on closing.

#include "gui/Form.h"

#include <vector>

class QToolButton;
class RecordList;

class frmListPrograms : public Form
{
    Q_OBJECT
public:
    explicit frmListPrograms(QWidget *parent = nullptr);

    // True while something depends on the program in memory (the exercise-selection
    // window is shown, or a patient window is open): recalling or deleting waits.
    static bool programInMemoryInUse();

    RecordList *lstPatients = nullptr;
    std::vector<QToolButton *> cmdOKCancel;

protected:
    void activated() override;

private:
    void FillProgramList();
    void cmdOKCancel_Click(int index);
    void lstPatients_Click();
    void updateButtons();
    void recallProgram(qint32 key);
    void deleteProgram(qint32 key);
    void refill();

    bool m_rowChosen = false;
};
