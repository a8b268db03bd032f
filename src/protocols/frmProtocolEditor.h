#pragma once

// The protocol editor: lists the stored protocols and the exercises of the chosen one,
// deletes protocols, and starts composing a new protocol or editing one in the
// exercise-selection window, which calls back to store it.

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
    // The composed list stored over the protocol that "Edit" loaded; false (reported)
    // when nothing was stored and the composition goes on.
    bool SaveEditedProtocol();
    // The composed list stored under a name asked for; false when the name prompt was
    // cancelled or left empty, or the store failed (reported).
    bool AddNewProtocol();

    // Ends a composition: the patient's program comes back and the editor is usable
    // again. Nothing happens when no protocol is being composed.
    static void EndComposition();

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
    bool SaveProtocol(const QString &Name);
    void updateEnabled();
    void finishStates();

    ProtocolPicker *m_picker = nullptr;
    bool m_closing = false;
};
