#include "core/BusyGuard.h"

#include "core/ErrorGuard.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include <map>
#include <vector>

namespace {
int g_depth = 0;
std::map<int, std::function<void()>> g_deferred;
bool g_posted = false;
// The windows waiting for the user, by the order they began waiting.
std::map<int, std::function<void()>> g_waits;
int g_nextWait = 0;
bool g_sessionEnding = false;

bool idle()
{
    return g_depth == 0 && g_waits.empty();
}

bool hasGuiCursor()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

void runDeferred()
{
    g_posted = false;
    if (!idle())
        return;
    // From here the close runs as the close box's would, asking what it asks.
    g_sessionEnding = false;
    while (!g_deferred.empty() && idle()) {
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

// The innermost window first; a window may stop waiting while another one closes.
void closeWaiting()
{
    std::vector<int> ids;
    for (const auto &w : g_waits)
        ids.insert(ids.begin(), w.first);
    for (int id : ids) {
        const auto it = g_waits.find(id);
        if (it == g_waits.end())
            continue;
        const std::function<void()> close = it->second;
        if (close)
            guarded(QStringLiteral("session end"), close);
    }
}
} // namespace

BusyGuard::BusyGuard() : m_cursor(hasGuiCursor())
{
    ++g_depth;
    if (m_cursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyGuard::~BusyGuard()
{
    if (m_cursor)
        QGuiApplication::restoreOverrideCursor();
    if (--g_depth == 0 && idle())
        postDeferred();
}

bool BusyGuard::isBusy()
{
    return !idle();
}

void BusyGuard::runWhenIdle(int key, std::function<void()> action)
{
    if (idle()) {
        action();
        return;
    }
    g_deferred.emplace(key, std::move(action));
}

UserWait::UserWait(std::function<void()> closeWindow) : m_id(++g_nextWait), m_cursor(g_depth > 0 && hasGuiCursor())
{
    g_waits.emplace(m_id, std::move(closeWindow));
    // The work around the window is not what the user looks at now.
    if (m_cursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    // A window that comes up while the session ends goes again as soon as it is shown.
    if (g_sessionEnding && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &closeWaiting, Qt::QueuedConnection);
}

UserWait::~UserWait()
{
    if (m_cursor)
        QGuiApplication::restoreOverrideCursor();
    g_waits.erase(m_id);
    if (idle())
        postDeferred();
}

void UserWait::endSession()
{
    g_sessionEnding = true;
    closeWaiting();
}

bool UserWait::sessionEnding()
{
    return g_sessionEnding;
}
