/*
 * Turns each clip call into a line of text in one shared list, so a test can check both the calls
 * and their order.
 */
#include "support/FakeVideoPlayback.h"

#include <QFileInfo>

namespace {
QString nameOf(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("(none)") : QFileInfo(path).fileName();
}
} // namespace

bool FakeVideoPlayback::fileDoesNotExist(const QString &path)
{
    calls << QStringLiteral("exists %1").arg(nameOf(path));
    // The answer comes from the base class; only the recording is added.
    return VideoPlayback::fileDoesNotExist(path);
}

qint16 FakeVideoPlayback::open(QWidget *parentWindow, const QString &path, qint32 begFrame, qint32 endFrame)
{
    calls << QStringLiteral("open %1 %2 %3").arg(nameOf(path)).arg(begFrame).arg(endFrame);
    // A refused open is still recorded, but leaves parent and lastHandle as they were.
    if (!opens)
        return 0;
    parent = parentWindow;
    // Handles run 1, 2, 3 and are not reused after close; 0 is kept for failure.
    return lastHandle = qint16(lastHandle + 1);
}

QSize FakeVideoPlayback::videoSize(qint16 handle)
{
    calls << QStringLiteral("size %1").arg(handle);
    return clipSize;
}

void FakeVideoPlayback::setPos(qint16 handle, int x, int y)
{
    calls << QStringLiteral("setPos %1 %2 %3").arg(handle).arg(x).arg(y);
}

void FakeVideoPlayback::show(qint16 handle)
{
    calls << QStringLiteral("show %1").arg(handle);
}

qint16 FakeVideoPlayback::close(qint16 handle)
{
    calls << QStringLiteral("close %1").arg(handle);
    return 0;
}

int FakeVideoPlayback::count(const QString &prefix) const
{
    int n = 0;
    // Matches by prefix, so "play 1" would also count "play 10".
    for (const QString &c : calls)
        n += c.startsWith(prefix) ? 1 : 0;
    return n;
}
