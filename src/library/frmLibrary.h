#pragma once

// The exercise library window: every exercise of the library in a sorted list, where the
// clinic adds and edits exercises (through the exercise editor), deletes its own ones and
// cleans the line breaks out of the instruction texts. While it is open the main
// window's commands are locked; "Exit" reloads the library everywhere.

#include "gui/Form.h"

class RecordList;
class QToolButton;

class frmLibrary : public Form
{
    Q_OBJECT
public:
    explicit frmLibrary(QWidget *parent = nullptr);

    // Refills the list from the library database.
    void cmdFillListBox_Click();

    RecordList *ListView1 = nullptr;
    QToolButton *cmdExit = nullptr;
    QToolButton *cmdAdd = nullptr;
    QToolButton *cmdEdit = nullptr;
    QToolButton *cmdDelete = nullptr;
    QToolButton *cmdCleanText = nullptr;

protected:
    bool queryUnload() override;

private:
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdCleanText_Click();
    void cmdExit_Click();
    void showEditor();
    void updateButtons();

    bool m_databasesClosed = false; // "Exit" could not open them again
};
