#pragma once

#include "core/services/VideoPlayback.h"
#include "support/InstalledAs.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

// Plays nothing: records every clip call ("open 1.AVI", "play 1", ...) and answers with
// a chosen clip size. Installs itself for its lifetime.
class FakeVideoPlayback : public VideoPlayback
{
public:
    bool fileDoesNotExist(const QString &path) override;
    qint16 open(QWidget *parent, const QString &path, qint32 begFrame, qint32 endFrame) override;
    QSize videoSize(qint16 handle) override;
    void setPos(qint16 handle, int x, int y) override;
    void show(qint16 handle) override;
    void play(qint16 handle) override { calls << QStringLiteral("play %1").arg(handle); }
    void pause(qint16 handle) override { calls << QStringLiteral("pause %1").arg(handle); }
    void stop(qint16 handle) override { calls << QStringLiteral("stop %1").arg(handle); }
    void rewind(qint16 handle) override { calls << QStringLiteral("rewind %1").arg(handle); }
    qint16 close(qint16 handle) override;

    int count(const QString &prefix) const;

    QStringList calls; // file names only, so tests need not know the folder
    QSize clipSize{160, 120};
    bool opens = true;        // false: every open fails, as without a media backend
    QPointer<QWidget> parent; // the window the last clip was opened in
    qint16 lastHandle = 0;

private:
    InstalledAs<VideoPlayback> m_installed{*this};
};
