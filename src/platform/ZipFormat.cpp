/*
 * Builds Zip records as little-endian bytes, lays them and the deflated data out over piece files,
 * and checks such a stream when it is read back. With PieceWriter, start() comes first, placeOf()
 * tells the disk and offset a record will get before record() writes it, and finish() comes last.
 * StreamVerifier gathers whatever feed() is given in a buffer and moves from the optional split
 * marker through the members to the central directory, where checking stops.
 */
#include "platform/ZipFormat.h"

#include <QDir>

#include <cstring>

namespace ZipFormat {

namespace {

constexpr quint16 kVersionNeeded = 20;
constexpr quint16 kVersionMadeBy = (3 << 8) | 30; // Unix, 3.0

} // namespace

void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
}

// The casts to quint8 matter where char is signed: a byte of 0x80 or more would otherwise turn
// negative and set all the upper bits.
quint16 get16(const char *p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

quint32 get32(const char *p)
{
    return quint32(get16(p)) | (quint32(get16(p + 2)) << 16);
}

void dosDateTime(const QDateTime &when, quint16 &date, quint16 &time)
{
    const QDateTime t = when.isValid() ? when.toLocalTime() : QDateTime::currentDateTime();
    const QDate d = t.date();
    const QTime tm = t.time();
    // The year has seven bits counted from 1980, hence the last year 2107.
    const int year = qBound(1980, d.year(), 2107);
    // 15 March 2024 gives (44 << 9) | (3 << 5) | 15 = 0x586F.
    date = quint16(((year - 1980) << 9) | (d.month() << 5) | d.day());
    // Seconds are kept in steps of two to fit five bits: 13:45:31 stores 15 and reads back as
    // 13:45:30.
    time = quint16((tm.hour() << 11) | (tm.minute() << 5) | (tm.second() / 2));
}

namespace {

// The fields a member's local and central headers share, from the version needed to
// the name's length.
void putFileFields(QByteArray &b, const Member &m)
{
    put16(b, kVersionNeeded);
    // No flag announces sizes after the data, so the CRC and both sizes must be known before the
    // local header is built.
    put16(b, 0); // flags
    put16(b, 8); // deflated
    put16(b, m.dosTime);
    put16(b, m.dosDate);
    put32(b, m.crc);
    put32(b, m.compressedSize);
    put32(b, m.size);
    put16(b, quint16(m.name.size()));
}

} // namespace

QByteArray localHeader(const Member &m)
{
    QByteArray b;
    put32(b, kLocalSig);
    putFileFields(b, m);
    put16(b, 0); // extra
    b.append(m.name);
    return b;
}

QByteArray centralHeader(const Member &m)
{
    QByteArray b;
    put32(b, kCentralSig);
    put16(b, kVersionMadeBy);
    putFileFields(b, m);
    put16(b, 0); // extra
    put16(b, 0); // comment
    put16(b, quint16(m.disk));
    put16(b, 0);                      // internal attributes
    // The upper half holds the Unix mode, which readers take as such because the version made by
    // names Unix.
    put32(b, quint32(0100600) << 16); // a regular file, private
    put32(b, m.offset);
    b.append(m.name);
    return b;
}

QByteArray endRecord(const EndRecord &e)
{
    QByteArray end;
    put32(end, kEndSig);
    put16(end, quint16(e.lastDisk));
    put16(end, quint16(e.directoryDisk));
    put16(end, quint16(e.entriesOnLastDisk));
    put16(end, quint16(e.entries));
    put32(end, e.directorySize);
    put32(end, e.directoryOffset);
    put16(end, 0);
    return end;
}

bool PieceWriter::start()
{
    if (!openPiece())
        return false;
    // The marker counts as used space, so the first local header of a split archive lies at offset
    // 4.
    if (m_pieceSize > 0) {
        QByteArray sig;
        put32(sig, kSplitSig);
        return write(sig.constData(), sig.size());
    }
    return true;
}

PieceWriter::Place PieceWriter::placeOf(qint64 size) const
{
    // An exact fit stays: with pieces of 100 bytes and 60 used, a record of 40 goes to offset 60,
    // one of 41 to offset 0 of the next disk.
    if (m_pieceSize > 0 && m_used + size > m_pieceSize)
        return {disk() + 1, 0};
    return {disk(), quint32(m_used)};
}

bool PieceWriter::record(const QByteArray &bytes)
{
    // The place is worked out again here, so one asked for earlier holds only if nothing was
    // written in between.
    if (placeOf(bytes.size()).disk != disk() && !openPiece())
        return false;
    return write(bytes.constData(), bytes.size());
}

bool PieceWriter::data(const char *p, qint64 n)
{
    while (n > 0) {
        // A full piece is replaced only when more data is waiting, so data ending right at the
        // limit leaves no empty piece behind. With 90 of 100 bytes used, 25 bytes are cut into 10
        // and 15.
        if (m_pieceSize > 0 && m_used >= m_pieceSize && !openPiece())
            return false;
        const qint64 room = m_pieceSize > 0 ? m_pieceSize - m_used : n;
        const qint64 k = qMin(room, n);
        if (!write(p, k))
            return false;
        p += k;
        n -= k;
    }
    return true;
}

bool PieceWriter::finish()
{
    // Flushing first brings out a failed write of buffered bytes, which close() would not return.
    if (!m_file.flush())
        return false;
    m_file.close();
    return true;
}

bool PieceWriter::openPiece()
{
    if (m_file.isOpen()) {
        if (!m_file.flush())
            return false;
        m_file.close();
    }
    // File names count from 1 but disks from 0: piece_1 is disk 0.
    m_paths << QDir(m_folder).filePath(QStringLiteral("piece_%1").arg(m_paths.size() + 1));
    m_file.setFileName(m_paths.back());
    m_used = 0;
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool PieceWriter::write(const char *p, qint64 n)
{
    if (m_file.write(p, n) != n)
        return false;
    m_used += n;
    return true;
}

StreamVerifier::StreamVerifier(std::function<void(const QString &, qint64)> testing) : m_testing(std::move(testing))
{
    // Zeroed allocator fields make zlib use its own memory functions.
    std::memset(&m_z, 0, sizeof m_z);
}

StreamVerifier::~StreamVerifier()
{
    // Frees zlib's state when the stream stopped in the middle of a member.
    if (m_inflating)
        inflateEnd(&m_z);
}

// True may just mean that more bytes are needed; a failure is remembered, so every later call
// returns false as well.
bool StreamVerifier::feed(const char *p, qint64 n)
{
    m_buffer.append(p, n);
    for (;;) {
        if (m_failed)
            return false;
        bool goOn = false;
        switch (m_state) {
        case State::Start:
            goOn = takeStart();
            break;
        case State::Header:
            goOn = takeHeader();
            break;
        case State::Data:
            goOn = takeData();
            break;
        case State::Central:
            // The directory is not checked, and dropping its bytes keeps the buffer from growing.
            m_buffer.clear();
            return true;
        }
        if (!goOn)
            return !m_failed;
    }
}

// The marker of a split archive, when there is one.
bool StreamVerifier::takeStart()
{
    if (m_buffer.size() < 4)
        return false;
    // Without the marker the four bytes stay in the buffer for takeHeader().
    if (get32(m_buffer.constData()) == kSplitSig)
        m_buffer.remove(0, 4);
    m_state = State::Header;
    return true;
}

// A member's local header, or the start of the central directory.
bool StreamVerifier::takeHeader()
{
    if (m_buffer.size() < 4)
        return false;
    const quint32 sig = get32(m_buffer.constData());
    if (sig == kCentralSig) {
        m_state = State::Central;
        return true;
    }
    if (sig != kLocalSig)
        return fail();
    if (m_buffer.size() < kLocalHeaderSize)
        return false;
    const char *h = m_buffer.constData();
    const int nameLength = get16(h + 26);
    const int extraLength = get16(h + 28);
    // Nothing is removed until the header, name and extra field are all there, so the step can
    // start over when more bytes come.
    if (m_buffer.size() < kLocalHeaderSize + nameLength + extraLength)
        return false;
    if (get16(h + 8) != 8)
        return fail();
    m_crc = get32(h + 14);
    m_remaining = get32(h + 18);
    m_size = get32(h + 22);
    const QString name = QString::fromUtf8(h + kLocalHeaderSize, nameLength);
    m_buffer.remove(0, int(kLocalHeaderSize) + nameLength + extraLength);
    if (m_testing)
        m_testing(name, m_size);
    // Negative window bits select raw deflate, as Zip members carry no zlib header or trailer.
    if (inflateInit2(&m_z, -MAX_WBITS) != Z_OK)
        return fail();
    m_inflating = true;
    m_actualCrc = crc32(0, nullptr, 0);
    m_actualSize = 0;
    m_ended = false;
    m_state = State::Data;
    return true;
}

// A member's deflated data; once it is all in, its size and CRC must be the header's.
bool StreamVerifier::takeData()
{
    const qint64 k = qMin<qint64>(m_remaining, m_buffer.size());
    // A member with no compressed bytes passes on and fails below, since its deflate stream never
    // reached an end.
    if (k == 0 && m_remaining > 0)
        return false;
    if (!inflateChunk(m_buffer.constData(), k))
        return fail();
    m_buffer.remove(0, int(k));
    m_remaining -= k;
    if (m_remaining > 0)
        return false;
    // Released before the comparison, so a mismatch leaves nothing for the destructor to free.
    inflateEnd(&m_z);
    m_inflating = false;
    if (!m_ended || m_actualCrc != m_crc || m_actualSize != m_size)
        return fail();
    ++m_verified;
    m_state = State::Header;
    return true;
}

bool StreamVerifier::fail()
{
    m_failed = true;
    return false;
}

bool StreamVerifier::inflateChunk(const char *p, qint64 n)
{
    unsigned char out[16384];
    m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(p));
    m_z.avail_in = uInt(n);
    do {
        m_z.next_out = out;
        m_z.avail_out = sizeof out;
        const int rc = inflate(&m_z, Z_NO_FLUSH);
        // Z_BUF_ERROR only means that no progress was possible for now, so it is no failure.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            return false;
        const uInt produced = uInt(sizeof out) - m_z.avail_out;
        m_actualCrc = crc32(m_actualCrc, out, produced);
        m_actualSize += produced;
        if (rc == Z_STREAM_END) {
            m_ended = true;
            // Bytes left over after the deflate stream's end mean that the header's compressed
            // size was too large.
            return m_z.avail_in == 0;
        }
        // A full output buffer may hide more output, so the loop runs again even without input; a
        // call that then produces nothing ends it.
        if (rc == Z_BUF_ERROR && m_z.avail_out != 0)
            break;
    } while (m_z.avail_in > 0 || m_z.avail_out == 0);
    return true;
}

} // namespace ZipFormat
