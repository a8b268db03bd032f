#pragma once

#include "gui/Form.h"

#include <array>

class QLabel;
class QPushButton;

// The about box: title, version, description, the maker's contact block, and a button
// that starts the system-information tool found through the registry.
class frmAbout : public Form
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    void StartSysInfo();
    bool GetKeyValue(const QString &root, const QString &keyName, const QString &valueName, QString &value);

    QLabel *Image1 = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblDisclaimer = nullptr;
    std::array<QLabel *, 3> lblVIRU{};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
