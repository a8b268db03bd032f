#pragma once

// The one seam through which the program asks the user anything: message boxes, input
// boxes, the printer dialog, file dialogs and folder choosers. The windows install the
// Qt implementation; tests install ScriptedDialogs.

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
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) = 0;
    // The printer dialog for the shared printer; false when cancelled or not available.
    virtual bool printerDialog() = 0;
    // Empty text when cancelled.
    virtual QString openFileName(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString chooseFolder(const QString &title, const QString &folder) = 0;
};

Dialogs &dialogs();
void setDialogs(Dialogs *dialogs); // nullptr restores the silent default

// The usual call: a box with the application title when no title is given.
MsgResult MsgBox(const QString &text, MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None,
                 const QString &title = QString(), int defaultButton = 0);

// Answers given in advance and a record of what was asked, for tests.
class ScriptedDialogs : public Dialogs
{
public:
    struct Asked
    {
        QString kind; // "message", "input", "printer", "file", "folder"
        MessageRequest request;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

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
    Dialogs *m_previous = nullptr;
};
