#include "core/services/VideoPlayback.h"

#include "core/services/Services.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// Until the program installs its player: every clip counts as one that cannot be opened.
class NoPlayback : public VideoPlayback
{
public:
    qint16 open(QWidget *, const QString &, qint32, qint32) override { return 0; }
    QSize videoSize(qint16) override { return {}; }
    void setPos(qint16, int, int) override {}
    void show(qint16) override {}
    void play(qint16) override {}
    void pause(qint16) override {}
    void stop(qint16) override {}
    void rewind(qint16) override {}
    qint16 close(qint16) override { return 0; }
};

quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(p));
}

} // namespace

bool VideoPlayback::fileDoesNotExist(const QString &path)
{
    return path.isEmpty() || !QFileInfo(path).isFile();
}

VideoPlayback &videoPlayback()
{
    static NoPlayback none;
    return ServiceSlots::currentOr<VideoPlayback>(none);
}

QSize AviFrameSize(const QString &path)
{
    // RIFF "AVI " → LIST "hdrl" → "avih": width and height at offsets 32 and 36 of the
    // chunk data. The main header comes first in every AVI file, so a few hundred bytes do.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(512);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "AVI ")
        return {};
    qsizetype pos = 12;
    while (pos + 8 <= head.size()) {
        const QByteArray id = head.mid(pos, 4);
        const quint32 size = le32(head.constData() + pos + 4);
        if (id == "LIST") {
            if (pos + 12 > head.size())
                return {};
            if (head.mid(pos + 8, 4) == "hdrl") {
                pos += 12; // into the list
                continue;
            }
        } else if (id == "avih") {
            if (size < 40 || pos + 8 + 40 > head.size())
                return {};
            const char *data = head.constData() + pos + 8;
            const quint32 w = le32(data + 32);
            const quint32 h = le32(data + 36);
            if (w == 0 || h == 0 || w > 32767 || h > 32767)
                return {};
            return QSize(int(w), int(h));
        }
        pos += 8 + qsizetype(size) + (size & 1);
    }
    return {};
}
