/*
 * Lets the user choose the folders for icons, pictures and movies. The constructor copies the
 * three global paths into labels, a click on a button puts the folder found through the file
 * dialog into its label, and only OK copies the labels back to the globals. The labels are thus
 * the working copy, and Cancel has nothing to undo.
 */
#include "library/frmMedia.h"

#include "core/files/ProgramFolder.h"
#include "core/model/modGlobals.h"
#include "core/services/Dialogs.h"
#include "gui/ButtonArray.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>

namespace {
// The tag serves both as the button's tag and as the kind that FindMediaPath looks up; the probe
// is the file the user has to pick to prove the folder.
struct MediaKind
{
    const char *tag;
    const char *caption;
    const char *probe;
};
// The order icon, picture, movie must match the folders array in the constructor and the
// assignments in cmdOKCancel_Click, because one index from 0 to 2 links them all.
constexpr MediaKind kKinds[] = {{"Icon", "Icons", "1.JPG"},
                                {"Picture", "Pictures", "1_1.JPG"},
                                {"Movie", "Movies", "1.AVI"}};
} // namespace

frmMedia::frmMedia(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmMedia"));
    setCaption(QStringLiteral("Media Locations"));
    setClientSizeTwips(6345, 2040);

    std::vector<ButtonSpec> kinds;
    const QString folders[] = {gIconPath, gPicturePath, gMoviePath};
    for (int i = 0; i < 3; ++i) {
        // The rows start at 120, 600 and 1080 twips; with a height of 375 that leaves a gap of 105
        // between them.
        const int top = 120 + 480 * i;
        kinds.push_back({QString::fromLatin1(kKinds[i].tag), QRect(120, top, 855, 375), QStyle::SP_CustomBase,
                         QString(), QString::fromLatin1(kKinds[i].caption)});
        auto *label = new QLabel(folders[i], this);
        label->setObjectName(QStringLiteral("lblMedia_%1").arg(i));
        label->setGeometry(Twips::rect(1080, top, 4095, 375));
        label->setFrameShape(QFrame::Box);
        // As plain text, a path is shown literally and never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        lblMedia.push_back(label);
    }
    cmdMedia = CreateButtonArray(this, QStringLiteral("cmdMedia"), kinds, [this](int i) { cmdMedia_Click(i); });
    const std::vector<ButtonSpec> okCancel{{QStringLiteral("OK"), QRect(5280, 120, 975, 855), QStyle::SP_DialogOkButton,
                                            QStringLiteral("Save changes and exit")},
                                           {QStringLiteral("Cancel"), QRect(5280, 1080, 975, 855),
                                            QStyle::SP_DialogCancelButton, QStringLiteral("Discard changes and exit")}};
    cmdOKCancel = CreateButtonArray(this, QStringLiteral("cmdOKCancel"), okCancel,
                                    [this](int i) { cmdOKCancel_Click(i); });
    setEscapeButton(cmdOKCancel[1]);
    CenterForm(this);
}

QString frmMedia::FindMediaPath(const QString &kind, const QString &probe)
{
    // The dialog starts in the folder being edited, with the probe chosen.
    QString start;
    // A kind that is not in the table leaves start empty, and the program folder is used, as it is
    // for a folder that does not exist.
    for (int i = 0; i < 3; ++i)
        if (kind == QLatin1String(kKinds[i].tag))
            start = lblMedia[size_t(i)]->text();
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = ProgramFolder();
    QString chosen;
    // A dialog that throws counts as cancelled: the caller gets an empty path and keeps the old
    // folder.
    try {
        chosen = dialogs().openFileName(QStringLiteral("Open"), QDir(start).filePath(probe),
                                        QStringLiteral("%1 (%1)").arg(probe));
    } catch (...) {
        return {};
    }
    if (chosen.isEmpty())
        return {};
    const QFileInfo info(chosen);
    // The filter does not guarantee the choice, so the name is checked again. Case is ignored: for
    // the probe "1.JPG", "1.jpg" passes and "2.JPG" is refused.
    if (info.fileName().compare(probe, Qt::CaseInsensitive) != 0) {
        MsgBox(QStringLiteral("Choose the file %1 in the folder that holds the %2 files.").arg(probe, kind.toLower()),
               MsgButtons::OK, MsgIcon::Information, QStringLiteral("Media Locations"));
        return {};
    }
    // Only the folder is kept: D:/Media/1.JPG gives D:/Media/.
    return WithTrailingSlash(info.absolutePath());
}

void frmMedia::cmdMedia_Click(int index)
{
    const QString folder = FindMediaPath(QString::fromLatin1(kKinds[index].tag),
                                         QString::fromLatin1(kKinds[index].probe));
    if (!folder.isEmpty())
        lblMedia[size_t(index)]->setText(folder);
}

void frmMedia::cmdOKCancel_Click(int index)
{
    if (cmdOKCancel.at(size_t(index))->property("tag").toString() == QLatin1String("OK")) {
        gIconPath = lblMedia[0]->text();
        gPicturePath = lblMedia[1]->text();
        gMoviePath = lblMedia[2]->text();
    }
    unloadForm();
}
