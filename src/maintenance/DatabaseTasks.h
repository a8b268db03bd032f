#pragma once

// The main window's database commands and what they share: opening the databases again
// after maintenance, and keeping every window but one from taking input while the
// databases are closed.

#include <QObject>
#include <QPointer>

class QWidget;

// Opens the databases again and clears the current patient (caption and toolbar agree).
// When a file cannot be opened: a message naming it, no current patient, and every
// command of the main window disabled but "E&xit". False then.
bool ReopenDatabases();

// The "Database" menu's "&Compress" and "&Rebuild".
void CompressMainDatabase();
void RepairMainDatabase();

// While it lives, only the given window (and the message boxes it asks) take mouse and
// keyboard input; everything else, the main window's menus and other windows included,
// ignores it.
class InputGate : public QObject
{
public:
    explicit InputGate(QWidget *allowed);
    ~InputGate() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_allowed;
};
