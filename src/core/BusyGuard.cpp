#include "core/BusyGuard.h"

#include <QCursor>
#include <QGuiApplication>

#include <map>

namespace {
int g_depth = 0;
std::map<int, std::function<void()>> g_deferred;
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
    if (--g_depth > 0)
        return;
    while (!g_deferred.empty() && g_depth == 0) {
        auto action = std::move(g_deferred.begin()->second);
        g_deferred.erase(g_deferred.begin());
        if (action)
            action();
    }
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
