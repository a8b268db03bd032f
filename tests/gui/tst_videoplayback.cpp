// The clip layer on QtMultimedia: the size read from the AVI header, and one real run
// of a sample clip in the parameters dialog (skipped where no media backend exists).

#include "core/model/modGlobals.h"
#include "core/services/Services.h"
#include "core/services/VideoPlayback.h"
#include "gui/Application.h"
#include "gui/WindowRegistry.h"
#include "platform/QtVideoPlayback.h"
#include "programs/ExerciseTileFrame.h"
#include "programs/frmExerciseParams.h"
#include "programs/frmExerciseSelection.h"
#include "support/GuiHarness.h"

#include <QFile>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QtEndian>

#include <memory>

class tst_VideoPlayback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Application::applyDesignedFonts(); } // the windows' own font
    void frameSizeFromTheAviHeader();
    void sampleClipPlaysWithTheButtonsBelowIt();
};

namespace {

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, reinterpret_cast<uchar *>(b.data()));
    return b;
}

// RIFF "AVI " with a list "hdrl" holding the main header of w x h.
QByteArray aviHeader(quint32 w, quint32 h)
{
    QByteArray avih(56, '\0');
    qToLittleEndian(w, reinterpret_cast<uchar *>(avih.data() + 32));
    qToLittleEndian(h, reinterpret_cast<uchar *>(avih.data() + 36));
    const QByteArray list = QByteArray("hdrl") + "avih" + le32(quint32(avih.size())) + avih;
    const QByteArray body = QByteArray("AVI ") + "JUNK" + le32(3) + "abc" + '\0' + "LIST" + le32(quint32(list.size()))
                            + list;
    return QByteArray("RIFF") + le32(quint32(body.size())) + body;
}

} // namespace

void tst_VideoPlayback::frameSizeFromTheAviHeader()
{
    QTemporaryDir dir;
    const auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    QCOMPARE(AviFrameSize(write(QStringLiteral("a.avi"), aviHeader(352, 288))), QSize(352, 288));
    QVERIFY(!AviFrameSize(write(QStringLiteral("cut.avi"), aviHeader(352, 288).left(60))).isValid());
    QVERIFY(!AviFrameSize(write(QStringLiteral("wav.avi"), QByteArray("RIFF\x10\0\0\0WAVEfmt "))).isValid());
    QVERIFY(!AviFrameSize(dir.filePath(QStringLiteral("missing.avi"))).isValid());
    QCOMPARE(AviFrameSize(QStringLiteral(CORVANE_TEST_MEDIUM_DIR "/MOVIE/1.AVI")), QSize(160, 120));

    // A folder is no clip file, and handle 0 does nothing.
    QtVideoPlayback video;
    QVERIFY(video.fileDoesNotExist(dir.path()));
    QCOMPARE(video.open(nullptr, QStringLiteral(CORVANE_TEST_MEDIUM_DIR "/MOVIE/1.AVI"), 0, 0), qint16(0));
    video.play(0);
    QCOMPARE(video.close(0), qint16(0));
}

