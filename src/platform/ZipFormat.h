#pragma once

// The records of a Zip archive as this system writes them (deflated members, Info-ZIP's
// split form, no zip64), the lay-out of an archive's byte stream in pieces of a volume's
// size, and the check of a stream read back from a volume.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <zlib.h>

#include <functional>

namespace ZipFormat {

constexpr quint32 kLocalSig = 0x04034b50;
constexpr quint32 kCentralSig = 0x02014b50;
constexpr quint32 kEndSig = 0x06054b50;
constexpr quint32 kSplitSig = 0x08074b50;
constexpr qint64 kLocalHeaderSize = 30;   // without the name
constexpr qint64 kCentralHeaderSize = 46; // without the name
constexpr qint64 kEndRecordSize = 22;

void put16(QByteArray &b, quint16 v);
void put32(QByteArray &b, quint32 v);
quint16 get16(const char *p);
quint32 get32(const char *p);

// The MS-DOS date and time of a member; an invalid time is taken as now.
void dosDateTime(const QDateTime &when, quint16 &date, quint16 &time);

struct Member
{
    QByteArray name;  // as stored
    QString dataPath; // deflated data in the staging folder
    quint32 crc = 0;
    quint32 size = 0;
    quint32 compressedSize = 0;
    quint16 dosDate = 0;
    quint16 dosTime = 0;
    int disk = 0;
    quint32 offset = 0; // of the local header, relative to its piece
};

QByteArray localHeader(const Member &m);
QByteArray centralHeader(const Member &m);

// The end of the central directory.
struct EndRecord
{
    int lastDisk = 0;
    int directoryDisk = 0;
    int entriesOnLastDisk = 0;
    int entries = 0;
    quint32 directorySize = 0;
    quint32 directoryOffset = 0;
};
QByteArray endRecord(const EndRecord &e);

// Lays the archive's byte stream out in files of at most pieceSize bytes (no limit when
// 0) in a folder. Records (headers) are never cut; data may be.
class PieceWriter
{
public:
    PieceWriter(QString folder, qint64 pieceSize) : m_folder(std::move(folder)), m_pieceSize(pieceSize) {}

    // The first piece; a split archive's (one with a piece size) starts with its marker.
    bool start();
    // Where a record of the given size goes: the piece it starts a new one when it does
    // not fit in what is left of the current one.
    struct Place
    {
        int disk = 0;
        quint32 offset = 0;
    };
    Place placeOf(qint64 size) const;
    // A record that must stay within one piece, at its placeOf().
    bool record(const QByteArray &bytes);
    bool data(const char *p, qint64 n);
    bool finish();
    int disk() const { return int(m_paths.size()) - 1; }
    const QStringList &paths() const { return m_paths; }

private:
    bool openPiece();
    bool write(const char *p, qint64 n);

    QString m_folder;
    qint64 m_pieceSize;
    QFile m_file;
    QStringList m_paths;
    qint64 m_used = 0;
};

// Reads an archive's byte stream as it comes back from the volume, piece after piece,
// and checks each member: its local header, its inflated size and its CRC. testing is
// told each member's name and size as its header is read.
class StreamVerifier
{
public:
    explicit StreamVerifier(std::function<void(const QString &, qint64)> testing);
    ~StreamVerifier();
    StreamVerifier(const StreamVerifier &) = delete;
    StreamVerifier &operator=(const StreamVerifier &) = delete;

    // False as soon as the stream does not check out.
    bool feed(const char *p, qint64 n);
    int verified() const { return m_verified; }
    bool reachedDirectory() const { return m_state == State::Central; }

private:
    enum class State { Start, Header, Data, Central };

    // Each step takes what it can from the buffer: false when it waits for more bytes
    // (or failed), true when the next state may go on.
    bool takeStart();
    bool takeHeader();
    bool takeData();
    bool fail();
    bool inflateChunk(const char *p, qint64 n);

    std::function<void(const QString &, qint64)> m_testing;
    State m_state = State::Start;
    QByteArray m_buffer;
    z_stream m_z;
    bool m_inflating = false;
    bool m_ended = false;
    bool m_failed = false;
    quint32 m_crc = 0;
    quint32 m_actualCrc = 0;
    qint64 m_remaining = 0;
    quint32 m_size = 0;
    qint64 m_actualSize = 0;
    int m_verified = 0;
};

} // namespace ZipFormat
