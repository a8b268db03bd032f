#pragma once

// Applies a stored protocol to the patient's program being composed: its exercises
// replace the program's in one step. Opened by the selection window's "Protocol" button;
// either way out shows the selection window again.

#include "gui/Form.h"

#include <vector>

class ProtocolPicker;
class QComboBox;
class QLabel;
class QListWidget;
class QToolButton;

class frmSelectProtocol : public Form
{
    Q_OBJECT
public:
    explicit frmSelectProtocol(QWidget *parent = nullptr);
    ~frmSelectProtocol() override;

    // The program's exercise list becomes the protocol's; the slots redraw.
    void InitSelExsFromProtocol(qint32 ProtocolID);
    void FillcboProtocol();

    QLabel *lblProtocolName = nullptr;
    QComboBox *cboProtocol = nullptr;
    QLabel *lblExercises = nullptr;
    QListWidget *lstProtocol = nullptr;
    std::vector<QToolButton *> cmdOKCancel;

    qint32 CurProtocolID() const;

protected:
    bool queryUnload() override;

private:
    void cmdOKCancel_Click(int index);
    void showSelection();

    ProtocolPicker *m_picker = nullptr;
    bool m_answered = false;
};
