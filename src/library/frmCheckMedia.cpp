/*
 * Lets the user pick a drive, checks it for a known picture, and then either points gPicturePath
 * and gMoviePath at that drive or copies both folders beside the program first. The copy runs in
 * the click handler itself and processes events between files, so clicks and a close request can
 * arrive in the middle of it. m_copying turns those clicks away, and m_stopRequested carries the
 * close request to the copy loop. Each global path changes after a copy only if that folder was
 * copied completely.
 */
#include "library/frmCheckMedia.h"

#include "core/BusyGuard.h"
#include "core/ErrorGuard.h"
#include "core/files/FileResolver.h"
#include "core/files/ProgramFolder.h"
#include "core/model/modGlobals.h"
#include "core/services/Dialogs.h"
#include "gui/ButtonArray.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"
#include "gui/WindowRegistry.h"
#include "gui/frmProgress.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QStorageInfo>
#include <QToolButton>

namespace {

// PicturesOnDrive takes this file in the Picture folder as the sign that the right medium is in
// the drive.
const QString kProbe = QStringLiteral("385_1.JPG");

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &twips)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(Twips::rect(twips.x(), twips.y(), twips.width(), twips.height()));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// A mounted volume the user could have put the medium in.
bool isRemovable(const QStorageInfo &v)
{
    if (!v.isValid() || !v.isReady())
        return false;
    const QString root = v.rootPath();
    const QString device = QString::fromLocal8Bit(v.device());
    // The mount folders are compared with their closing slash, so a volume at /mnt/cd counts but
    // one mounted at /mnt itself does not. An optical device counts wherever it is mounted.
    return root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"))
           || root.startsWith(QLatin1String("/mnt/")) || device.startsWith(QLatin1String("/dev/sr"));
}

} // namespace

frmCheckMedia::frmCheckMedia(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmCheckMedia"));
    setCaption(QStringLiteral("Exericse Pictures Not Found"));
    setClientSizeTwips(6360, 2985);

    for (int i = 0; i < 3; ++i)
        lblNumber.push_back(makeLabel(this, QStringLiteral("lblNumber_%1").arg(i), QStringLiteral("%1.").arg(i + 1),
                                      QRect(120, 120 + 480 * i, 255, 255)));
    lblInstr.push_back(makeLabel(this, QStringLiteral("lblInstr_0"),
                                 QStringLiteral("Insert the Corvane CD into your CD-ROM drive."),
                                 QRect(480, 120, 4695, 435)));
    lblInstr.push_back(
        makeLabel(this, QStringLiteral("lblInstr_1"), QStringLiteral("Press Find CD."), QRect(480, 600, 1455, 315)));
    lblInstr.push_back(makeLabel(this, QStringLiteral("lblInstr_2"),
                                 QStringLiteral("Select CD to continue working from the CD-ROM drive."),
                                 QRect(480, 1080, 4695, 375)));
    lblInstr.push_back(
        makeLabel(this, QStringLiteral("lblInstr_3"),
                  QStringLiteral("Select HARD DRIVE to copy the pictures to the Hard Drive and eliminate the "
                                 "need for the CD-ROM. (Approximately 200MB required.)"),
                  QRect(480, 1440, 4695, 1425)));

    cmdFindCD = new QToolButton(this);
    cmdFindCD->setObjectName(QStringLiteral("cmdFindCD"));
    cmdFindCD->setText(QStringLiteral("FindCD"));
    cmdFindCD->setGeometry(Twips::rect(2040, 600, 855, 315));
    connect(cmdFindCD, &QToolButton::clicked, this, [this] { cmdFindCD_Click(); });
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setGeometry(Twips::rect(3000, 600, 2055, 315));
    Drive1->addItems(DriveList());

    const std::vector<ButtonSpec> specs{{QStringLiteral("Cancel"), QRect(5280, 120, 975, 855),
                                         QStyle::SP_DialogCancelButton},
                                        {QStringLiteral("CD"), QRect(5280, 1080, 975, 855), QStyle::SP_DriveCDIcon},
                                        {QStringLiteral("HardDrive"), QRect(5280, 2040, 975, 855),
                                         QStyle::SP_DriveHDIcon, QString(), QStringLiteral("Hard Drive")}};
    // The index passed to the handler is the position in specs; the handler then reads the
    // button's tag property to learn which action was meant.
    cmdPictureLocation = CreateButtonArray(this, QStringLiteral("cmdPictureLocation"), specs, [this](int i) {
        guarded(QStringLiteral("cmdPictureLocation_Click"), [this, i] { cmdPictureLocation_Click(i); });
    });
    CenterForm(this);
    selectDrive(gCdDrive);
}

