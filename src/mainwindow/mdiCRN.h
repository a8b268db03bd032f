#pragma once

// The main window: the multiple-document frame with its menus, toolbar and status bar.
// Its start-up runs the whole start of the program; closing it ends the program.

#include "core/services/MainWindowServices.h"
#include "core/services/Services.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QWindow>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

class mdiCRN : public QMainWindow, public MainWindowServices
{
    Q_OBJECT
public:
    // How a start-up ended.
    enum class StartResult { Running, Failed };

    explicit mdiCRN(QWidget *parent = nullptr);
    ~mdiCRN() override;

    // The load handler: the start-up in its order. Failed means the program must end
    // with status 1 (a message naming the file was shown).
    StartResult startUp();

    // Public operations, in their order.
    void UpdateCaption() override;
    QString AppPathAndFName(const QString &FName) const;
    bool MaybeShowPrintDlg() override;
    void SetStatusBar(const QString &StatusStr) override;
    void SetStatusBarReady() override;
    void UpdateToolbar(ToolbarState ProgramStatus) override;
    void UpdateMenu(MenuState MenuStatus) override;

    // The designed client size, and growing to hold a designed child window whole.
    static QSize designedClientSize();
    void growToHold(const QSize &childFrame);

    QMdiArea *mdiArea() const { return m_mdiArea; }
    QToolBar *Toolbar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *statusPanel(int index) const; // 1 "status", 2 "dirty"
    QAction *toolbarButton(const QString &key) const { return m_buttons.value(key); }
    QAction *menuItem(const QString &name) const { return m_menuItems.value(name); }
    bool shuttingDown() const override { return m_shuttingDown; }
    void showProtocolSelection() override;
    // True once the shut-down has run (or the start-up failed).
    bool isClosed() const { return m_closed; }

    // Start-up probes.
    bool MediaAvailable() const;
    void CheckPreviousDatabase();

    // A session end (SIGTERM): closes as the close box does, without waiting for a window
    // that waits for the user.
    void endSession();

    // The toolbar's button-click dispatch on the key.
    void toolbarClick(const QString &key);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shows the window at the top-left corner of the screen, also under a window manager.
    void showAtDesignedCorner();
    void createMenus();
    void createToolbar();
    void createStatusBar();
    // Commands wait while long work runs; "E&xit" goes straight to the close, which defers itself.
    enum class Dispatch { Command, Direct };
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption, void (mdiCRN::*handler)(),
                     Dispatch dispatch = Dispatch::Command);
    QMenu *addSubmenu(QMenu *parent, const QString &name, const QString &caption);
    // Runs a command unless long work is under way; errors end in one box.
    void command(const QString &name, const std::function<void()> &handler);
    void shutDown();

    // Commands.
    void printExercises(DocumentKind kind, const QString &statusText);
    void printKind(DocumentKind kind);
    void preview(DocumentKind kind);
    void mnuPrintEx4_Click();
    void mnuPrintEx2_Click();
    void mnuPrintPatientRecord_Click();
    void mnuPrintVideo_Click();
    void mnuPrintCover_Click();
    void mnuPreviewEx4_Click();
    void mnuPreviewEx2_Click();
    void mnuPreviewPatientRecord_Click();
    void mnuPreviewVideo_Click();
    void mnuPreviewCover_Click();
    void mnuClinic_Click();
    void mnuSetMedia_Click();
    void mnuCopyPictures_Click();
    void mnuPreferences_Click();
    void mnuExit_Click();
    void mnuBackup_Click();
    void mnuCompress_Click();
    void mnuRebuild_Click();
    void mnuEditPicklist_Click();
    void mnuProtocolEditor_Click();
    void mnuLibrary_Click();
    void mnuContents_Click();
    void mnuPrintManual_Click();
    void mnuAbout_Click();

    QMdiArea *m_mdiArea = nullptr;
    QLabel *m_panelStatus = nullptr;
    QLabel *m_panelDirty = nullptr;
    QHash<QString, QAction *> m_buttons;
    QStringList m_buttonOrder;
    QHash<QString, QAction *> m_menuItems;
    QString m_LastStatus;
    bool m_shuttingDown = false;
    bool m_closed = false;
    bool m_inCommand = false;
    QPointer<QWindow> m_placedWindow; // shown, waiting to be on the screen
    ServiceInstaller m_installed;     // this window as the main window, while it lives
};
