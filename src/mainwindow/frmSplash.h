#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QTimer;

// The product's identity at the very start: closes after three one-second ticks, or at
// once on a key or a click on its frame.
class frmSplash : public QDialog
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    // Shows the splash modally and returns when it has closed.
    static void showSplash(QWidget *parent);
    // Seconds per tick (tests shorten it).
    static void setTickInterval(int ms);

    QFrame *Frame1 = nullptr;
    QLabel *imgLogo = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *lblCompanyProduct = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblWarning = nullptr;
    QTimer *Timer1 = nullptr;
    int ticksLeft() const { return m_TicksLeft; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Centred on the screen, whatever its owner's place.
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Timer1_Timer();
    qint16 m_TicksLeft = 0;
};
