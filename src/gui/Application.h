#pragma once

#include <QApplication>

// The application object: its event dispatch is the last guard for an error that
// escapes an event handler, and it sets the designed font.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // "MS Sans Serif" 8 pt, and the Wingdings-compatible font registered.
    static void applyDesignedFonts();
};
