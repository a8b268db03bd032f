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
    // The program's exercise list becomes the protocol's; the slots redraw.
    void InitSelExsFromProtocol(qint32 ProtocolID);
    void FillcboProtocol();
    // The composition stored over the protocol that "Edit" loaded, or under a name asked
    // for (see core/model/ProtocolWork.h).
    bool SaveEditedProtocol();
    bool AddNewProtocol();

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
