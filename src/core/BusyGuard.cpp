#include "core/BusyGuard.h"

#include "core/ErrorGuard.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include <map>

namespace {
int g_depth = 0;
std::map<int, std::function<void()>> g_deferred;
bool g_posted = false;

void runDeferred()
{
    g_posted = false;
    while (!g_deferred.empty() && g_depth == 0) {
        auto action = std::move(g_deferred.begin()->second);
        g_deferred.erase(g_deferred.begin());
        if (action)
            guarded(QStringLiteral("deferred command"), action);
    }
}

// The deferred actions run from the event loop, once the stack that held the guard has
// unwound: never from a destructor, and each inside the error guard.
void postDeferred()
{
    if (g_posted || g_deferred.empty() || !QCoreApplication::instance())
        return;
    g_posted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &runDeferred, Qt::QueuedConnection);
}
} // namespace

BusyGuard::BusyGuard(bool waitCursor)
    : m_cursor(waitCursor && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
{
    ++g_depth;
    if (m_cursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyGuard::~BusyGuard()
{
    if (m_cursor)
        QGuiApplication::restoreOverrideCursor();
    if (--g_depth == 0)
        postDeferred();
}

bool BusyGuard::isBusy()
{
    return g_depth > 0;
}

void BusyGuard::runWhenIdle(int key, std::function<void()> action)
{
    if (g_depth == 0) {
        action();
        return;
    }
    g_deferred.emplace(key, std::move(action));
}
