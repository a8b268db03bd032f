/*
 * Runs a window's life the same way whether it sits in an MDI subwindow or stands alone: calls go
 * to the subwindow when one is attached and to the widget itself otherwise. Showing a form and
 * activating its subwindow both reach the activated() hook through runActivated. Closing ends in
 * closeEvent, which asks queryUnload, takes the form out of the registry and emits unloaded.
 * Wishes for the close box, staying in front and centring can come before the subwindow exists;
 * members keep them until attachSubWindow applies them.
 */
#include "gui/Form.h"

#include "core/ErrorGuard.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"
#include "gui/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A child window's title bar shows no picture of its own.
const QIcon &noIcon()
{
    // A null icon would make the window fall back to an inherited one, so this icon holds real but
    // transparent pixels.
    static const QIcon icon = [] {
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        return QIcon(blank);
    }();
    return icon;
}

bool isCommandButton(const QWidget *w)
{
    // Tool buttons pass as well, since they derive from QAbstractButton; only check boxes and
    // option buttons are ruled out.
    return qobject_cast<const QAbstractButton *>(w) && !qobject_cast<const QCheckBox *>(w)
           && !qobject_cast<const QRadioButton *>(w);
}

} // namespace

Form::Form(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    if (kind == Kind::TopLevel)
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                       | Qt::MSWindowsFixedSizeDialogHint);
}

Form::~Form() = default;

QWidget *Form::frame() const
{
    return subWindow() ? static_cast<QWidget *>(subWindow()) : const_cast<Form *>(this);
}

void Form::attachSubWindow(QMdiSubWindow *sub)
{
    m_subGuard = sub;
    m_subRaw = sub;
    sub->installEventFilter(this);
    sub->setWindowTitle(windowTitle());
    // Closing deletes the frame and, with it, the form inside; closeEvent therefore calls
    // deleteLater only for a form without a subwindow.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(noIcon());
    setCloseBox(m_closeBox);
    // A designed client area keeps its frame fixed: no corner to drag it by.
    if (minimumSize() == maximumSize()) {
        sub->adjustSize();
        sub->setFixedSize(sub->sizeHint());
    }
    if (m_centerPending) {
        m_centerPending = false;
        sub->adjustSize();
        CenterForm(this);
    }
}

void Form::setCaption(const QString &caption)
{
    setWindowTitle(caption);
    if (subWindow())
        subWindow()->setWindowTitle(caption);
}

QString Form::caption() const
{
    return windowTitle();
}

void Form::setClientSize(const QSize &pixels)
{
    setFixedSize(pixels);
    if (subWindow()) {
        subWindow()->adjustSize();
        subWindow()->setFixedSize(subWindow()->sizeHint());
    }
}

void Form::setClientSizeTwips(int width, int height)
{
    setClientSize(Twips::size(width, height));
}

void Form::setCloseBox(bool on)
{
    m_closeBox = on;
    if (subWindow()) {
        // A subwindow draws its close box with the system menu, so both go together.
        Qt::WindowFlags flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        if (on)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (m_staysInFront)
            flags |= Qt::WindowStaysOnTopHint;
        subWindow()->setWindowFlags(flags);
    } else if (m_kind == Kind::TopLevel) {
        setWindowFlag(Qt::WindowCloseButtonHint, on);
    }
}

void Form::setStaysInFront(bool on)
{
    m_staysInFront = on;
    // The flags are built in one place from both members, so passing the unchanged close-box state
    // is enough to apply the new one.
    setCloseBox(m_closeBox);
}

void Form::moveTwips(int left, int top)
{
    frame()->move(Twips::px(left), Twips::px(top));
}

void Form::showForm()
{
    if (subWindow()) {
        subWindow()->show();
        if (QMdiArea *area = subWindow()->mdiArea())
            area->setActiveSubWindow(subWindow());
    } else {
        show();
        raise();
        activateWindow();
    }
    // Activation is not reliable offscreen; showing always counts as becoming active.
    runActivated();
}

void Form::hideForm()
{
    if (subWindow())
        subWindow()->hide();
    else
        hide();
}

bool Form::isShown() const
{
    return !frame()->isHidden();
}

bool Form::unloadForm()
{
    if (m_unloading)
        return true;
    return subWindow() ? subWindow()->close() : close();
}

void Form::runActivated()
{
    // A handler that shows its own form lands here again; the flag drops that nested run, which
    // could otherwise recurse without end.
    if (m_inActivated)
        return;
    m_inActivated = true;
    activated();
    m_inActivated = false;
}

void Form::closeEvent(QCloseEvent *event)
{
    // The close was already agreed to: a further close event passes without asking again, and
    // unloaded is not emitted twice.
    if (m_unloading) {
        event->accept();
        return;
    }
    bool close = true;
    try {
        close = queryUnload();
    } catch (const std::exception &e) {
        // A close handler that fails still lets its window go; the error is shown once.
        ReportError(objectName() + QStringLiteral("_QueryUnload"), e);
    }
    if (!close) {
        event->ignore();
        return;
    }
    // Set before the registry and the listeners hear of the close, so that a slot calling
    // unloadForm gets true at once instead of starting a second close.
    m_unloading = true;
    event->accept();
    WindowRegistry::forget(this);
    emit unloaded();
    if (!subWindow())
        deleteLater();
}

void Form::keyPressEvent(QKeyEvent *event)
{
    if (m_escapeButton && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_escapeButton->click();
        return;
    }
    // Return on the main keys carries no modifier, Enter on the keypad carries KeypadModifier.
    // Shift+Return matches neither and goes on to QWidget.
    const bool enter = (event->key() == Qt::Key_Return && event->modifiers() == Qt::NoModifier)
                       || (event->key() == Qt::Key_Enter && event->modifiers() == Qt::KeypadModifier);
    if (enter) {
        if (QAbstractButton *button = enterButton()) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

QAbstractButton *Form::enterButton() const
{
    // Enter presses the command button that has the focus; from anywhere else in the
    // window, the designed default button. Check boxes and option buttons take no Enter.
    QWidget *focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus) && isCommandButton(focus) && focus->isEnabled())
        return static_cast<QAbstractButton *>(focus);
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->isDefault() && b->isEnabled() && b->isVisible())
            return b;
    return nullptr;
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    // The pointers are only compared, never followed, and isShown keeps an activation that arrives
    // for a hidden frame from running the hook.
    if (m_subGuard && watched == m_subRaw && event->type() == QEvent::WindowActivate && isShown())
        runActivated();
    return QWidget::eventFilter(watched, event);
}
