/*
 * Edits one exercise of the library, either a new one or the one named by gEditExerciseID. The
 * constructor builds the controls, opens a link to the image editor and calls loadRow, which fills
 * m_row and shows it. OK runs storeRow, which lays the controls' contents over a copy of m_row,
 * stores that and then draws the selection icon. Picture edits take a separate path: a
 * double-click sends source and target through m_link, and the answer comes back to pictureSaved.
 * Until OK the new source path is held in PictureSource and not in the stored row.
 */
#include "library/frmEditExercise.h"

#include "core/AppError.h"
#include "core/ErrorGuard.h"
#include "core/files/FileResolver.h"
#include "core/modHelpers.h"
#include "core/model/Changes.h"
#include "core/model/modGlobals.h"
#include "core/services/Dialogs.h"
#include "core/services/ImageEditor.h"
#include "gui/ButtonArray.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSaveFile>
#include <QToolButton>

namespace {

// The smallest limit of a text box under a picture, in characters; loadRow raises it for a longer
// stored text.
constexpr int kInstructionLimit = 75;

QLabel *fieldLabel(QWidget *parent, const QString &text, int left, int top, int width = 700)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(Twips::rect(left, top, width, 255));
    return l;
}

QLineEdit *box(QWidget *parent, const char *name, int left, int top, int width)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(Twips::rect(left, top, width, 315));
    return b;
}

// The user may type a value that is not listed. NoInsert keeps it out of the list, but storeRow
// reads currentText and so stores it all the same.
QComboBox *combo(QWidget *parent, const char *name, int left, int top)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setGeometry(Twips::rect(left, top, 2055, 315));
    return c;
}

} // namespace

