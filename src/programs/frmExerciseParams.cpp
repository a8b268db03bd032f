/*
 * Lets the user set repetitions, hold time, sets and three instruction texts for one exercise,
 * beside its clip and pictures. Open closes an earlier dialog, and the constructor then copies the
 * exercise named by gParamsSource and gParamsIndex, so both must be set first. Edits reach the
 * working copy CurExercise only on OK, after which writeTarget puts it into the program slot or
 * appends a library exercise to the program. Cancel and closing write nothing. The dialog holds
 * one clip at a time in hMedia, where 0 means none, and gives it up on closing.
 */
#include "programs/frmExerciseParams.h"

#include "core/AppError.h"
#include "core/files/FileResolver.h"
#include "core/modHelpers.h"
#include "core/model/ProgramSlots.h"
#include "core/services/Dialogs.h"
#include "core/services/MainWindowServices.h"
#include "core/services/VideoPlayback.h"
#include "gui/ButtonArray.h"
#include "gui/Twips.h"
#include "gui/UiHelpers.h"
#include "gui/WindowRegistry.h"
#include "programs/frmExerciseSelection.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

// Positions of the two buttons in cmdOKCancel, in the order of the specs in buildLayout.
constexpr int kOK = 0;
constexpr int kCancel = 1;
// The most characters one instruction text may have, enforced by limitLength.
constexpr int kMaxInstruction = 75;
// The values are also positions in the designs table of buildLayout and in cmdControl, so the
// orders must be changed together.
enum Control { kOpen = 0, kPlay = 1, kPause = 2, kStop = 3, kClose = 4, kRewind = 5 };

// The movie frame's picture box and the button strip below it (twips, in "Movie").
constexpr int kMovFrameLeft = 240;
constexpr int kMovFrameTop = 240;
constexpr int kBtnFrameTop = 2520;
constexpr int kMovieFrameWidth = 3735;

QComboBox *makeList(QWidget *parent, const QString &name, int top)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert); // typed values never join the list
    // A typed number stays as typed: no completion turns "3" into the entry "30".
    combo->setCompleter(nullptr);
    combo->setGeometry(Twips::rect(120, top, 1275, 315));
    return combo;
}

// Fills the list from 0 to last inclusive: 25 with step 5 gives the six entries 0, 5, 10, 15, 20
// and 25. The step must be above 0 or the loop would not end. Refilling also changes the edit
// text, so the caller sets that afterwards.
void fillNumbers(QComboBox *combo, int last, int step)
{
    const QSignalBlocker block(combo);
    combo->clear();
    for (int v = 0; v <= last; v += step)
        combo->addItem(QString::number(v));
}

// A box of at most max characters: what an edit brings beyond the limit is left out, as in
// a box with a maximum length, and the text around the edit stays as it was.
void limitLength(QPlainTextEdit *box, int max)
{
    // The last accepted text, shared with the handler and kept as long as the connection lives. It
    // starts empty, so the limit must be attached while the box is still empty.
    auto before = std::make_shared<QString>();
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, max, before] {
        const QString now = box->toPlainText();
        if (now.size() <= max) {
            *before = now;
            return;
        }
        // The edit lies between what it left unchanged at the front and at the back.
        const qsizetype common = std::min(before->size(), now.size());
        // An example with a limit of 5: "XY" pasted into the middle of "abcd" gives "abXYcd".
        // Front is 2 and back is 2, which leaves room for one character, so the text becomes
        // "abXcd" with the cursor behind the X.
        qsizetype front = 0;
        while (front < common && before->at(front) == now.at(front))
            ++front;
        qsizetype back = 0;
        // The back may not reach into the front. When "aaa" grows to "aaaa", front is 3 and back
        // must stay 0; counted freely it would be 3 as well, and the length of the inserted part
        // would turn negative.
        while (back < common - front && before->at(before->size() - 1 - back) == now.at(now.size() - 1 - back))
            ++back;
        const QString inserted =
            now.mid(front, now.size() - front - back).left(std::max<qsizetype>(0, max - front - back));
        *before = now.left(front) + inserted + now.right(back);
        // Setting the text would otherwise emit textChanged and run this handler again from within
        // itself.
        const QSignalBlocker block(box);
        box->setPlainText(*before);
        QTextCursor cursor = box->textCursor();
        // setPlainText puts the cursor at the start, so it is placed behind the part that was kept
        // of the edit.
        cursor.setPosition(int(front + inserted.size()));
        box->setTextCursor(cursor);
    });
}