void tst_VideoPlayback::sampleClipPlaysWithTheButtonsBelowIt()
{
    if (!QtVideoPlayback::backendAvailable())
        QSKIP("no QtMultimedia backend is installed here");
    QtVideoPlayback video; // the real layer, not the harness's fake; it outlives the windows
    auto harness = std::make_unique<GuiHarness>(QSize(1100, 900));
    auto installed = std::make_unique<ServiceInstaller>();
    installed->install<VideoPlayback>(video);
    gIconPath = QStringLiteral(CORVANE_TEST_PROGRAM_DIR "/ICON/");
    gPicturePath = QStringLiteral(CORVANE_TEST_MEDIUM_DIR "/PICTURE/");
    gMoviePath = QStringLiteral(CORVANE_TEST_MEDIUM_DIR "/MOVIE/");
    gSelectionMode = SelectionMode::PatientProgram;
    auto *selection = WindowRegistry::show<frmExerciseSelection>();
    selection->InitExerciseSelection(false);
    int tile = -1;
    for (int i = 0; i < gNumLibrary && tile < 0; ++i)
        if (!gLibrary[size_t(i)].Movie.isEmpty())
            tile = i;
    QVERIFY(tile >= 0);
    selection->VScroll1->setValue(tile / ExerciseTileFrame::kColumns);
    QTest::mouseDClick(selection->SrcFrame, Qt::LeftButton, {}, selection->SrcFrame->imageRect(tile).center());
    frmExerciseParams *d = WindowRegistry::find<frmExerciseParams>();
    QVERIFY(d);
    QVERIFY(d->hMedia != 0);
    QMediaPlayer *player = video.player(d->hMedia);
    QVERIFY(player);
    // Before the first Play the clip window shows the first frame, not black, and keeps
    // it once the clip has loaded (the video window shows a paused frame only for a moment).
    auto *still = d->MovFrame->findChild<QWidget *>(QStringLiteral("clipStill"));
    QVERIFY(still);
    const auto showsStill = [still, d] {
        auto *videoWindow = d->MovFrame->findChild<QVideoWidget *>();
        return still->isVisible() && videoWindow && !videoWindow->isVisible();
    };
    QTRY_VERIFY_WITH_TIMEOUT(showsStill() || player->error() != QMediaPlayer::NoError, 10000);
    QCOMPARE(player->error(), QMediaPlayer::NoError);
    QTest::qWait(300);
    QVERIFY(showsStill());
    QCOMPARE(still->geometry(), d->MovFrame->rect());
    // the picture is the clip's first frame: not one colour all over
    const QImage firstFrame = still->grab().toImage();
    QVERIFY(firstFrame.pixel(firstFrame.width() / 8, firstFrame.height() / 3)
            != firstFrame.pixel(firstFrame.width() * 7 / 8, firstFrame.height() / 3));
    d->cmdControl[1]->click(); // Play
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0 || player->error() != QMediaPlayer::NoError, 10000);
    if (player->error() != QMediaPlayer::NoError)
        QSKIP(qPrintable(QStringLiteral("the media backend cannot play the sample clip: ") + player->errorString()));
    QVERIFY(!still->isVisible());
    QVERIFY(d->MovFrame->findChild<QVideoWidget *>()->isVisible());
    QCOMPARE(d->MovFrame->size(), QSize(162, 139));

    // The four buttons lie whole below the picture and inside the dialog.
    const QRect picture(d->MovFrame->mapTo(d, QPoint(0, 0)), d->MovFrame->size());
    for (int i : {1, 2, 3, 5}) {
        QPushButton *b = d->cmdControl[size_t(i)];
        QVERIFY(b->isVisible());
        const QRect r(b->mapTo(d, QPoint(0, 0)), b->size());
        QVERIFY2(d->rect().contains(r), qPrintable(b->text()));
        QVERIFY2(r.top() > picture.bottom(), qPrintable(b->text()));
    }
    QTest::qWait(300);
    const QString shotDir = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    if (!shotDir.isEmpty()) {
        // From the screen: the video is drawn in a window of its own that grab() misses.
        QWidget *frame = d->frame();
        const QRect onScreen(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, onScreen.x(), onScreen.y(),
                                                                          onScreen.width(), onScreen.height());
        QVERIFY(shot.save(shotDir + QStringLiteral("/exercise-params-playing.png")));
    }
    d->cmdControl[3]->click(); // Stop: back at the first frame, shown
    QTRY_VERIFY_WITH_TIMEOUT(player->position() == 0, 10000);
    QTest::qWait(200);
    QVERIFY(showsStill());
    d->unloadForm();
    QVERIFY(!video.player(1));
    harness.reset();
    installed.reset();
}

QTEST_MAIN(tst_VideoPlayback)
#include "tst_videoplayback.moc"
