#include "WindowRegistry.h"

#include <QMdiSubWindow>

namespace {
QPointer<QWidget> g_main;
QPointer<QMdiArea> g_area;
} // namespace

QHash<std::type_index, QPointer<Form>> &WindowRegistry::forms()
{
    static QHash<std::type_index, QPointer<Form>> all;
    return all;
}

void WindowRegistry::setMainWindow(QWidget *main, QMdiArea *area)
{
    g_main = main;
    g_area = area;
}

QWidget *WindowRegistry::mainWindow()
{
    return g_main;
}

QMdiArea *WindowRegistry::mdiArea()
{
    return g_area;
}

QWidget *WindowRegistry::parentFor()
{
    return g_main;
}

void WindowRegistry::place(Form *form, std::type_index type)
{
    forms().insert(type, form);
    if (form->kind() == Form::Kind::MdiChild && g_area) {
        form->setParent(nullptr);
        QMdiSubWindow *sub = g_area->addSubWindow(form);
        form->attachSubWindow(sub);
        sub->hide();
    } else if (form->kind() == Form::Kind::TopLevel) {
        form->setAttribute(Qt::WA_DeleteOnClose, false);
    }
}

QList<Form *> WindowRegistry::loaded()
{
    QList<Form *> out;
    for (const auto &f : std::as_const(forms()))
        if (!f.isNull())
            out << f.data();
    return out;
}

void WindowRegistry::unloadAll()
{
    QList<Form *> children;
    QList<Form *> tops;
    for (Form *f : loaded())
        (f->kind() == Form::Kind::MdiChild ? children : tops) << f;
    for (const QList<Form *> &group : {children, tops}) {
        for (Form *f : group) {
            QPointer<Form> guard(f);
            f->unloadForm();
            if (guard) {
                // Shut-down cannot be cancelled: a window that refused goes all the same.
                QWidget *frame = guard->frame();
                if (frame != guard.data())
                    delete frame;
                else
                    delete guard.data();
            }
        }
    }
    forms().clear();
}

void WindowRegistry::forget(Form *form)
{
    for (auto it = forms().begin(); it != forms().end();) {
        if (it->data() == form)
            it = forms().erase(it);
        else
            ++it;
    }
}
