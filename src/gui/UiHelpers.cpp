/*
 * Centres a window and trims a text box. Each function reads the widget, leaves the rule to
 * CenteredPosition or LimitLines, and writes the result back to the widget.
 */
#include "gui/UiHelpers.h"

#include "core/modHelpers.h"
#include "gui/Form.h"
#include "gui/Twips.h"
#include "gui/WindowRegistry.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>

void CenterForm(QWidget *form)
{
    auto *f = qobject_cast<Form *>(form);
    // An MDI child has no subwindow to move until WindowRegistry::place wraps it, so a call from
    // its constructor only leaves a request with the form.
    if (f && f->kind() == Form::Kind::MdiChild && !f->subWindow()) {
        f->centerWhenPlaced();
        return;
    }
    QWidget *frame = f ? f->frame() : form;
    const bool child = f && f->kind() == Form::Kind::MdiChild && f->subWindow();
    QSize container;
    if (child) {
        QWidget *main = WindowRegistry::mainWindow();
        container = main ? main->size() : frame->parentWidget()->size();
    } else {
        QScreen *screen = frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
        container = screen ? screen->geometry().size() : QSize(800, 600);
    }
    const QSize size = frame->frameGeometry().size().isEmpty() ? frame->size() : frame->frameGeometry().size();
    const QPoint pos = CenteredPosition(child, QSize(Twips::twips(size.width()), Twips::twips(size.height())),
                                        QSize(Twips::twips(container.width()), Twips::twips(container.height())));
    frame->move(Twips::px(pos.x()), Twips::px(pos.y()));
}

void LimitTextLines(QPlainTextEdit *textbox)
{
    const auto cut = LimitLines(textbox->toPlainText());
    if (!cut)
        return;
    // Without the blocker, setPlainText would emit textChanged and re-enter a handler that calls
    // this. It also resets the cursor, hence the move to the end.
    const QSignalBlocker block(textbox);
    textbox->setPlainText(*cut);
    textbox->moveCursor(QTextCursor::End);
}
