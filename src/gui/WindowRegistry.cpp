/*
 * Keeps one table entry per form type as a weak pointer, so a form destroyed elsewhere reads as
 * null and is skipped. The get template creates a form and hands it to place, which files it and
 * wraps an MDI child in a hidden subwindow. That wrapping needs the area from setMainWindow, which
 * therefore has to be called first.
 */
#include "gui/WindowRegistry.h"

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

Form *WindowRegistry::findLoaded(const QString &objectName)
{
    for (const auto &f : std::as_const(forms()))
        if (!f.isNull() && f->objectName() == objectName)
            return f.data();
    return nullptr;
}

QList<Form *> WindowRegistry::loaded()
{
    QList<Form *> out;
    for (const auto &f : std::as_const(forms()))
        if (!f.isNull())
            out << f.data();
    return out;
}

void WindowRegistry::unloadAll(Form::Kind kind)
{
    // loaded() returns a separate list, so forget can erase table entries during this loop.
    for (Form *f : loaded()) {
        if (f->kind() != kind)
            continue;
        // The guard turns null if unloadForm destroyed the form. One still alive loses its table
        // entry first and is then destroyed through its frame.
        QPointer<Form> guard(f);
        f->unloadForm();
        if (guard) {
            QWidget *frame = guard->frame();
            forget(guard.data());
            delete frame;
        }
    }
}

void WindowRegistry::unloadAll()
{
    unloadAll(Form::Kind::MdiChild);
    unloadAll(Form::Kind::TopLevel);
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
