// Corvane: composes and prints home-exercise programs for a physical-therapy clinic.

#include "core/files/ProgramFolder.h"
#include "core/services/ArchiveWriter.h"
#include "core/services/CardSealer.h"
#include "core/services/Dialogs.h"
#include "core/services/ImageEditor.h"
#include "core/services/PrintService.h"
#include "core/services/Registry.h"
#include "core/services/Services.h"
#include "core/services/Shell.h"
#include "core/services/VideoPlayback.h"
#include "gui/Application.h"
#include "gui/QtDialogs.h"
#include "mainwindow/mdiCRN.h"
#include "platform/DesktopShell.h"
#include "platform/InstanceLock.h"
#include "platform/KeyFileSealer.h"
#include "platform/QtVideoPlayback.h"
#include "platform/RegistryFile.h"
#include "platform/WorkingCopyEditor.h"
#include "platform/ZipWriter.h"
#include "printing/PrintDispatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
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

// No exception leaves main: one that escapes everything else is said and ends with status 1.
int main(int argc, char **argv)
try {
    // A second copy ends at once, silently, before anything is shown or read.
    InstanceLock lock(ProgramFolder());
    const InstanceLock::Result locked = lock.acquire();
    if (locked == InstanceLock::Result::HeldByAnother)
        return 0;

    Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The services the core and the windows ask for, in one place, removed at the end.
    ServiceInstaller services;
    services.install<Dialogs>(std::make_unique<QtDialogs>());
    // Without any place for the lock the program cannot tell whether it runs twice.
    if (locked == InstanceLock::Result::Failed) {
        std::fprintf(stderr, "%s\n", qPrintable(lock.failure()));
        MsgBox(lock.failure(), MsgButtons::OK, MsgIcon::Critical);
        return 1;
    }
    // What a backup that was killed staged beside the databases.
    ZipWriter::removeStaleStaging(ProgramFolder());
    services.install<CardSealer>(std::make_unique<CardSeal::KeyFileSealer>());
    services.install<Shell>(std::make_unique<DesktopShell>());
    services.install<Registry>(std::make_unique<RegistryFile::Reader>());
    services.install<ArchiveWriterFactory>(std::make_unique<ArchiveWriterFactoryOf<ZipWriter>>());
    services.install<ImageEditor>(std::make_unique<WorkingCopyEditor>());
    services.install<PrintService>(std::make_unique<PrintDispatcher>());
    services.install<VideoPlayback>(std::make_unique<QtVideoPlayback>());

    mdiCRN main;
    // A session end closes the main window as the close box does.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &main);
        QObject::connect(notifier, &QSocketNotifier::activated, &main, [&main] {
            char c;
            [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &c, 1);
            main.endSession();
        });
        struct sigaction sa
        {
        };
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
    return app.exec();
} catch (const std::exception &e) {
    std::fprintf(stderr, "corvane: %s\n", e.what());
    return 1;
} catch (...) {
    std::fprintf(stderr, "corvane: unexpected error\n");
    return 1;
}