// The configured drive is listed even when nothing is mounted there, and the contains test keeps
// it from appearing a second time when it is.
QStringList frmCheckMedia::DriveList()
{
    QStringList drives;
    if (!gCdDrive.isEmpty())
        drives << gCdDrive;
    const auto volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &v : volumes)
        if (isRemovable(v) && !drives.contains(v.rootPath()))
            drives << v.rootPath();
    return drives;
}

void frmCheckMedia::selectDrive(const QString &drive)
{
    // A drive that is not in the list leaves the current selection as it is.
    const int at = Drive1->findText(drive);
    if (at >= 0)
        Drive1->setCurrentIndex(at);
}

QString frmCheckMedia::chosenDrive() const
{
    return Drive1->currentText();
}

void frmCheckMedia::cmdFindCD_Click()
{
    // The drive list is read again: the medium may have been mounted since.
    const QString chosen = chosenDrive();
    const QStringList drives = DriveList();
    // Entries are added but not removed, so the drive selected before the search stays available.
    for (const QString &d : drives)
        if (Drive1->findText(d) < 0)
            Drive1->addItem(d);
    selectDrive(gCdDrive);
    if (Drive1->currentText().isEmpty())
        selectDrive(chosen);
}

// Shows the message itself on failure, so a caller has only to return. An empty drive name fails
// before any folder is looked up.
bool frmCheckMedia::PicturesOnDrive(const QString &drive)
{
    if (!drive.isEmpty() && FileResolver::exists(FileResolver::resolveFolder(drive, QStringLiteral("Picture")), kProbe))
        return true;
    MsgBox(QStringLiteral("Check the CD-ROM drive setting") + QStringLiteral("\r\n")
               + QStringLiteral("and that the CD is in the computer."),
           MsgButtons::OK, MsgIcon::Information, QStringLiteral("Exercise Pictures Not Found"));
    return false;
}

qint32 frmCheckMedia::CountFiles(const QString &folder)
{
    // Uses the same filter as the copy loop, without subfolders, so the bar's maximum matches the
    // number of files to copy.
    return qint32(QDir(folder).entryList(QDir::Files).size());
}

// Copies the files of one folder, replacing those of the same name, and ends at the first failure.
// The caller can tell the outcomes apart: a failure sets failedFile, while a stop asked for by the
// user leaves complete false and failedFile empty.
frmCheckMedia::CopyResult frmCheckMedia::CopyMediaFromCD(const QString &drive, const QString &folder)
{
    CopyResult result;
    const QString source = FileResolver::resolveFolder(drive, folder);
    result.destination = WithTrailingSlash(QDir(ProgramFolder()).filePath(folder));
    frmProgress *progress = WindowRegistry::get<frmProgress>();
    progress->InitProgress(CountFiles(source));
    progress->setCaption(folder == QLatin1String("Picture") ? QStringLiteral("Copying Pictures From CD To Hard Drive")
                                                            : QStringLiteral("Copying Movies From CD To Hard Drive"));
    const QDir dest(result.destination);
    // If the folder cannot be made, the loop ends before its first copy and the source folder is
    // reported in place of a single file.
    bool ok = QDir().mkpath(result.destination);
    if (!ok)
        result.failedFile = source;
    // The files already there, by their name without regard to case.
    QHash<QString, QString> present;
    // The lower-case key finds a file however its name is written, and the value keeps the real
    // spelling that is needed to delete it where file names are case-sensitive.
    for (const QString &name : dest.entryList(QDir::Files))
        present.insert(name.toLower(), name);
    const QFileInfoList files = QDir(source).entryInfoList(QDir::Files);
    qint32 count = 0;
    for (const QFileInfo &file : files) {
        // The stop flag can be set while events are processed at the end of the previous round, so
        // a file is either copied whole or not begun.
        if (!ok || m_stopRequested)
            break;
        const QString target = dest.filePath(file.fileName());
        // QFile::copy does not overwrite, so an existing target has to be removed first.
        if (QFileInfo::exists(target))
            QFile::remove(target);
        if (!QFile::copy(file.filePath(), target)) {
            ok = false;
            result.failedFile = file.filePath();
            break;
        }
        // The older bitmap form of the same picture goes once the new one is in place.
        const QString twin =
            (file.fileName().chopped(qMin<qsizetype>(3, file.fileName().size())) + QStringLiteral("BMP")).toLower();
        // For 385_1.JPG the twin is 385_1.bmp. A source file that is itself a bitmap is its own
        // twin, and the first test keeps the copy just made from being deleted.
        if (twin != file.fileName().toLower() && present.contains(twin))
            QFile::remove(dest.filePath(present.value(twin)));
        progress->UpdateProgress(++count);
        // Lets the bar repaint and lets a close request reach queryUnload during the copy.
        QCoreApplication::processEvents();
    }
    progress->DestroyProgress();
    // The folder's contents have changed even if the copy was cut short, so this runs on each of
    // those outcomes.
    FileResolver::invalidate();
    result.complete = ok && !m_stopRequested;
    return result;
}

