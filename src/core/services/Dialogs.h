#pragma once

// The one seam through which the program asks the user anything: message boxes, input
// boxes, the printer dialog, file dialogs and folder choosers. src/app/main.cpp installs
// the Qt implementation, tests install scripted answers (see core/services/Services.h).

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgResult { OK, Cancel, Yes, No, Retry };

struct MessageRequest
{
    QString text;
    QString title;
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    int defaultButton = 0; // 0 = first button, 1 = second, ...
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual MsgResult messageBox(const MessageRequest &request) = 0;
    // Empty optional when cancelled.
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                            const QString &defaultText) = 0;
    // The printer dialog for the shared printer; false when cancelled or not available.
    virtual bool printerDialog() = 0;
    // Empty text when cancelled.
    virtual QString openFileName(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString chooseFolder(const QString &title, const QString &folder) = 0;
};

// The installed dialogs; while none is installed, silent ones that show nothing: every box
// answers OK, every input box, file dialog, folder chooser and printer dialog is cancelled.
Dialogs &dialogs();

// The usual call: a box with the application title when no title is given.
MsgResult MsgBox(const QString &text, MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None,
                 const QString &title = QString(), int defaultButton = 0);

// The answer a box gives when its default button is pressed.
MsgResult defaultAnswer(const MessageRequest &request);
