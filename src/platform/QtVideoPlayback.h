#pragma once

// Clips played through QtMultimedia: one media player and one video widget per handle.
// Without a media backend nothing opens (handle 0), as for a clip that cannot be read.

#include "core/services/VideoPlayback.h"

#include <QMap>
#include <QPointer>

class QMediaPlayer;
class QVideoWidget;

class QtVideoPlayback : public VideoPlayback
{
public:
    QtVideoPlayback();
    ~QtVideoPlayback() override;

    qint16 open(QWidget *parent, const QString &path, qint32 begFrame, qint32 endFrame) override;
    QSize videoSize(qint16 handle) override;
    void setPos(qint16 handle, int x, int y) override;
    void show(qint16 handle) override;
    void play(qint16 handle) override;
    void pause(qint16 handle) override;
    void stop(qint16 handle) override;
    void rewind(qint16 handle) override;
    qint16 close(qint16 handle) override;

    // Whether a media backend is there to play anything.
    static bool backendAvailable();
    // The player behind a handle (tests look at its state); nullptr when none.
    QMediaPlayer *player(qint16 handle) const;

private:
    struct Clip
    {
        QMediaPlayer *player = nullptr;
        QPointer<QVideoWidget> widget;
        // The clip's first frame, shown in place of the video window until the clip is
        // played and again after Stop.
        QPointer<QWidget> still;
        QPointer<QWidget> parent;
        QSize size;
        bool shown = false;
        bool atStart = true;
    };
    const Clip *clip(qint16 handle) const;
    Clip *clip(qint16 handle);
    // The video window while the clip plays, else its first frame once there is one.
    void present(qint16 handle);
    qint16 freeHandle() const;

    QMap<qint16, Clip> m_clips;
};
