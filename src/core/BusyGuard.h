#pragma once

// Long work holds a BusyGuard: the wait cursor shows, and while any guard is held the
// toolbar and menu commands return at once. Closing the program (Exit, the close box,
// a session end) is not dropped: it is deferred and run when the last guard goes.
//
// A window that waits for the user (a message box, the tip of the day) holds a UserWait
// instead: commands wait for it too and a close is still taken up only once the caller
// has unwound, but a session end does not wait for the user (see UserWait::endSession).

#include <functional>

class BusyGuard
{
public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

    // True while work runs or a window waits for the user.
    static bool isBusy();
    // Runs the action now when nothing is busy, otherwise when the work ends and no
    // window waits any more. The same kind of action (by key) is queued only once.
    static void runWhenIdle(int key, std::function<void()> action);

private:
    bool m_cursor;
};

class UserWait
{
public:
    // closeWindow closes the waiting window as its close box would.
    explicit UserWait(std::function<void()> closeWindow);
    ~UserWait();
    UserWait(const UserWait &) = delete;
    UserWait &operator=(const UserWait &) = delete;

    // A session end: every waiting window closes as by its close box, and so does each
    // one that starts waiting until the deferred actions run.
    static void endSession();
    static bool sessionEnding();

private:
    int m_id;
    bool m_cursor;
};
