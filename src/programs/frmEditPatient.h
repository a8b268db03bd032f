#pragma once

// The patient editor: last name, first name and the clinic's own ID of one patient row;
// the full name is derived from the two names. Created at each opening and destroyed on
// closing.

#include "gui/Form.h"

#include <vector>

#include "gui/BoundControls.h"

#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;

class frmEditPatient : public Form
{
    Q_OBJECT
public:
    explicit frmEditPatient(QWidget *parent = nullptr);

    // LastName & ", " & FirstName, blanks removed at both ends.
    static QString FullNameOf(const QString &lastName, const QString &firstName);
    // The key of the row being edited.
    qint32 patientKey() const { return m_patientKey; }

    QLabel *lblLastName = nullptr;
    QLineEdit *txtLastName = nullptr;
    QLabel *lblFirstName = nullptr;
    QLineEdit *txtFirstName = nullptr;
    QLabel *lblID = nullptr;
    QLineEdit *txtID = nullptr;
    std::vector<QToolButton *> cmdOKCancel;

protected:
    bool queryUnload() override;

private:
    void OpenPatientRecord();
    void cmdOKCancel_Click(int index);
    void storePatient();
    void cancelEdit();

    qint32 m_patientKey = 0;
    // The patient row, bound to the three boxes.
    std::unique_ptr<db::DataControl> Data1;
    std::unique_ptr<BoundControls> m_bound;
    bool m_buttonClosed = false;
};
