#pragma once

#include "core/services/Dialogs.h"
#include "support/InstalledAs.h"

// Answers given in advance and a record of what was asked, for tests.
class ScriptedDialogs : public Dialogs
{
public:
    struct Asked
    {
        QString kind; // "message", "input", "printer", "file", "folder"
        MessageRequest request;
    };

    // Queue answers; an unanswered message takes its default button, an unanswered
    // input box or file dialog is cancelled, an unanswered printer dialog is confirmed.
    void answer(MsgResult r) { m_messages.append(r); }
    void answerInput(std::optional<QString> text) { m_inputs.append(std::move(text)); }
    void answerPrinter(bool ok) { m_printer.append(ok); }
    void answerFile(const QString &path) { m_files.append(path); }

    const QList<Asked> &asked() const { return m_asked; }
    QStringList messages() const;
    int count(const QString &kind) const;
    void clear();

    MsgResult messageBox(const MessageRequest &request) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override;
    bool printerDialog() override;
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override;
    QString chooseFolder(const QString &title, const QString &folder) override;

private:
    QList<MsgResult> m_messages;
    QList<std::optional<QString>> m_inputs;
    QList<bool> m_printer;
    QStringList m_files;
    QList<Asked> m_asked;
    InstalledAs<Dialogs> m_installed{*this};
};
