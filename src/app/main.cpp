// Corvane: composes and prints home-exercise programs for a physical-therapy clinic.

#include "gui/Application.h"
#include "platform/InstanceLock.h"
#include "platform/QtVideoPlayback.h"
#include "core/ProgramFolder.h"
#include "gui/QtDialogs.h"
#include "mainwindow/mdiCRN.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}
} // namespace

int main(int argc, char **argv)
{
    // A second copy ends at once, silently, before anything is shown or read.
    InstanceLock lock(ProgramFolder());
    if (!lock.acquire())
        return 0;

    Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QtDialogs qtDialogs;
    setDialogs(&qtDialogs);
    QtVideoPlayback video;
    setVideoPlayback(&video);

    mdiCRN main;
    // A session end closes the main window as the close box does.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &main);
        QObject::connect(notifier, &QSocketNotifier::activated, &main, [&main] {
            char c;
            [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &c, 1);
            main.close();
        });
        struct sigaction sa{};
        sa.sa_handler = onTerminate;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
    }
    if (main.startUp() == mdiCRN::StartResult::Failed)
        return 1;
    // A close that arrived during the start-up has already shut the program down.
    if (main.isClosed())
        return 0;
    const int rc = app.exec();
    setVideoPlayback(nullptr);
    setDialogs(nullptr);
    return rc;
}
