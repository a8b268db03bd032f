#pragma once

#include "gui/Form.h"

#include <vector>

class QCheckBox;
class QPushButton;
class QToolButton;

// The three printing and start-up options, and the cover-sheet text for editing.
class frmPreferences : public Form
{
    Q_OBJECT
public:
    explicit frmPreferences(QWidget *parent = nullptr);

    void InitPreferences();
    void SavePreferences();

    QCheckBox *chkPrintCover = nullptr;
    QPushButton *cmdEditCoverSheet = nullptr;
    QCheckBox *chkCallCRN = nullptr;
    QCheckBox *chkShowTips = nullptr;
    std::vector<QToolButton *> cmdOKCancel;

private:
    void cmdOKCancel_Click(int index);
};
