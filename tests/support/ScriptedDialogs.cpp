/*
 * Stands in for real dialogs: a call is recorded in m_asked, then answered with the oldest entry
 * of the queue for its kind, or with a fixed fallback when that queue is empty. File and folder
 * dialogs draw on one shared queue, so their answers must be queued in the order the dialogs will
 * open.
 */
#include "support/ScriptedDialogs.h"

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

void ScriptedDialogs::clear()
{
    // Unused answers go along with the record; one left behind would answer the next dialog of its
    // kind.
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

std::optional<QString> ScriptedDialogs::inputBox(const QString &prompt, const QString &title,
                                                 const QString &defaultText)
{
    MessageRequest r;
    r.text = prompt;
    r.title = title;
    Q_UNUSED(defaultText);
    m_asked.append({QStringLiteral("input"), r});
    // A queued nullopt cancels just as an empty queue does.
    return m_inputs.isEmpty() ? std::nullopt : m_inputs.takeFirst();
}

bool ScriptedDialogs::printerDialog()
{
    m_asked.append({QStringLiteral("printer"), {}});
    return m_printer.isEmpty() ? true : m_printer.takeFirst();
}

QString ScriptedDialogs::openFileName(const QString &title, const QString &folder, const QString &)
{
    MessageRequest r;
    r.title = title;
    r.text = folder; // where the dialog starts
    m_asked.append({QStringLiteral("file"), r});
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

QString ScriptedDialogs::chooseFolder(const QString &title, const QString &)
{
    MessageRequest r;
    r.title = title;
    // Unlike openFileName, the starting folder is not recorded.
    m_asked.append({QStringLiteral("folder"), r});
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}
