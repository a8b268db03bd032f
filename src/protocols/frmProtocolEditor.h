#pragma once

// The protocol editor: lists the stored protocols and the exercises of the chosen one,
// deletes protocols, and starts composing a new protocol or editing one in the
// exercise-selection window, which stores it through the protocol work.

#include "core/model/States.h"
#include "gui/Form.h"

#include <vector>

class ProtocolPicker;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QToolButton;

class frmProtocolEditor : public Form
{
    Q_OBJECT
public:
    explicit frmProtocolEditor(QWidget *parent = nullptr);
    ~frmProtocolEditor() override;

    // ---- Public operations, in their order
    void FillcboProtocol();

    // ---- Controls
    QLabel *lblProtocolName = nullptr;
    QComboBox *cboProtocol = nullptr;
    QLabel *lblExercises = nullptr;
    QListWidget *lstProtocol = nullptr;
    std::vector<QToolButton *> cmdOKCancel; // OK, New, Edit, Delete
    QFrame *Line1 = nullptr;

    qint32 CurProtocolID() const;

protected:
    bool queryUnload() override;

private:
    void cmdOKCancel_Click(int index);
    void startComposing(SelectionMode mode);
    void DeleteProtocol(qint32 ProtocolID, bool Ask);
    void updateEnabled();
    // Still the loaded editor: one that was closed hears no more changes.
    bool isLoaded() const;
    void finishStates();

    ProtocolPicker *m_picker = nullptr;
    bool m_closing = false;
};