// A clip of w x h inside the room, made smaller with its proportions kept when needed.
QSize fitted(int w, int h, const QSize &room)
{
    // A clip that fits keeps its size; it is never enlarged.
    if (w <= room.width() && h <= room.height())
        return {w, h};
    // The tighter side decides: 434 x 200 in a room of 217 x 150 gives factors 0.5 and 0.75, so
    // 0.5 is used and the result is 217 x 100.
    const double f = std::min(double(room.width()) / w, double(room.height()) / h);
    // A very flat or narrow clip could round down to 0, so each side keeps at least one pixel.
    return {std::max(1, int(std::floor(w * f))), std::max(1, int(std::floor(h * f)))};
}

} // namespace

frmExerciseParams::frmExerciseParams(QWidget *parent) : Form(Kind::MdiChild, parent)
{
    setObjectName(QStringLiteral("frmExerciseParams"));
    setClientSizeTwips(6840, 6420);
    // The selection window stays usable beside it and never covers it.
    setStaysInFront(true);
    buildLayout();
    CenterForm(this);

    // A source other than LibraryExercise is treated as a program slot.
    m_source = gParamsSource == ParamsSource::LibraryExercise ? ParamsSource::LibraryExercise
                                                              : ParamsSource::ProgramSlot;
    m_index = gParamsIndex;
    // An index out of range loads nothing, and the dialog then shows the values of a default
    // record.
    if (m_source == ParamsSource::ProgramSlot && m_index >= 0 && m_index < kMaxExercises) {
        m_loaded = gProgram.Exercises[size_t(m_index)];
        // The entry identifies the exercise itself rather than its place, so writeTarget can find
        // it again after slots were moved.
        m_entry = ProgramSlots::entryAt(m_index);
    } else if (m_source == ParamsSource::LibraryExercise && m_index >= 0 && size_t(m_index) < gLibrary.size())
        m_loaded = gLibrary[size_t(m_index)];
    // CurExercise takes the edits, while m_loaded stays as it was read and is compared again when
    // the result is stored.
    CurExercise = m_loaded;
    setCaption(QStringLiteral("Exercise: ") + CurExercise.Desc);
    InitListBoxes();
}

frmExerciseParams::~frmExerciseParams()
{
    // Destroyed without its close handler (the program ending): the clip goes all the same.
    if (hMedia != 0)
        hMedia = videoPlayback().close(hMedia);
}

frmExerciseParams *frmExerciseParams::Open()
{
    // The earlier dialog goes first, so that the new one is built from the current globals and two
    // are never open together.
    CloseOpen();
    auto *dialog = WindowRegistry::get<frmExerciseParams>();
    dialog->showForm();
    dialog->OpenMovieFile();
    dialog->ShowExercise(dialog->CurExercise);
    return dialog;
}

// Closes without storing: edits in the open dialog are lost, since only its OK button writes them.
void frmExerciseParams::CloseOpen()
{
    if (auto *open = WindowRegistry::find<frmExerciseParams>())
        open->unloadForm();
}

QSize frmExerciseParams::movieRoom()
{
    // At 15 twips per pixel the room is 249 - 2 * 16 = 217 pixels wide and 168 - 16 - 2 = 150
    // high; the 2 pixels keep the picture clear of the buttons.
    const int width = Twips::px(kMovieFrameWidth) - 2 * Twips::px(kMovFrameLeft);
    const int height = Twips::px(kBtnFrameTop) - Twips::px(kMovFrameTop) - 2;
    return {width, height};
}

