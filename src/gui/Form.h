#pragma once

// The base of every window of the program. A form is either a child window of the main
// window (shown in a fixed-size MDI subwindow) or a top-level window owned by the main
// window. Its constructor is its load handler; unloading destroys it.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <QMdiSubWindow>

class Form : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { MdiChild, TopLevel };

    explicit Form(Kind kind, QWidget *parent = nullptr);
    ~Form() override;

    Kind kind() const { return m_kind; }
    QMdiSubWindow *subWindow() const { return m_subGuard ? m_subRaw : nullptr; }
    // The frame that the user sees: the subwindow of a child, the form itself otherwise.
    QWidget *frame() const;

    void setCaption(const QString &caption);
    QString caption() const;
    // The designed client area, in twips; the frame does not resize.
    void setClientSizeTwips(int width, int height);
    void setClientSize(const QSize &pixels);
    // Whether the frame offers a close box.
    void setCloseBox(bool on);
    // A child window that stays in front of the other child windows while it is open
    // (set before it is first shown).
    void setStaysInFront(bool on);

    void showForm();
    void hideForm();
    // Runs the close handler and destroys the form; false when the handler refused.
    bool unloadForm();
    bool isShown() const;

    // Left and top of the frame, in twips, in its container.
    void moveTwips(int left, int top);

    // Called by the registry when it places a new child window.
    void attachSubWindow(QMdiSubWindow *sub);
    // A child window centred before it has its frame is centred once it gets one.
    void centerWhenPlaced() { m_centerPending = true; }
    // The button that Esc presses. Enter presses the focused command button, else the
    // push button marked as the default (QPushButton::setDefault).
    void setEscapeButton(QAbstractButton *button) { m_escapeButton = button; }

signals:
    void unloaded();

protected:
    // "Becomes active": runs whenever the window is activated and when it is shown.
    virtual void activated() {}
    // The close handler; return false to keep the window open.
    virtual bool queryUnload() { return true; }
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class WindowRegistry;
    void runActivated();
    QAbstractButton *enterButton() const;

    Kind m_kind;
    // The subwindow, guarded without casting (it may be half destroyed when events come).
    QPointer<QObject> m_subGuard;
    QMdiSubWindow *m_subRaw = nullptr;
    bool m_closeBox = true;
    bool m_staysInFront = false;
    bool m_inActivated = false;
    bool m_unloading = false;
    bool m_centerPending = false;
    QPointer<QAbstractButton> m_escapeButton;
};
