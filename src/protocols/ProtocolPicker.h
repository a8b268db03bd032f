#pragma once

// What the protocol editor and the protocol selection dialog share: the "Protocol Name:"
// list of protocols with its "Exercises:" list.

#include <QObject>
#include <QString>

class QComboBox;
class QLabel;
class QListWidget;
class QWidget;

class ProtocolPicker : public QObject
{
    Q_OBJECT
public:
    // Builds the two labels and two lists on the window, at their designed places.
    explicit ProtocolPicker(QWidget *window);

    QLabel *lblProtocolName = nullptr;
    QComboBox *cboProtocol = nullptr;
    QLabel *lblExercises = nullptr;
    QListWidget *lstProtocol = nullptr;

    // Key of the chosen protocol; 0 for "(None Selected)".
    qint32 CurProtocolID = 0;
    QString chosenName() const;

    // "(None Selected)" first, then the protocols by name; chooses the first entry.
    void FillcboProtocol();
    // Lists the descriptions of the protocol's exercises; a failure shows its box.
    void LoadLstProtocol(qint32 ProtocolID);

signals:
    void chosen(qint32 protocolId);

private:
    void cboProtocol_Click();
};