void frmExerciseParams::buildLayout()
{
    fraMovie = new QGroupBox(QStringLiteral("Movie"), this);
    fraMovie->setObjectName(QStringLiteral("fraMovie"));
    fraMovie->setGeometry(Twips::rect(120, 0, kMovieFrameWidth, 3195));
    MovFrame = new QFrame(fraMovie);
    MovFrame->setObjectName(QStringLiteral("MovFrame"));
    MovFrame->setFrameShape(QFrame::Box);
    MovFrame->setGeometry(Twips::rect(kMovFrameLeft, kMovFrameTop, 2895, 2175));
    BtnFrame = new QWidget(fraMovie);
    BtnFrame->setObjectName(QStringLiteral("BtnFrame"));
    BtnFrame->setGeometry(Twips::rect(840, kBtnFrameTop, 2475, 450));

    struct Design
    {
        const char *caption;
        QWidget *container;
        int left;
        int top;
        bool visible;
    };
    // Open and Close are never shown; their actions are run by OpenMovieFile and queryUnload
    // through cmdControl_Click.
    const Design designs[6] = {{"Open", fraMovie, 120, 2460, false},  {"Play", BtnFrame, -12, 0, true},
                               {"Pause", BtnFrame, 588, 0, true},     {"Stop", BtnFrame, 1188, 0, true},
                               {"Close", fraMovie, 120, 2760, false}, {"Rewind", BtnFrame, 1788, 0, true}};
    for (int i = 0; i < 6; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(designs[i].caption), designs[i].container);
        b->setObjectName(QStringLiteral("cmdControl_%1").arg(i));
        // Keeps Enter from pressing a movie button while the user types in a list.
        b->setAutoDefault(false);
        b->setGeometry(Twips::rect(designs[i].left, designs[i].top, 600, 312));
        b->setVisible(designs[i].visible);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdControl_Click(i); });
        cmdControl.push_back(b);
    }

    fraOptions = new QGroupBox(QStringLiteral("Options"), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    fraOptions->setGeometry(Twips::rect(3960, 0, 1575, 3195));
    const char *captions[3] = {"Repetitions:", "Hold (secs):", "Sets:"};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(QString::fromLatin1(captions[i]), fraOptions);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        label->setGeometry(Twips::rect(180, 240 + 720 * i, 1275, 255));
        Label1.push_back(label);
    }
    // Each list lies 240 twips below the top of its label: the labels are at 240, 960 and 1680.
    RepsList = makeList(fraOptions, QStringLiteral("RepsList"), 480);
    HoldList = makeList(fraOptions, QStringLiteral("HoldList"), 1200);
    SetsList = makeList(fraOptions, QStringLiteral("SetsList"), 1920);

    const std::vector<ButtonSpec> specs{{QStringLiteral("OK"), QRect(5640, 120, 1095, 675), QStyle::SP_DialogOkButton},
                                        {QStringLiteral("Cancel"), QRect(5640, 840, 1095, 675),
                                         QStyle::SP_DialogCancelButton}};
    cmdOKCancel = CreateButtonArray(this, QStringLiteral("cmdOKCancel"), specs,
                                    [this](int i) { cmdOKCancel_Click(i); });
    // No Esc button: Esc does not press Cancel here.

    fraExercises = new QGroupBox(QStringLiteral("Exercises"), this);
    fraExercises->setObjectName(QStringLiteral("fraExercises"));
    fraExercises->setGeometry(Twips::rect(120, 3240, 6615, 2775));
    for (int i = 0; i < 3; ++i) {
        // Three columns starting at 120, 2280 and 4440 twips; with a width of 2040 there are 120
        // twips between them.
        const int left = 120 + 2160 * i;
        auto *image = new QLabel(fraExercises);
        image->setObjectName(QStringLiteral("Image1_%1").arg(i));
        // Pictures are stretched to the label, so their proportions are not kept.
        image->setScaledContents(true);
        image->setGeometry(Twips::rect(left, 360, 2040, 1560));
        Image1.push_back(image);
        auto *text = new QPlainTextEdit(fraExercises);
        text->setObjectName(QStringLiteral("txtInstr_%1").arg(i));
        text->setGeometry(Twips::rect(left, 2040, 2040, 615));
        // Tab moves on to the next field instead of being typed into the text.
        text->setTabChangesFocus(true);
        // The designed box holds three lines of the window font with no room for a margin; a
        // plain text box counts its last line as shown only with a pixel to spare below it.
        text->document()->setDocumentMargin(0);
        // With a line spacing of 16 and a frame of 1 pixel this is 48 + 2 + 1 = 51 pixels, more
        // than the designed 41, so the box grows; it is never made smaller than designed.
        const int threeLines = 3 * text->fontMetrics().lineSpacing() + 2 * text->frameWidth() + 1;
        text->resize(text->width(), std::max(text->height(), threeLines));
        limitLength(text, kMaxInstruction);
        txtInstr.push_back(text);
    }

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(Twips::rect(0, 6045, 6840, 375));
}

