#include "platform/QtVideoPlayback.h"

#include <QEvent>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPainter>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace {

// Keeps the video window as large as its parent, whatever size the parent takes.
class FillParent : public QObject
{
public:
    FillParent(QWidget *video, QWidget *parent) : QObject(video), m_video(video)
    {
        parent->installEventFilter(this);
        fit(parent);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            fit(static_cast<QWidget *>(watched));
        return false;
    }

private:
    void fit(QWidget *parent) { m_video->resize(parent->size() - QSize(m_video->x(), m_video->y())); }
    QWidget *m_video;
};

// A still picture drawn as the video window draws its frames: whole, centred, on black.
class StillFrame : public QWidget
{
public:
    using QWidget::QWidget;
    bool hasPicture() const { return !m_picture.isNull(); }
    void setPicture(const QImage &picture)
    {
        m_picture = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_picture.isNull())
            return;
        const QSize size = m_picture.size().scaled(this->size(), Qt::KeepAspectRatio);
        QRect place(QPoint(0, 0), size);
        place.moveCenter(rect().center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, m_picture);
    }

private:
    QImage m_picture;
};

// A clip whose header gives no size still gets a window of the sample clips' size.
constexpr QSize kFallbackSize(160, 120);

} // namespace

QtVideoPlayback::QtVideoPlayback() = default;

QtVideoPlayback::~QtVideoPlayback()
{
    for (const Clip &c : std::as_const(m_clips)) {
        delete c.widget.data();
        delete c.still.data();
        delete c.player;
    }
}

bool QtVideoPlayback::backendAvailable()
{
    QMediaPlayer probe;
    return probe.isAvailable();
}

qint16 QtVideoPlayback::freeHandle() const
{
    for (int h = 1; h <= 32767; ++h)
        if (!m_clips.contains(qint16(h)))
            return qint16(h);
    return 0;
}

const QtVideoPlayback::Clip *QtVideoPlayback::clip(qint16 handle) const
{
    auto it = m_clips.constFind(handle);
    return handle != 0 && it != m_clips.cend() ? &it.value() : nullptr;
}

QtVideoPlayback::Clip *QtVideoPlayback::clip(qint16 handle)
{
    auto it = m_clips.find(handle);
    return handle != 0 && it != m_clips.end() ? &it.value() : nullptr;
}

QMediaPlayer *QtVideoPlayback::player(qint16 handle) const
{
    const Clip *c = clip(handle);
    return c ? c->player : nullptr;
}

qint16 QtVideoPlayback::open(QWidget *parent, const QString &path, qint32 begFrame, qint32 endFrame)
{
    Q_UNUSED(begFrame);
    Q_UNUSED(endFrame); // the whole clip is all the program asks for
    if (!parent || fileDoesNotExist(path))
        return 0;
    const qint16 handle = freeHandle();
    if (handle == 0)
        return 0;
    auto player = std::make_unique<QMediaPlayer>();
    if (!player->isAvailable())
        return 0;
    Clip c;
    c.size = AviFrameSize(path);
    if (!c.size.isValid())
        c.size = kFallbackSize;
    c.parent = parent;
    auto *widget = new QVideoWidget(parent);
    widget->setAspectRatioMode(Qt::KeepAspectRatio);
    widget->hide();
    widget->resize(c.size);
    new FillParent(widget, parent);
    c.widget = widget;
    player->setVideoOutput(widget);
    // A paused clip's frame shows in the video window only for a moment (the backend clears
    // it, and a resize of the window leaves it black), and a pause asked while the clip
    // loads gives none at all. So a player of its own, with no window and no sound, plays
    // the clip up to its first frame, which is kept as a picture.
    const QUrl source = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    auto *still = new StillFrame(parent);
    still->setObjectName(QStringLiteral("clipStill"));
    still->hide();
    new FillParent(still, parent);
    c.still = still;
    auto *grabber = new QMediaPlayer(still);
    auto *sink = new QVideoSink(grabber);
    grabber->setVideoOutput(sink);
    QObject::connect(sink, &QVideoSink::videoFrameChanged, still,
                     [this, handle, still, grabber](const QVideoFrame &frame) {
        if (still->hasPicture() || !frame.isValid())
            return;
        const QImage image = frame.toImage();
        if (image.isNull())
            return;
        still->setPicture(image);
        present(handle);
        grabber->stop();
        grabber->deleteLater();
    });
    // Only a local file: a stored name never reaches the network.
    grabber->setSource(source);
    grabber->play();
    player->setSource(source);
    c.player = player.release();
    m_clips.insert(handle, c);
    return handle;
}

QSize QtVideoPlayback::videoSize(qint16 handle)
{
    const Clip *c = clip(handle);
    return c ? c->size : QSize();
}

void QtVideoPlayback::setPos(qint16 handle, int x, int y)
{
    const Clip *c = clip(handle);
    if (!c || !c->widget)
        return;
    c->widget->move(x, y);
}

void QtVideoPlayback::show(qint16 handle)
{
    Clip *c = clip(handle);
    if (!c || !c->widget || !c->parent)
        return;
    c->shown = true;
    present(handle);
}

void QtVideoPlayback::present(qint16 handle)
{
    const Clip *c = clip(handle);
    if (!c || !c->shown || !c->widget || !c->still)
        return;
    const bool still = c->atStart && static_cast<const StillFrame *>(c->still.data())->hasPicture();
    c->still->setVisible(still);
    c->widget->setVisible(!still);
}

void QtVideoPlayback::play(qint16 handle)
{
    Clip *c = clip(handle);
    if (!c)
        return;
    c->atStart = false;
    present(handle);
    c->player->play();
}

void QtVideoPlayback::pause(qint16 handle)
{
    if (const Clip *c = clip(handle))
        c->player->pause();
}

void QtVideoPlayback::stop(qint16 handle)
{
    // Back at the start and showing the first frame again, not an empty window.
    Clip *c = clip(handle);
    if (!c)
        return;
    c->player->stop();
    c->atStart = true;
    present(handle);
}

void QtVideoPlayback::rewind(qint16 handle)
{
    if (const Clip *c = clip(handle))
        c->player->setPosition(0);
}

qint16 QtVideoPlayback::close(qint16 handle)
{
    auto it = m_clips.find(handle);
    if (handle == 0 || it == m_clips.end())
        return 0;
    Clip c = it.value();
    m_clips.erase(it);
    c.player->stop();
    c.player->setVideoOutput(static_cast<QObject *>(nullptr));
    delete c.still.data();
    delete c.widget.data();
    delete c.player;
    return 0;
}
