/*
 * Fills a combo box with the stored protocols and shows the exercises of the chosen one. A user's
 * choice and a refill both end in cboProtocol_Click, which updates CurProtocolID, then the
 * exercise list, and only then emits chosen, so receivers find both up to date.
 */
#include "protocols/ProtocolPicker.h"

#include "core/ErrorGuard.h"
#include "core/model/ProtocolStore.h"
#include "core/services/Dialogs.h"
#include "gui/Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

#include <algorithm>

// The controls and the picker itself are children of the window, which deletes them with itself.
ProtocolPicker::ProtocolPicker(QWidget *window) : QObject(window)
{
    lblProtocolName = new QLabel(QStringLiteral("Protocol Name:"), window);
    lblProtocolName->setObjectName(QStringLiteral("lblProtocolName"));
    lblProtocolName->setGeometry(Twips::rect(120, 0, 1095, 255));
    // Nothing stands to its right: room for the whole caption in the font at hand.
    lblProtocolName->resize(std::max(lblProtocolName->width(), lblProtocolName->sizeHint().width()),
                            lblProtocolName->height());
    cboProtocol = new QComboBox(window);
    cboProtocol->setObjectName(QStringLiteral("cboProtocol"));
    cboProtocol->setGeometry(Twips::rect(120, 240, 4575, 315));
    lblExercises = new QLabel(QStringLiteral("Exercises:"), window);
    lblExercises->setObjectName(QStringLiteral("lblExercises"));
    lblExercises->setGeometry(Twips::rect(120, 600, 1335, 255));
    lstProtocol = new QListWidget(window);
    lstProtocol->setObjectName(QStringLiteral("lstProtocol"));
    lstProtocol->setGeometry(Twips::rect(120, 840, 4575, 3570));
    // Filling the list chooses without a signal; a choice of the user runs the handler.
    connect(cboProtocol, &QComboBox::currentIndexChanged, this, [this] {
        if (!cboProtocol->signalsBlocked())
            cboProtocol_Click();
    });
}

// With no protocol chosen this returns the text "(None Selected)", so test CurProtocolID for 0
// instead.
QString ProtocolPicker::chosenName() const
{
    return cboProtocol->currentText();
}

void ProtocolPicker::FillcboProtocol()
{
    {
        // Adding the first item to an empty combo box changes the current index and would run the
        // handler in the middle of the fill. The handler is called once by hand after this block
        // ends.
        const QSignalBlocker block(cboProtocol);
        cboProtocol->clear();
        cboProtocol->addItem(QStringLiteral("(None Selected)"), 0);
        guarded(QStringLiteral("FillcboProtocol"), [this] {
            for (const ProtocolStore::Entry &e : ProtocolStore::listProtocols())
                cboProtocol->addItem(e.name, e.id);
        });
        cboProtocol->setCurrentIndex(0);
    }
    cboProtocol_Click();
}

// An entry with id 7 loads its exercises and emits chosen(7); the first entry has 0, which empties
// the list and is still announced.
void ProtocolPicker::cboProtocol_Click()
{
    CurProtocolID = cboProtocol->currentData().toInt();
    if (CurProtocolID == 0)
        lstProtocol->clear();
    else
        LoadLstProtocol(CurProtocolID);
    emit chosen(CurProtocolID);
}

void ProtocolPicker::LoadLstProtocol(qint32 ProtocolID)
{
    // Cleared before loading, so a failed load leaves an empty list and not the exercises of the
    // previous protocol.
    lstProtocol->clear();
    try {
        for (const ExerciseRecord &e : ProtocolStore::loadExercises(ProtocolID))
            lstProtocol->addItem(e.Desc);
    } catch (const std::exception &e) {
        MsgBox(ErrorBoxText(e), MsgButtons::OK, MsgIcon::None, QStringLiteral("Error in LoadLstProtocol"));
    }
}