// Pictures and movies are judged separately: if the pictures fail, the movies are still tried, and
// a folder that was not fully copied keeps its old path.
void frmCheckMedia::copyToHardDrive(const QString &drive)
{
    // Declared outside the block below because the message must wait until the block's end has
    // restored the cursor, the buttons and m_copying.
    QStringList failures;
    {
        BusyGuard busy;
        m_copying = true;
        // Cancel is disabled as well, so closing the window is the way to stop a running copy.
        for (QToolButton *b : cmdPictureLocation)
            b->setEnabled(false);
        setCursor(Qt::WaitCursor);
        // A destructor does the resetting so that it also happens when the copy throws. It must
        // have run before unloadForm below, because queryUnload refuses to close while m_copying
        // is set.
        struct Done
        {
            frmCheckMedia *w;
            ~Done()
            {
                w->m_copying = false;
                w->unsetCursor();
                for (QToolButton *b : w->cmdPictureLocation)
                    b->setEnabled(true);
            }
        } done{this};
        // The drive was read once: both folders come from the same medium.
        const CopyResult pictures = CopyMediaFromCD(drive, QStringLiteral("Picture"));
        if (pictures.complete)
            gPicturePath = pictures.destination;
        else if (!pictures.failedFile.isEmpty())
            failures << pictures.failedFile;
        if (!m_stopRequested) {
            const CopyResult movies = CopyMediaFromCD(drive, QStringLiteral("Movie"));
            if (movies.complete)
                gMoviePath = movies.destination;
            else if (!movies.failedFile.isEmpty())
                failures << movies.failedFile;
        }
    }
    if (!failures.isEmpty()) {
        MsgBox(QStringLiteral("These files could not be copied to the hard drive:") + QStringLiteral("\r\n")
                   + failures.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")
                   + QStringLiteral("The folder they belong to is still used where it was. Check the free space "
                                    "and the CD, then try again."),
               MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Copying Pictures From CD"));
        // After a failure the window stays open for another try, unless the user had already asked
        // to close it.
        if (!m_stopRequested)
            return;
    }
    unloadForm();
}

void frmCheckMedia::cmdPictureLocation_Click(int index)
{
    if (m_copying)
        return;
    const QString tag = cmdPictureLocation.at(size_t(index))->property("tag").toString();
    if (tag == QLatin1String("Cancel")) {
        unloadForm();
        return;
    }
    const QString drive = chosenDrive();
    if (!PicturesOnDrive(drive))
        return;
    if (tag == QLatin1String("CD")) {
        // Nothing is copied here, so the medium has to stay in the drive for as long as these
        // paths are in use.
        gPicturePath = FileResolver::resolveFolder(drive, QStringLiteral("Picture"));
        gMoviePath = FileResolver::resolveFolder(drive, QStringLiteral("Movie"));
        unloadForm();
    } else if (tag == QLatin1String("HardDrive")) {
        copyToHardDrive(drive);
    }
}

bool frmCheckMedia::queryUnload()
{
    // A close during the copy waits for the file being copied, then the copy stops and
    // the window closes.
    if (m_copying) {
        // The refused close is made good later: the copy loop sees the flag and ends, and
        // copyToHardDrive then calls unloadForm with m_copying cleared.
        m_stopRequested = true;
        return false;
    }
    return true;
}
