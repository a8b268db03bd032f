#pragma once

// The clip calls of the parameters dialog: test that a clip file exists, open a clip in a
// video window inside a parent window, read its size, place and show it, play, pause,
// stop, rewind and close it. Clips are known by a handle; 0 means none, and every call
// with handle 0 does nothing. src/app/main.cpp installs the QtMultimedia player, tests a
// fake (see core/services/Services.h).

#include <QSize>
#include <QString>

class QWidget;

class VideoPlayback
{
public:
    virtual ~VideoPlayback() = default;
    // True when no ordinary file exists at the path (a folder counts as none).
    virtual bool fileDoesNotExist(const QString &path);
    // The handle of the opened clip, its video window a hidden child of parent; 0 when
    // the clip cannot be opened. Frames begFrame .. endFrame; 0, 0 for the whole clip.
    virtual qint16 open(QWidget *parent, const QString &path, qint32 begFrame, qint32 endFrame) = 0;
    // The video window's size in pixels, known as soon as the clip is open.
    virtual QSize videoSize(qint16 handle) = 0;
    virtual void setPos(qint16 handle, int x, int y) = 0;
    virtual void show(qint16 handle) = 0;
    virtual void play(qint16 handle) = 0;
    virtual void pause(qint16 handle) = 0;
    virtual void stop(qint16 handle) = 0;
    virtual void rewind(qint16 handle) = 0;
    // Closes the clip and its window; the new handle, 0 after a successful close.
    virtual qint16 close(qint16 handle) = 0;
};

// The installed player. Without one no clip ever opens (open answers 0).
VideoPlayback &videoPlayback();

// The frame size an AVI file declares in its main header; an invalid size when the file
// is no readable AVI.
QSize AviFrameSize(const QString &path);
