#pragma once

#include "core/services/Dialogs.h"

class QPrinter;

// The dialogs seam in the program: Qt's dialogs, plain text only.
class QtDialogs : public Dialogs
{
public:
    MsgResult messageBox(const MessageRequest &request) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override;
    bool printerDialog() override;
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override;
    QString chooseFolder(const QString &title, const QString &folder) override;
};

// How wide a top-level window must be for the window manager to show this title whole.
int titleBarWidth(const QString &title);

// The one printer that every print job and the printer dialog share.
QPrinter &sharedPrinter();
