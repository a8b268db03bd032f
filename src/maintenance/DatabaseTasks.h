#pragma once

// The main window's database commands, and what the backup shares with them: keeping
// every window but one from taking input while the databases are closed. Opening them
// again afterwards is the core's ReopenDatabases (core/schema/modDatabases.h).

#include <QObject>
#include <QPointer>

class QWidget;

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
