/*
 * Makes the backup in one synchronous run started by the Backup button: the databases are closed,
 * the writer packs the three files, and the databases are opened again before the result is shown.
 * While zip() runs, the writer calls back into this window, its observer, to fill the list, the
 * status text and the progress bar and to ask for disks or decisions. Clicks on Abort arrive
 * through the event processing in globalProgress, so that handler runs inside zip() and can only
 * ask the writer to stop.
 */
#include "maintenance/frmBackup.h"

#include "core/BusyGuard.h"
#include "core/files/ProgramFolder.h"
#include "core/modSettings.h"
#include "core/model/modProgram.h"
#include "core/schema/DatabaseMaintenance.h"
#include "core/schema/Schema.h"
#include "core/schema/modDatabases.h"
#include "core/services/Dialogs.h"
#include "core/services/MainWindowServices.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"
#include "maintenance/DatabaseTasks.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
const QString kArchiveName = QStringLiteral("Corvane Backup.ZIP");

// The status text of a file the writer starts on, at 0%: fileProgress replaces the
// percentage as it goes.
QString fileStatusText(const QString &action, const QString &name, qint64 size)
{
    // The text must end in exactly five characters for the percentage, because fileProgress cuts
    // that many off. CalculateK takes 32 bits, so a larger size is capped first and shows as
    // 2097151K.
    return action + name + QStringLiteral(" (") + frmBackup::CalculateK(qint32(qMin<qint64>(size, INT32_MAX)))
           + QStringLiteral(",   0%)");
}
} // namespace

frmBackup::frmBackup(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    setCaption(QStringLiteral("Backup CRN Database"));
    setClientSizeTwips(7320, 3480);

    lstMain = new QTreeWidget(this);
    lstMain->setObjectName(QStringLiteral("lstMain"));
    lstMain->setGeometry(Twips::rect(120, 120, 5700, 2760));
    lstMain->setRootIsDecorated(false);
    lstMain->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Size")});
    lstMain->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    lstMain->setColumnWidth(0, Twips::px(2100));
    lstMain->setColumnWidth(1, Twips::px(1000));
    lstMain->setColumnWidth(2, Twips::px(700));
    lstMain->setColumnWidth(3, Twips::px(1500));

    prbMain = new QProgressBar(this);
    prbMain->setObjectName(QStringLiteral("prbMain"));
    prbMain->setGeometry(Twips::rect(120, 3000, 5700, 360));
    prbMain->setRange(0, 100);
    prbMain->setValue(0);

    auto button = [this](const char *name, const QString &caption, QStyle::StandardPixmap icon, int top, int height) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(Twips::rect(5970, top, 1215, height));
        if (icon != QStyle::SP_CustomBase)
            b->setIcon(style()->standardIcon(icon));
        return b;
    };
    cmdOK = button("cmdOK", QStringLiteral("OK"), QStyle::SP_CustomBase, 120, 495);
    cmdBackup = button("cmdBackup", QStringLiteral("Backup"), QStyle::SP_DriveFDIcon, 720, 855);
    cmdAbort = button("cmdAbort", QStringLiteral("Abort"), QStyle::SP_BrowserStop, 1680, 855);
    cmdAbort->setEnabled(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmBackup::cmdOK_Click);
    connect(cmdBackup, &QPushButton::clicked, this, &frmBackup::cmdBackup_Click);
    connect(cmdAbort, &QPushButton::clicked, this, &frmBackup::cmdAbort_Click);
    setEscapeButton(cmdOK);

    // The factory may give no writer. The window still opens then, and the Backup and Abort
    // handlers check for it before use.
    m_zip = archiveWriterFactory().make();
    if (m_zip) {
        m_zip->setArchiveName(kArchiveName);
        m_zip->setObserver(this);
    }
    CenterForm(this);
}

frmBackup::~frmBackup() = default;

// Whole kilobytes, rounded down: 2560 gives "2K" and 1023 gives "0K".
QString frmBackup::CalculateK(qint32 bytes)
{
    return QString::number(bytes / 1024) + QLatin1Char('K');
}

// Backup stays disabled during a run because processEvents could otherwise deliver a second click
// and start a nested backup. m_busy also makes queryUnload refuse to close the window, which the
// running zip() still calls back into.
void frmBackup::SetBusy(bool busy)
{
    m_busy = busy;
    cmdAbort->setEnabled(busy);
    cmdBackup->setEnabled(!busy);
    cmdOK->setEnabled(!busy);
}

void frmBackup::SetProgress(int percent)
{
    prbMain->setValue(percent);
}

QString frmBackup::backupFolder()
{
    return Settings::backupFolder();
}