// The lists are filled before the texts are set, because filling overwrites the text. A value that
// is no list entry, such as 12 repetitions, still appears as it is.
void frmExerciseParams::InitListBoxes()
{
    fillNumbers(RepsList, 25, 5);
    fillNumbers(HoldList, 60, 5);
    fillNumbers(SetsList, 10, 1);
    RepsList->setEditText(QString::number(CurExercise.Reps));
    HoldList->setEditText(QString::number(CurExercise.Hold));
    SetsList->setEditText(QString::number(CurExercise.Sets));
}

void frmExerciseParams::OpenMovieFile()
{
    // Only a plain name inside the movie folder counts; anything else is no clip.
    MovieFile = CurExercise.Movie.trimmed().isEmpty() ? gMoviePath
                                                      : FileResolver::mediaFile(gMoviePath, CurExercise.Movie);
    cmdControl_Click(kOpen);
}

// A picture that is not found clears its label. The texts pass through limitLength, so a stored
// text of more than 75 characters is cut to its first 75, and OK then stores the short form.
void frmExerciseParams::ShowExercise(const ExerciseRecord &exercise)
{
    for (int i = 0; i < 3; ++i) {
        QPixmap picture;
        const QString path = FileResolver::mediaFile(gPicturePath, exercise.Picture[size_t(i)]);
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            QImageReader reader(path);
            picture = QPixmap::fromImage(reader.read()); // an unreadable picture stays empty
        }
        Image1[size_t(i)]->setPixmap(picture);
        txtInstr[size_t(i)]->setPlainText(exercise.Instruct[size_t(i)]);
    }
}

// Returns the handle of the opened clip, or 0 on failure, in which case nWidth and nHeight keep
// their values. A clip already open is closed first, even if the new one then fails to open.
qint16 frmExerciseParams::nFuncOpenMedia(QWidget *hwnd, const QString &szFileName, qint16 &nWidth, qint16 &nHeight,
                                         qint32 lBegFrame, qint32 lEndFrame)
{
    VideoPlayback &video = videoPlayback();
    if (hMedia != 0)
        hMedia = video.close(hMedia); // one clip at a time
    const qint16 h = video.open(hwnd, szFileName, lBegFrame, lEndFrame);
    if (h != 0) {
        const QSize size = video.videoSize(h);
        // The size returned is that of the frame, 2 pixels wider and 19 higher than the video: 320
        // x 240 gives 322 x 259. The limits keep it within qint16.
        nWidth = qint16(std::clamp(size.width() + 2, 0, 32767));
        nHeight = qint16(std::clamp(size.height() + 19, 0, 32767));
        video.setPos(h, 0, 0);
        video.show(h);
    }
    return h;
}

void frmExerciseParams::cmdControl_Click(int index)
{
    VideoPlayback &video = videoPlayback();
    switch (index) {
    case kOpen: {
        // Without a file, hMedia and the frame stay as they are.
        if (video.fileDoesNotExist(MovieFile))
            return;
        qint16 w = 0;
        qint16 h = 0;
        // The sizes come back through w and h and count only when the handle is not 0.
        hMedia = nFuncOpenMedia(MovFrame, MovieFile, w, h, 0, 0);
        if (hMedia != 0)
            MovFrame->resize(fitted(w, h, movieRoom()));
        break;
    }
    case kPlay:
        video.play(hMedia);
        break;
    case kPause:
        video.pause(hMedia);
        break;
    case kStop:
        video.stop(hMedia);
        break;
    case kRewind:
        video.rewind(hMedia);
        break;
    case kClose:
        // Nothing is closed twice: the handle is replaced by the result of close, and 0 skips the
        // call.
        if (hMedia != 0)
            hMedia = video.close(hMedia);
        break;
    default:
        break;
    }
}

