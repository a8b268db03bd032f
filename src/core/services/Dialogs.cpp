/*
 * Routes the program's questions to the installed dialogs, or to silent ones that return at once.
 * MsgBox packs its arguments into a request and passes it to whichever dialogs are current at that
 * moment. defaultAnswer works apart from them: it derives an answer from the request alone.
 */
#include "core/services/Dialogs.h"

#include "core/AppInfo.h"
#include "core/services/Services.h"

namespace {

// Answers every question with its default and shows nothing (no window system yet).
class SilentDialogs : public Dialogs
{
public:
    MsgResult messageBox(const MessageRequest &) override { return MsgResult::OK; }
    // No value means cancelled, which a caller can tell from an empty text that was accepted.
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return std::nullopt; }
    bool printerDialog() override { return false; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
};

SilentDialogs g_silent;

} // namespace

Dialogs &dialogs()
{
    return ServiceSlots::currentOr<Dialogs>(g_silent);
}

MsgResult MsgBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title, int defaultButton)
{
    MessageRequest r;
    r.text = text;
    r.title = title.isEmpty() ? AppInfo::appTitle() : title;
    r.buttons = buttons;
    r.icon = icon;
    r.defaultButton = defaultButton;
    return dialogs().messageBox(r);
}

// Each list holds its buttons in the order that defaultButton counts them, so reordering one
// changes the answers. YesNoCancel with defaultButton 1 gives No.
MsgResult defaultAnswer(const MessageRequest &r)
{
    static const QList<MsgResult> ok{MsgResult::OK};
    static const QList<MsgResult> okCancel{MsgResult::OK, MsgResult::Cancel};
    static const QList<MsgResult> yesNo{MsgResult::Yes, MsgResult::No};
    static const QList<MsgResult> yesNoCancel{MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
    static const QList<MsgResult> retryCancel{MsgResult::Retry, MsgResult::Cancel};
    const QList<MsgResult> *buttons = &ok;
    switch (r.buttons) {
    case MsgButtons::OK:
        buttons = &ok;
        break;
    case MsgButtons::OKCancel:
        buttons = &okCancel;
        break;
    case MsgButtons::YesNo:
        buttons = &yesNo;
        break;
    case MsgButtons::YesNoCancel:
        buttons = &yesNoCancel;
        break;
    case MsgButtons::RetryCancel:
        buttons = &retryCancel;
        break;
    }
    // An index outside the list falls back to the first button: OKCancel with defaultButton 2
    // gives OK.
    return buttons->value(r.defaultButton, buttons->first());
}
