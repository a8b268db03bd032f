#pragma once

// The patient list: makes one patient the current patient, opens the patient editor for
// a new or an existing patient, or deletes a patient. Created at each opening and
// destroyed on closing.

#include "gui/Form.h"

#include <vector>

class QFrame;
class QToolButton;
class RecordList;

class frmSelectPatient : public Form
{
    Q_OBJECT
public:
    explicit frmSelectPatient(QWidget *parent = nullptr);

    RecordList *lstPatients = nullptr;
    std::vector<QToolButton *> cmdOKCancel;
    QFrame *Line1 = nullptr;

protected:
    bool queryUnload() override;

private:
    void FillPatientList();
    void cmdOKCancel_Click(int index);
    void lstPatients_Click();
    void enableRowButtons(bool on);
    // The button's work; false when it found nothing to act on and the list stays open.
    bool runButton(const QString &tag);
    void dropPatient();

    bool m_buttonClosed = false;
};