frmEditExercise::frmEditExercise(QWidget *parent) : Form(Kind::TopLevel, parent)
{
    setObjectName(QStringLiteral("frmEditExercise"));
    setClientSizeTwips(9105, 6195);
    // The order matters: loadRow at the end writes into the controls made here and can throw an
    // AppError, which then leaves the constructor.
    buildLayout();
    CenterForm(this);
    m_link = imageEditor().openLink();
    connect(m_link.get(), &ImageEditorLink::pictureSaved, this,
            [this](int i, const QString &source) { pictureSaved(i, source); });
    connect(m_link.get(), &ImageEditorLink::saveFailed, this, [](int, const QString &message) {
        MsgBox(message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Error Calling Image Editor"));
    });
    // A missing editor does not prevent editing the other fields, so the window still opens.
    // imgPicture_DblClick asks for the program again before it uses it.
    if (imageEditor().program().isEmpty())
        MsgBox(QStringLiteral("Can't find CRN Image Editor"), MsgButtons::OK, MsgIcon::Exclamation,
               QStringLiteral("Error Calling Image Editor"));
    loadRow();
}

frmEditExercise::~frmEditExercise() = default;

void frmEditExercise::buildLayout()
{
    fraDescription = new QGroupBox(QStringLiteral("Description"), this);
    fraDescription->setObjectName(QStringLiteral("fraDescription"));
    fraDescription->setGeometry(Twips::rect(120, 0, 7815, 1095));
    fieldLabel(fraDescription, QStringLiteral("Short:"), 120, 270);
    txtAbbrevDesc = box(fraDescription, "txtAbbrevDesc", 840, 240, 2055);
    txtAbbrevDesc->setMaxLength(15);
    fieldLabel(fraDescription, QStringLiteral("Long:"), 120, 630);
    txtDescription = box(fraDescription, "txtDescription", 840, 600, 6855);
    txtDescription->setMaxLength(50);

    fraView = new QGroupBox(QStringLiteral("View"), this);
    fraView->setObjectName(QStringLiteral("fraView"));
    fraView->setGeometry(Twips::rect(120, 1200, 6015, 1935));
    fieldLabel(fraView, QStringLiteral("Joint:"), 240, 240);
    cmdNewJoint = new QToolButton(fraView);
    cmdNewJoint->setObjectName(QStringLiteral("cmdNewJoint"));
    cmdNewJoint->setText(QStringLiteral("Add"));
    cmdNewJoint->setGeometry(Twips::rect(240, 480, 615, 315));
    connect(cmdNewJoint, &QToolButton::clicked, this,
            [this] { guarded(QStringLiteral("cmdNewJoint_Click"), [this] { cmdNewJoint_Click(); }); });
    lstJoint = new QListWidget(fraView);
    lstJoint->setObjectName(QStringLiteral("lstJoint"));
    lstJoint->setGeometry(Twips::rect(960, 240, 1935, 1620));
    // An exercise can belong to several joints; storeRow joins the selected ones with commas.
    lstJoint->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting moves items as others are added, so FillJointList finds them by text and not by a
    // remembered position.
    lstJoint->setSortingEnabled(true);
    fieldLabel(fraView, QStringLiteral("Pattern:"), 3000, 270, 800);
    cboPattern = combo(fraView, "cboPattern", 3840, 240);
    fieldLabel(fraView, QStringLiteral("Type:"), 3000, 750, 800);
    cboType = combo(fraView, "cboType", 3840, 720);

    fraOptions = new QGroupBox(QStringLiteral("Options"), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    fraOptions->setGeometry(Twips::rect(6240, 1680, 1695, 1455));
    fieldLabel(fraOptions, QStringLiteral("Reps:"), 120, 390);
    txtRepsDef = box(fraOptions, "txtRepsDef", 840, 360, 735);
    fieldLabel(fraOptions, QStringLiteral("Hold:"), 120, 750);
    txtHoldDef = box(fraOptions, "txtHoldDef", 840, 720, 735);
    fieldLabel(fraOptions, QStringLiteral("Sets:"), 120, 1110);
    txtSetsDef = box(fraOptions, "txtSetsDef", 840, 1080, 735);

    fraPictures = new QGroupBox(QStringLiteral("Pictures and Text  for Patient Handout"), this);
    fraPictures->setObjectName(QStringLiteral("fraPictures"));
    fraPictures->setGeometry(Twips::rect(120, 3240, 6615, 2895));
    // The button ids 0 to 2 are the picture indexes, so checkedId can serve directly as IconSrc in
    // storeRow.
    m_iconGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        const int left = 120 + 2160 * i;
        auto *opt = new QRadioButton(QStringLiteral("Use as selection icon"), fraPictures);
        opt->setObjectName(QStringLiteral("optExIcon_%1").arg(i));
        opt->setGeometry(Twips::rect(left, 240, 2040, 255));
        m_iconGroup->addButton(opt, i);
        optExIcon.push_back(opt);
        auto *img = new QLabel(fraPictures);
        img->setObjectName(QStringLiteral("imgPicture_%1").arg(i));
        img->setGeometry(Twips::rect(left, 480, 2040, 1560));
        img->setScaledContents(true);
        img->setFrameShape(QFrame::Panel);
        img->setFrameShadow(QFrame::Sunken);
        img->setToolTip(QStringLiteral("Double-click to edit the picture"));
        // QLabel has no double-click signal, so eventFilter watches for the event.
        img->installEventFilter(this);
        imgPicture.push_back(img);
        auto *text = new QPlainTextEdit(fraPictures);
        text->setObjectName(QStringLiteral("txtPicture_%1").arg(i));
        text->setGeometry(Twips::rect(left, 2160, 2040, 615));
        connect(text, &QPlainTextEdit::textChanged, this, [this, text, i] {
            const QString t = text->toPlainText();
            // The limit is read at each change because loadRow sets it later for the exercise
            // shown. With a limit of 75, a pasted text of 80 characters keeps its first 75.
            const int limit = m_instructionLimit[size_t(i)];
            if (t.size() <= limit)
                return;
            // The blocker keeps setPlainText from calling this handler again, and the cursor is
            // moved because setPlainText puts it back at the start.
            const QSignalBlocker block(text);
            text->setPlainText(t.left(limit));
            text->moveCursor(QTextCursor::End);
        });
        txtPicture.push_back(text);
    }

    const std::vector<ButtonSpec> specs{{QStringLiteral("OK"), QRect(8040, 120, 975, 735), QStyle::SP_DialogOkButton},
                                        {QStringLiteral("Cancel"), QRect(8040, 960, 975, 735),
                                         QStyle::SP_DialogCancelButton}};
    cmdOKCancel = CreateButtonArray(this, QStringLiteral("cmdOKCancel"), specs,
                                    [this](int i) { cmdOKCancel_Click(i); });
    // Index 1 is Cancel by the order of specs, so a change in that order has to be followed here.
    setEscapeButton(cmdOKCancel[1]);
}

// Takes a missing or empty hand-over as a new exercise and any other as the number of a stored
// one. Text that is not a number, or a number without a row, raises an AppError.
void frmEditExercise::loadRow()
{
    // The hand-over is read once: a later Add or Edit cannot change this editor's exercise.
    const std::optional<QString> handOver = gEditExerciseID;
    QString captionText;
    if (!handOver || handOver->isEmpty()) {
        // Has to be remembered here, since the global receives the new number just below and no
        // longer shows that the exercise is new. storeRow passes the flag on to
        // StoreLibraryExercise.
        m_isNew = true;
        m_exerciseId = NextExerciseID();
        captionText = QString::number(m_exerciseId);
        gEditExerciseID = captionText;
        m_row = {};
        m_row.exercise.ExerciseID = m_exerciseId;
        m_row.exercise.Reps = 10;
        m_row.exercise.Hold = 0;
        m_row.exercise.Sets = 1;
        FillJointList(lstJoint, QStringLiteral("Joint"));
        FillComboFromField(cboPattern, QStringLiteral("Motion"));
        FillComboFromField(cboType, QStringLiteral("Type"));
    } else {
        bool ok = false;
        m_exerciseId = handOver->toInt(&ok);
        if (!ok)
            throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
        captionText = *handOver;
        const auto row = LoadLibraryExercise(m_exerciseId);
        if (!row)
            throw AppError(ErrorNumber::RecordDeleted, QStringLiteral("Record is deleted."));
        m_row = *row;
        FillJointList(lstJoint, QStringLiteral("Joint"), m_row.exercise.Joint);
        FillComboFromField(cboPattern, QStringLiteral("Motion"), m_row.exercise.Motion);
        FillComboFromField(cboType, QStringLiteral("Type"), m_row.exercise.Type);
        // A working copy: pictureSaved changes it, and storeRow puts it back into the row on OK.
        PictureSource = m_row.PictureSrc;
        // Any other value means that no picture serves as the icon, and no button is checked;
        // storeRow writes 3 for that case.
        if (m_row.IconSrc >= 0 && m_row.IconSrc <= 2)
            optExIcon[size_t(m_row.IconSrc)]->setChecked(true);
        // pictureFile reads m_exerciseId and m_row, so both must be set before the pictures are
        // loaded.
        for (int i = 0; i < 3; ++i)
            loadPicture(i);
    }
    const ExerciseRecord &e = m_row.exercise;
    // A stored text longer than the box allows is shown whole, never cut unseen.
    txtAbbrevDesc->setMaxLength(qMax(15, int(e.AbbrevDesc.size())));
    txtAbbrevDesc->setText(e.AbbrevDesc);
    txtDescription->setMaxLength(qMax(50, int(e.Desc.size())));
    txtDescription->setText(e.Desc);
    txtRepsDef->setText(QString::number(e.Reps));
    txtHoldDef->setText(QString::number(e.Hold));
    txtSetsDef->setText(QString::number(e.Sets));
    for (int i = 0; i < 3; ++i) {
        // The limit has to be raised before the text is set, or the textChanged handler would cut
        // it. A stored text of 90 characters gives 90, one of 40 gives 75.
        m_instructionLimit[size_t(i)] = qMax(kInstructionLimit, int(e.Instruct[size_t(i)].size()));
        txtPicture[size_t(i)]->setPlainText(e.Instruct[size_t(i)]);
    }
    setCaption(QStringLiteral("Exercise Number: ") + captionText);
}

// Splits a comma list into m_pieces, trimmed and without empty parts: "Hip, Knee,," gives "Hip"
// and "Knee". Each call replaces the earlier result, so a caller must use it before calling again.
void frmEditExercise::ParseString(const QString &text)
{
    m_pieces.clear();
    for (const QString &piece : text.split(QLatin1Char(',')))
        if (!piece.trimmed().isEmpty())
            m_pieces << piece.trimmed();
}

void frmEditExercise::FillComboFromField(QComboBox *list, const QString &field, const std::optional<QString> &value)
{
    for (const QString &v : DistinctLibraryValues(field))
        list->addItem(v);
    // A box that was filled shows its first entry: an exercise without a value would
    // take that one on OK.
    const int at = value ? list->findText(*value, Qt::MatchExactly) : -1;
    // Without a value, or with one that is not listed, the index is -1 and no entry is selected.
    list->setCurrentIndex(at);
    // An unlisted value is shown as typed text, so that OK stores it again instead of losing it.
    if (value && at < 0)
        list->setEditText(*value);
}

// Library values are comma lists, so they are split and each joint is added once: "Hip,Knee" and
// "Knee,Ankle" together give three items. The joints in value are then selected; an empty value
// selects none.
void frmEditExercise::FillJointList(QListWidget *list, const QString &field, const QString &value)
{
    // Starts from what the list already holds, so filling it again adds no duplicates.
    QStringList present;
    for (int i = 0; i < list->count(); ++i)
        present << list->item(i)->text();
    for (const QString &v : DistinctLibraryValues(field)) {
        ParseString(v);
        for (const QString &piece : std::as_const(m_pieces))
            if (!present.contains(piece)) {
                present << piece;
                list->addItem(piece);
            }
    }
    if (value.isEmpty())
        return;
    // m_pieces still holds the last library value at this point and must be replaced by the
    // exercise's own joints before the comparison.
    ParseString(value);
    for (int i = 0; i < list->count(); ++i)
        if (m_pieces.contains(list->item(i)->text()))
            list->item(i)->setSelected(true);
}

void frmEditExercise::cmdNewJoint_Click()
{
    const auto answer = dialogs().inputBox(QStringLiteral("Enter new joint"), QStringLiteral("Add new joint"),
                                           QString());
    // Cancelling or leaving the answer empty adds nothing. The new joint is not selected by this,
    // and storeRow saves it only if the user selects it.
    if (answer && !answer->isEmpty())
        lstJoint->addItem(*answer);
}

// Scales a picture to the given width, with the height following in proportion: 400 by 300 at
// width 100 becomes 100 by 75. Returns false if the picture cannot be read or the icon cannot be
// written.
bool frmEditExercise::MakeIcon(const QString &picturePath, const QString &iconPath, int width)
{
    QImageReader reader(picturePath);
    // The format is taken from the file's content, so a picture whose extension does not match its
    // format can still be read.
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    const QImage icon = picture.scaledToWidth(width, Qt::SmoothTransformation);
    QSaveFile out(iconPath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // commit runs only after a successful save. Until then QSaveFile leaves the existing icon
    // untouched, so a failed write does not damage it.
    return icon.save(&out, "JPG", 90) && out.commit();
}

// Uses the stored name only if the exercise keeps such names and the name is a plain file name
// without a folder. Otherwise the standard name applies, where pictures are numbered from 1, so
// index 0 asks for number 1.
QString frmEditExercise::pictureFile(int index) const
{
    const QString stored = m_row.exercise.Picture[size_t(index)];
    if (keepsStoredNames() && FileResolver::isPlainFileName(stored))
        return FileResolver::resolve(gPicturePath, stored);
    // Only the file name is kept from PictureFileName; the folder is the current gPicturePath.
    return FileResolver::resolve(gPicturePath, QFileInfo(PictureFileName(m_exerciseId, index + 1)).fileName());
}

// Follows the same rule as pictureFile. It reads the icon name from m_row, not from the copy that
// storeRow is changing.
QString frmEditExercise::iconFile() const
{
    if (keepsStoredNames() && FileResolver::isPlainFileName(m_row.exercise.Icon))
        return FileResolver::resolve(gIconPath, m_row.exercise.Icon);
    return FileResolver::resolve(gIconPath, QFileInfo(IconFileName(m_exerciseId)).fileName());
}

void frmEditExercise::loadPicture(int index)
{
    QImageReader reader(pictureFile(index));
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    // An unreadable or missing file clears the label, so no earlier picture stays on view.
    imgPicture[size_t(index)]->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

bool frmEditExercise::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        for (int i = 0; i < 3; ++i)
            if (watched == imgPicture[size_t(i)]) {
                guarded(QStringLiteral("imgPicture_DblClick"), [this, i] { imgPicture_DblClick(i); });
                // The double-click counts as handled and does not go on to the label.
                return true;
            }
    return Form::eventFilter(watched, event);
}

void frmEditExercise::imgPicture_DblClick(int index)
{
    // The global counts pictures from 1, CurPicture from 0.
    gEditPictureNum = index + 1;
    CurPicture = index;
    const QString program = imageEditor().program();
    if (program.isEmpty()) {
        MsgBox(QStringLiteral("Image Editor is not running.") + QStringLiteral("\r\n")
                   + QStringLiteral("You must exit and restart the exercise library editor."),
               MsgButtons::OK, MsgIcon::Information, QStringLiteral("Error: Can't Edit Image."));
        return;
    }
    // The edited picture is to be saved in this folder, so it is checked before the user chooses a
    // source or starts to edit.
    const QFileInfo folder(gPicturePath);
    if (!folder.isDir() || !folder.isWritable()) {
        MsgBox(QStringLiteral("The picture folder %1 cannot be written, so an edited picture could not be saved there.")
                       .arg(QDir::toNativeSeparators(gPicturePath))
                   + QStringLiteral("\r\n")
                   + QStringLiteral(
                       "Copy the pictures to the hard drive (File, Copy Pictures) or choose another folder "
                       "(File, Media Location)."),
               MsgButtons::OK, MsgIcon::Information, QStringLiteral("Error: Can't Edit Image."));
        return;
    }
    // The target is the picture's file in the picture folder, while the source is the file that
    // the editor is to work from.
    const QString target = pictureFile(index);
    QString source = PictureSource[size_t(index)];
    // A remembered source is used again only while the file still exists. A newly chosen one is
    // not remembered here but in pictureSaved, so an edit that is never saved leaves PictureSource
    // as it was.
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        // Without a source the user chooses one; the picture itself is offered first.
        const QString start = QFileInfo(target).isFile() ? target : gPicturePath;
        source = dialogs().openFileName(QStringLiteral("Choose the source picture"), start,
                                        QStringLiteral(
                                            "Pictures (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff);;All files (*)"));
        if (source.isEmpty())
            return;
    }
    // Caught here to show the error under the image editor's own title; other exceptions go on to
    // the guarded call in eventFilter.
    try {
        m_link->edit(program, index, source, target);
    } catch (const AppError &e) {
        MsgBox(QStringLiteral("Error") + QString::number(e.number()) + QLatin1Char(' ') + e.description(),
               MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Error Calling Image Editor"));
    }
}

// Called through the link once the editor has saved. The picture is read again from its file, and
// the source reaches the library only when OK stores the row.
void frmEditExercise::pictureSaved(int index, const QString &source)
{
    CurPicture = index;
    PictureSource[size_t(index)] = source;
    loadPicture(index);
}

// Returns false, with a message and the faulty box selected, if a count is not valid. An error
// while storing leaves as an exception, which cmdOKCancel_Click treats in the same way: the window
// stays open.
bool frmEditExercise::storeRow()
{
    // The counts are checked before anything is written.
    const std::pair<QLineEdit *, const char *> counts[] = {{txtRepsDef, "Reps"},
                                                           {txtHoldDef, "Hold"},
                                                           {txtSetsDef, "Sets"}};
    std::array<qint16, 3> values{};
    for (size_t i = 0; i < 3; ++i) {
        const auto v = ParseCount(counts[i].first->text());
        if (!v) {
            MsgBox(
                QStringLiteral("%1 must be a whole number from -32768 to 32767.").arg(QLatin1String(counts[i].second)),
                MsgButtons::OK, MsgIcon::Exclamation, caption());
            counts[i].first->setFocus();
            counts[i].first->selectAll();
            return false;
        }
        values[i] = *v;
    }
    // The changes go into a copy, so m_row stays as loaded and a failed attempt can be repeated
    // from the same state.
    LibraryExerciseRow row = m_row;
    ExerciseRecord &e = row.exercise;
    e.ExerciseID = m_exerciseId;
    QStringList joints;
    for (int i = 0; i < lstJoint->count(); ++i)
        if (lstJoint->item(i)->isSelected())
            joints << lstJoint->item(i)->text();
    // The form that ParseString takes apart again on loading; with nothing selected it is an empty
    // text.
    e.Joint = joints.join(QLatin1Char(','));
    // Exercises that came with the library keep their code, video flag and file names; a
    // picture or icon they had no name for gets the standard one once its file exists.
    if (keepsStoredNames()) {
        // pictureFile falls back to the standard name when the stored one is not plain, so the
        // file tested here is the one whose name is then stored.
        for (int i = 0; i < 3; ++i)
            if (!FileResolver::isPlainFileName(e.Picture[size_t(i)]) && QFileInfo(pictureFile(i)).isFile())
                e.Picture[size_t(i)] = QFileInfo(pictureFile(i)).fileName();
    } else {
        // Exercise 2001 gets 2001.JPG as its icon and 2001_1.JPG to 2001_3.JPG as its pictures.
        // The names are set whether or not the files exist.
        e.Icon = QStringLiteral("%1.JPG").arg(m_exerciseId);
        for (int i = 0; i < 3; ++i)
            e.Picture[size_t(i)] = QStringLiteral("%1_%2.JPG").arg(m_exerciseId).arg(i + 1);
        e.HasVideo = false;
        e.code = QString::number(m_exerciseId);
    }
    const int checked = m_iconGroup->checkedId();
    // With no button checked checkedId is -1, which is stored as 3; the test for IconSrc up to 2
    // below then skips the icon.
    row.IconSrc = qint16(checked >= 0 && checked <= 2 ? checked : 3);
    row.PictureSrc = PictureSource;
    for (int i = 0; i < 3; ++i)
        e.Instruct[size_t(i)] = txtPicture[size_t(i)]->toPlainText();
    e.AbbrevDesc = txtAbbrevDesc->text();
    e.Desc = txtDescription->text();
    e.Motion = cboPattern->currentText();
    e.Type = cboType->currentText();
    e.Reps = values[0];
    e.Hold = values[1];
    e.Sets = values[2];

    const QString iconSource = row.IconSrc <= 2 ? pictureFile(row.IconSrc) : QString();
    const bool makeIcon = !iconSource.isEmpty() && QFileInfo(iconSource).isFile();
    // m_row still has no plain icon name, so iconFile gives the standard path here and again after
    // storing. The stored name and the file written therefore agree.
    if (makeIcon && keepsStoredNames() && !FileResolver::isPlainFileName(e.Icon))
        e.Icon = QFileInfo(iconFile()).fileName();

    // The row is stored before the icon is drawn. If storing throws, no icon is touched; if the
    // icon fails, the user gets a message but the exercise is saved and the result is still true.
    StoreLibraryExercise(row, m_isNew);
    if (makeIcon) {
        const QString icon = iconFile();
        if (!MakeIcon(iconSource, icon))
            MsgBox(QStringLiteral("The selection icon could not be written to %1.").arg(icon), MsgButtons::OK,
                   MsgIcon::Exclamation, caption());
        FileResolver::invalidate();
    }
    return true;
}

void frmEditExercise::cmdOKCancel_Click(int index)
{
    // Once closing has begun, a further click must not store the row or unload the form a second
    // time.
    if (m_closing)
        return;
    const QString tag = cmdOKCancel.at(size_t(index))->property("tag").toString();
    if (tag == QLatin1String("OK")) {
        bool stored = false;
        // The window stays open both when storeRow returns false and when guarded reports an
        // error, so the entries can be corrected.
        if (!guarded(QStringLiteral("cmdOKCancel_Click"), [this, &stored] { stored = storeRow(); }) || !stored)
            return;
    }
    m_closing = true;
    unloadForm();
}

// Never refuses. After OK the row is already stored when the signal goes out, because
// cmdOKCancel_Click unloads the form last, so a listener that reads the library again finds the
// new data.
bool frmEditExercise::queryUnload()
{
    // The close box is Cancel: nothing is stored. The library window shows what is.
    emit changes().libraryEditEnded();
    return true;
}