// A size from the settings wins. Zero means none is set, and the free room of the folder is
// measured at each call instead; a negative result counts as 0.
qint64 frmBackup::volumeCapacity(const QString &folder)
{
    if (const qint64 fixed = Settings::backupVolumeSize())
        return fixed;
    return qMax<qint64>(0, freeDiskSpace(folder));
}

// A backup folder is a removable medium when it lies under a mount point of removable
// media (/media, /mnt, /run/media) or when the "Backup Volume Size" setting gives the size
// of its volumes. Any other folder is a fixed disk: an archive larger than its free room
// is an error there, never a request for further volumes.
bool frmBackup::isRemovableVolume(const QString &folder)
{
    if (Settings::backupVolumeSize() > 0)
        return true;
    // Cleaning resolves ".." before the comparison, so "/home/../media/usb" counts as
    // "/media/usb". Symbolic links are not followed.
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (const QString &root : {QStringLiteral("/media"), QStringLiteral("/mnt"), QStringLiteral("/run/media")}) {
        // The added slash keeps "/mediafiles" from matching "/media".
        if (path == root || path.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

void frmBackup::setStatus(const QString &text)
{
    m_status = text;
    mainWindow().SetStatusBar(text);
}

bool frmBackup::volumeReady(const QString &folder)
{
    // Each OK tests the folder afresh, so the loop ends only with a writable directory or with an
    // answer other than OK.
    for (;;) {
        QString text;
        QString title;
        if (!QFileInfo(folder).isDir()) {
            text = QStringLiteral("Please insert a formatted diskette to continue.");
            title = QStringLiteral("No Diskette Error");
        } else if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
            // Copied at once, because later calls may overwrite errno.
            const int err = errno;
            if (err == EROFS || err == EACCES || err == EPERM) {
                text = QStringLiteral("Please remove write-protect from diskette.");
                title = QStringLiteral("Diskette Write Protected");
            } else if (err == ENOMEDIUM || err == ENODEV || err == ENXIO) {
                text = QStringLiteral("Please insert a formatted diskette to continue.");
                title = QStringLiteral("No Diskette Error");
            } else {
                text = QString::fromLocal8Bit(std::strerror(err));
                title = QStringLiteral("Error: ") + QString::number(err);
            }
        } else {
            return true;
        }
        if (MsgBox(text, MsgButtons::OKCancel, MsgIcon::None, title, 0) != MsgResult::OK)
            return false;
    }
}

// The failure's text, with its cause as a second line when the writer gives one.
QString frmBackup::failureText(const QString &cause)
{
    QString text = QStringLiteral("An error occurred during the backup procedure");
    if (!cause.isEmpty())
        text += QLatin1Char('\r') + cause;
    return text;
}

// Returns when the whole backup has ended. Without a writer or a ready folder it stops before
// anything is closed; past that point the databases are opened again whatever zip() returns.
void frmBackup::cmdBackup_Click()
{
    lstMain->clear();
    if (!m_zip) {
        MsgBox(QStringLiteral("This installation has no archive writer, so it cannot make a backup."), MsgButtons::OK,
               MsgIcon::Exclamation);
        return;
    }
    // The old archive stays until the new one is staged whole: the writer replaces it.
    const QString folder = backupFolder();
    if (!volumeReady(folder))
        return;

    int result = 0;
    // Both results outlive the block below, whose end removes the input gate and the busy guard
    // before the closing message is shown.
    bool reopened = false;
    {
        BusyGuard busyGuard;
        // While the databases are closed nothing else may use them.
        mainWindow().UpdateToolbar(ToolbarState::HelpOnly);
        mainWindow().UpdateMenu(MenuState::CommandsLocked);
        // The gate comes before the closing, so no click or key in another window can reach a
        // closed database. This window stays usable, which Abort needs.
        InputGate gate(this);
        CloseDatabasesForMaintenance();

        QList<ArchiveWriter::Source> files;
        for (const QString &name : {Schema::kMainFile, Schema::kLibraryFile, Schema::kPicklistFile}) {
            // The function that copies the database holds the name by value, since it can be
            // called only after the loop variable is gone.
            files << ArchiveWriter::Source{AppPathAndFName(name), name, [name](const QString &target, QString *why) {
                                               return Maintenance::snapshotDatabase(AppPathAndFName(name), target, why);
                                           }};
        }
        m_zip->setFiles(files);
        m_zip->setStagingFolder(ProgramFolder());
        m_zip->setVolume(folder, [folder] { return volumeCapacity(folder); });
        m_zip->setRemovableVolume(isRemovableVolume(folder));

        SetBusy(true);
        // Blocks until the writer is done; the observer methods below run during this call. Zero
        // means success.
        result = m_zip->zip();
        SetBusy(false);

        // The databases stay closed until zip() has returned, because the snapshots are taken
        // during it.
        reopened = ReopenDatabases();
    }
    if (reopened)
        ClearCurrentPatient();
    if (result == 0)
        MsgBox(QStringLiteral("Backup completed"), MsgButtons::OK, MsgIcon::Information,
               QStringLiteral("Backup Status"));
    else
        MsgBox(failureText(m_zip->lastError()), MsgButtons::OK, MsgIcon::None,
               QStringLiteral("Backup Error: ") + QString::number(result));
    mainWindow().SetStatusBar(QStringLiteral("Ready"));
}

// Runs nested in zip(), which waits while the question is open. Yes only leaves a request, and the
// writer can act on it once control is back with it.
void frmBackup::cmdAbort_Click()
{
    if (!m_zip)
        return;
    if (m_zip->useTempFile()) {
        if (MsgBox(QStringLiteral("Are you sure you want to abort the current operation?"), MsgButtons::YesNo,
                   MsgIcon::Question, QStringLiteral("Abort"), 0)
            == MsgResult::Yes)
            m_zip->requestAbort();
    } else {
        MsgBox(QStringLiteral("You cannot abort an operation when you are not using a temporary file."), MsgButtons::OK,
               MsgIcon::Exclamation);
    }
}

void frmBackup::cmdOK_Click()
{
    unloadForm();
}

// ---------------------------------------------------------------- writer events

void frmBackup::addingFile(QString &name, qint64 size, const QString &dateTimeText)
{
    // The status text is set first, with the name as the writer gave it; the code below shortens
    // name, which is the caller's own string.
    setStatus(fileStatusText(QStringLiteral(" Adding file: "), name, size));
    const int slash = qMax(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    // A name ending in a slash, such as "data/", is empty after the cut and is listed as a
    // directory.
    if (name.isEmpty())
        name = QStringLiteral("<dir>");
    auto *row = new QTreeWidgetItem(lstMain);
    row->setText(0, name);
    row->setText(1, dateTimeText.left(8));
    row->setText(2, dateTimeText.right(5));
    row->setText(3, QStringLiteral("%1").arg(size, 12));
    row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    lstMain->setSortingEnabled(true);
    lstMain->sortByColumn(0, Qt::AscendingOrder);
}

// Swaps the last five characters for the new percentage, padded to three places: at 7 the "  0%)"
// becomes "  7%)". The length stays the same up to 100, so the next call can cut again.
void frmBackup::fileProgress(int percent)
{
    QString text = m_status;
    text.chop(5);
    setStatus(text + QStringLiteral("%1").arg(percent, 3) + QStringLiteral("%)"));
}

void frmBackup::testingFile(const QString &name, qint64 size)
{
    setStatus(fileStatusText(QStringLiteral(" Testing file: "), name, size));
}

void frmBackup::globalProgress(int percent)
{
    SetProgress(percent);
    // Abort stays at hand while pieces are copied and read back, not only when the
    // status text changes.
    QCoreApplication::processEvents();
}

// Zero asks for the last disk, another number for that disk. The method returns nothing, so a
// refusal reaches the writer through requestAbort.
void frmBackup::insertDisk(int n)
{
    const QString text = n == 0 ? QStringLiteral("Please insert the last disk of the set.")
                                : QStringLiteral("Please insert disk #%1 of the set.").arg(n);
    if (MsgBox(text, MsgButtons::OKCancel, MsgIcon::None, QString(), 0) != MsgResult::OK)
        m_zip->requestAbort();
}

// The answer goes back through reply: 1 replaces, 0 does not. On Cancel reply keeps the value it
// came with, and the abort request carries the decision.
void frmBackup::replaceFile(const QString &name, int &reply)
{
    const MsgResult r = MsgBox(QStringLiteral("The file '") + name
                                   + QStringLiteral("' already exists. Do you want to replace this file?"),
                               MsgButtons::YesNoCancel, MsgIcon::None, QString(), 0);
    if (r == MsgResult::Yes)
        reply = 1;
    else if (r == MsgResult::No)
        reply = 0;
    else
        m_zip->requestAbort();
}

// reason is an index into the table, so the order of the texts must match the writer's codes. A
// code outside 0 to 7 leaves the message without a cause.
void frmBackup::skippingFile(const QString &name, int reason)
{
    static const char *const reasons[] = {"file not found.",
                                          "unknown compression.",
                                          "CRC does not check out.",
                                          "file is already up to date.",
                                          "unable to open file.",
                                          "invalid or no password to decrypt file.",
                                          "file's compressed data is corrupted.",
                                          "instructed not to overwrite."};
    QString text = QStringLiteral("Can't process '") + name + QStringLiteral("', ");
    if (reason >= 0 && reason < 8)
        text += QString::fromLatin1(reasons[reason]);
    MsgBox(text, MsgButtons::OK, MsgIcon::Exclamation);
    SetProgress(0);
}
