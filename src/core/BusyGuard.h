#pragma once

// Long work holds a BusyGuard: the wait cursor shows, and while any guard is held the
// toolbar and menu commands return at once. Closing the program (Exit, the close box,
// a session end) is not dropped: it is deferred and run when the last guard goes.

#include <functional>

class BusyGuard
{
public:
    // A modal dialog holds one without the wait cursor: the program waits for the user.
    explicit BusyGuard(bool waitCursor = true);
    ~BusyGuard();
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

    static bool isBusy();
    // Runs the action now when nothing is busy, otherwise when the work ends. The same
    // kind of action (by key) is queued only once.
    static void runWhenIdle(int key, std::function<void()> action);

private:
    bool m_cursor;
};
