#include "Dialogs.h"

#include "AppInfo.h"

namespace {

// Answers every question with its default and shows nothing (no window system yet).
class SilentDialogs : public Dialogs
{
public:
    MsgResult messageBox(const MessageRequest &) override { return MsgResult::OK; }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return std::nullopt; }
    bool printerDialog() override { return false; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
};

SilentDialogs g_silent;
// Never null: it starts at the silent object, and setDialogs() puts that back when given null. The
// pointer does not own its target, which must outlive its installation.
Dialogs *g_dialogs = &g_silent;

MsgResult defaultAnswer(const MessageRequest &r)
{
    static const QList<MsgResult> ok{MsgResult::OK};
    static const QList<MsgResult> okCancel{MsgResult::OK, MsgResult::Cancel};
    static const QList<MsgResult> yesNo{MsgResult::Yes, MsgResult::No};
    static const QList<MsgResult> yesNoCancel{MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
    static const QList<MsgResult> retryCancel{MsgResult::Retry, MsgResult::Cancel};
    const QList<MsgResult> *buttons = &ok;
    switch (r.buttons) {
    case MsgButtons::OK: buttons = &ok; break;
    case MsgButtons::OKCancel: buttons = &okCancel; break;
    case MsgButtons::YesNo: buttons = &yesNo; break;
    case MsgButtons::YesNoCancel: buttons = &yesNoCancel; break;
    case MsgButtons::RetryCancel: buttons = &retryCancel; break;
    }
    // defaultButton counts from 0 in the order listed above: for YesNoCancel, 1 gives No. An index
    // outside the list, such as 5, gives the first button, Yes.
    return buttons->value(r.defaultButton, buttons->first());
}

} // namespace

Dialogs &dialogs()
{
    return *g_dialogs;
}

void setDialogs(Dialogs *d)
{
    g_dialogs = d ? d : &g_silent;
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

// The previous object is remembered before this one takes its place, so scripted objects can be
// nested.
ScriptedDialogs::ScriptedDialogs() : m_previous(&dialogs())
{
    setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Puts the previous object back only if this one is still installed; a later replacement stays
    // untouched.
    if (&dialogs() == this)
        setDialogs(m_previous == this ? nullptr : m_previous);
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const auto &a : m_asked)
        if (a.kind == QLatin1String("message"))
            out << a.request.text;
    return out;
}

int ScriptedDialogs::count(const QString &kind) const
{
    int n = 0;
    for (const auto &a : m_asked)
        n += a.kind == kind ? 1 : 0;
    return n;
}

// Drops the unused answers as well as the record of questions.
void ScriptedDialogs::clear()
{
    m_asked.clear();
    m_messages.clear();
    m_inputs.clear();
    m_printer.clear();
    m_files.clear();
}

MsgResult ScriptedDialogs::messageBox(const MessageRequest &request)
{
    m_asked.append({QStringLiteral("message"), request});
    return m_messages.isEmpty() ? defaultAnswer(request) : m_messages.takeFirst();
}

std::optional<QString> ScriptedDialogs::inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    MessageRequest r;
    r.text = prompt;
    r.title = title;
    Q_UNUSED(defaultText);
    m_asked.append({QStringLiteral("input"), r});
    // An empty queue answers like a cancelled box; the default text is not used.
    return m_inputs.isEmpty() ? std::nullopt : m_inputs.takeFirst();
}

bool ScriptedDialogs::printerDialog()
{
    m_asked.append({QStringLiteral("printer"), {}});
    // With nothing queued the printer dialog counts as accepted.
    return m_printer.isEmpty() ? true : m_printer.takeFirst();
}

QString ScriptedDialogs::openFileName(const QString &title, const QString &, const QString &)
{
    MessageRequest r;
    r.title = title;
    m_asked.append({QStringLiteral("file"), r});
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

QString ScriptedDialogs::chooseFolder(const QString &title, const QString &)
{
    MessageRequest r;
    r.title = title;
    m_asked.append({QStringLiteral("folder"), r});
    // Takes from the same queue as openFileName(), so file and folder answers must be queued in
    // the order in which they will be asked for.
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}
