#pragma once

// One instance of each window: created (loaded) on first use without being shown,
// shown on request, and created again after it was unloaded.

#include "gui/Form.h"

#include <QHash>
#include <QMdiArea>
#include <QPointer>

#include <typeindex>

class WindowRegistry
{
public:
    static void setMainWindow(QWidget *main, QMdiArea *area);
    static QWidget *mainWindow();
    static QMdiArea *mdiArea();

    // The loaded instance, loading it (without showing) when needed.
    template<class T>
    static T *get()
    {
        if (T *existing = find<T>())
            return existing;
        T *form = new T(parentFor());
        place(form, std::type_index(typeid(T)));
        return form;
    }
    // The loaded instance or nullptr; never loads.
    template<class T>
    static T *find()
    {
        auto it = forms().find(std::type_index(typeid(T)));
        if (it == forms().end() || it->isNull())
            return nullptr;
        return static_cast<T *>(it->data());
    }
    template<class T>
    static T *show()
    {
        T *form = get<T>();
        form->showForm();
        return form;
    }
    template<class T>
    static bool isShown()
    {
        T *f = find<T>();
        return f && f->isShown();
    }

    // The loaded form of that object name or nullptr; never loads. For a window that
    // asks after another one it does not open.
    static Form *findLoaded(const QString &objectName);

    // Every loaded form (for shut-down).
    static QList<Form *> loaded();
    // Unloads the loaded forms of one kind; forms whose close handler refuses are
    // destroyed all the same (shut-down cannot be cancelled).
    static void unloadAll(Form::Kind kind);
    // Every loaded form, children of the main window first.
    static void unloadAll();
    // Drops a form that is being unloaded, so the next use loads a fresh one.
    static void forget(Form *form);

private:
    static QHash<std::type_index, QPointer<Form>> &forms();
    static QWidget *parentFor();
    static void place(Form *form, std::type_index type);
};
