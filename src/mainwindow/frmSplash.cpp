/*
 * Shows a modal, frameless window that closes itself. showSplash runs it with exec() and returns
 * when it closes: on the last tick, on a key that carries text, or on a click on the frame. The
 * timer starts in the constructor, but its ticks are delivered only once an event loop runs. The
 * tick length is shared by all splashes and read at construction, so a change must come earlier.
 */
#include "mainwindow/frmSplash.h"

#include "core/AppInfo.h"
#include "gui/Twips.h"
#include "mainwindow/ProductPicture.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {
int g_tickMs = 1000;
}

// The value is in milliseconds, as QTimer takes it, and affects splashes built afterwards: 20
// gives 3 x 20 = 60 ms in all.
void frmSplash::setTickInterval(int ms)
{
    g_tickMs = ms;
}

frmSplash::frmSplash(QWidget *parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setModal(true);
    setFixedSize(Twips::size(7245, 3525));
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setGeometry(Twips::rect(105, 75, 7050, 3300));
    Frame1->installEventFilter(this);

    imgLogo = new QLabel(Frame1);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(ProductPicture(Twips::px(1800)));
    imgLogo->setGeometry(Twips::rect(240, 480, 1800, 1800));
    auto label = [this](const char *name, const QRect &r, int pointSize, bool bold) {
        auto *l = new QLabel(Frame1);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
        QFont f = l->font();
        f.setPointSize(pointSize);
        f.setBold(bold);
        l->setFont(f);
        // Lets clicks on a text fall through to Frame1, where eventFilter waits for them.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    lblCompanyProduct = label("lblCompanyProduct", Twips::rect(2400, 420, 4400, 360), 10, true);
    lblProductName = label("lblProductName", Twips::rect(2400, 840, 4400, 720), 24, true);
    lblVersion = label("lblVersion", Twips::rect(2400, 1680, 4400, 300), 10, false);
    lblWarning = label("lblWarning", Twips::rect(240, 2460, 6600, 720), 7, false);

    // Load.
    lblVersion->setText(AppInfo::versionText());
    lblProductName->setText(AppInfo::appTitle());
    lblCompanyProduct->setText(AppInfo::makerName());
    lblWarning->setText(AppInfo::makerNotice());
    m_TicksLeft = 3;
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(g_tickMs);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer1->start();
}

void frmSplash::showSplash(QWidget *parent)
{
    frmSplash splash(parent);
    splash.exec();
}

void frmSplash::Timer1_Timer()
{
    // Counts 3, 2, 1, 0 and closes at 0, on the third tick.
    if (--m_TicksLeft == 0) {
        Timer1->stop();
        accept();
    }
}

void frmSplash::showEvent(QShowEvent *event)
{
    QWidget *owner = parentWidget();
    const QScreen *screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    // Moved before the base handler runs, since QDialog picks a place itself for a dialog that was
    // not moved explicitly.
    if (screen)
        move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    // Keys that produce no text, such as Shift alone, go on to QDialog and do not close the splash
    // here.
    if (!event->text().isEmpty()) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Frame1 && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