// Converts all three boxes before storing a value, so one bad entry leaves CurExercise unchanged.
// The first bad box is named in a message and gets the focus.
bool frmExerciseParams::readNumbers()
{
    struct Box
    {
        QComboBox *list;
        const char *name;
        qint16 *value;
    };
    // The order decides which bad entry is reported first: repetitions, then sets, then hold time.
    const Box boxes[3] = {{RepsList, "Repetitions", &CurExercise.Reps},
                          {SetsList, "Sets", &CurExercise.Sets},
                          {HoldList, "Hold (secs)", &CurExercise.Hold}};
    qint16 values[3] = {};
    for (int i = 0; i < 3; ++i) {
        try {
            values[i] = NullToInt(db::Value(boxes[i].list->currentText()));
        } catch (const AppError &) {
            MsgBox(QStringLiteral("%1: enter a number from -32768 to 32767.").arg(QString::fromLatin1(boxes[i].name)),
                   MsgButtons::OK, MsgIcon::Exclamation);
            boxes[i].list->setFocus();
            return false;
        }
    }
    for (int i = 0; i < 3; ++i)
        *boxes[i].value = values[i];
    return true;
}

// For a program exercise this is the slot it is in now, negative when it has left the program; for
// a library exercise it is the index it was opened with.
int frmExerciseParams::targetIndex() const
{
    return m_source == ParamsSource::ProgramSlot ? ProgramSlots::slotOf(m_entry) : m_index;
}

// The result tells whether the dialog may close, not whether something was stored.
bool frmExerciseParams::writeTarget()
{
    // The selection window may be closed, so it is checked before each use.
    auto *selection = WindowRegistry::find<frmExerciseSelection>();
    if (m_source == ParamsSource::ProgramSlot) {
        // The exercise it was opened for, wherever drags have moved it since.
        const int slot = ProgramSlots::slotOf(m_entry);
        // Besides having a slot, the exercise there must still be the one that was loaded, since
        // the contents of a slot can be replaced while the dialog is open.
        if (slot < 0 || gProgram.Exercises[size_t(slot)].ExerciseID != m_loaded.ExerciseID) {
            MsgBox(QStringLiteral("The program has changed since this exercise was opened, so its settings cannot be "
                                  "stored. Open the exercise again."),
                   MsgButtons::OK, MsgIcon::Exclamation);
            return true; // the target is gone: the dialog closes with nothing written
        }
        gProgram.Exercises[size_t(slot)] = CurExercise;
        gProgram.Modified = true;
        // Only the caption is renewed: the dialog changes numbers and instruction texts, so the
        // slot's picture and text colour stay valid.
        if (selection && size_t(slot) < selection->DescLabel.size())
            selection->DescLabel[size_t(slot)]->setText(ExerciseTileCaption(slot));
        mainWindow().SetStatusBarReady();
        return true;
    }
    // Checked before gTmpExercise is overwritten, and the reason why the result of appending can
    // be ignored further down.
    if (gNumExercises >= kMaxExercises) {
        MsgBox(QStringLiteral("No room for more exercises.\r\nPlease delete one first."), MsgButtons::OK,
               MsgIcon::Information, QStringLiteral("Exercise list full"));
        return false; // stays open: a slot may be freed and OK pressed again
    }
    // The slot is filled and the count raised in one step, before anything lets events in.
    gTmpExercise = CurExercise;
    if (selection)
        selection->AppendFromTmp(); // draws the slot, then the status
    else
        ProgramSlots::appendFromTmp();
    return true;
}

void frmExerciseParams::cmdOKCancel_Click(int index)
{
    if (index == kOK) {
        // The numbers are checked first; on a bad one the dialog stays open and nothing has been
        // taken over.
        if (!readNumbers())
            return;
        for (int i = 0; i < 3; ++i)
            CurExercise.Instruct[size_t(i)] = txtInstr[size_t(i)]->toPlainText();
        // Message boxes and the status refresh inside writeTarget let events run, which may
        // destroy this dialog. The guarded pointer shows that, and no member may be used
        // afterwards.
        const QPointer<frmExerciseParams> self(this);
        if (!writeTarget())
            return;
        if (!self)
            return;
    } else if (index != kCancel) {
        return;
    }
    unloadForm();
}

// The clip is closed while the frame it plays in still exists. Closing is never refused.
bool frmExerciseParams::queryUnload()
{
    cmdControl_Click(kClose);
    return true;
}
