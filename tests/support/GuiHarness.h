#pragma once

// The world of a window test: a private program folder with fresh databases, a main
// window stand-in that records what it is asked, scripted dialogs, and an MDI frame that
// the window registry places child windows in.

#include "core/services/Dialogs.h"
#include "gui/WindowRegistry.h"
#include "protocols/frmSelectProtocol.h"
#include "support/FakeMainWindow.h"
#include "support/FakeVideoPlayback.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>

struct GuiHarness
{
    explicit GuiHarness(const QSize &size = QSize(900, 700))
    {
        area = new QMdiArea(&window);
        window.setCentralWidget(area);
        window.resize(size);
        WindowRegistry::setMainWindow(&window, area);
        main.openProtocolSelection = [] { WindowRegistry::show<frmSelectProtocol>(); };
        window.show();
    }
    ~GuiHarness()
    {
        WindowRegistry::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowRegistry::setMainWindow(nullptr, nullptr);
    }

    TestEnvironment env;
    FakeMainWindow main;
    FakeVideoPlayback video; // no window test plays a real clip
    ScriptedDialogs dialogs;
    QMainWindow window;
    QMdiArea *area = nullptr;
};
