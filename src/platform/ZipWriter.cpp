#include "platform/ZipWriter.h"

#include "core/files/FileSync.h"
#include "core/services/ArchiveWriter.h"
#include "platform/ZipFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ZipFormat;

namespace {

constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kMinimumVolume = 1024;
// Room allowed per staged file beyond its data: blocks of the file system, the
// snapshot's journal, headers.
constexpr qint64 kStagingSlack = 64 * 1024;
const QString kStagingPrefix = QStringLiteral("~Backup-");
const QString kTempSuffix = QStringLiteral(".tmp");

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString roomText(qint64 need, qint64 free)
{
    return QStringLiteral("needs %1 KB, %2 KB free").arg((need + 1023) / 1024).arg(qMax<qint64>(0, free) / 1024);
}

// A piece this run put on the volume, known by its file so that a file of the same name
// on another medium is never taken for it.
struct PieceOnVolume
{
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
};

} // namespace

// One run of zip(): the files staged and deflated, the archive laid out in pieces, the
// pieces copied to the volume.
struct ZipWriter::Run
{
    explicit Run(ZipWriter &writer) : w(writer) {}

    ZipWriter &w;
    std::unique_ptr<QTemporaryDir> staging;
    QDir stage;
    std::vector<Member> members;
    QList<PieceOnVolume> written;
    qint64 totalInput = 0;
    qint64 doneInput = 0;
    qint64 totalWork = 1;
    qint64 doneWork = 0;
    int lastGlobal = -1;

    int execute();
    int stageAll();
    int fail(int code, const QString &why)
    {
        w.m_lastError = why;
        return code;
    }
    void global(int percent);
    int checkStagingRoom(const QString &folder);
    int stageMember(int i);
    int unreadable(const Source &src, int reason, const QString &why);
    int deflateMember(QFile &in, const QFileInfo &info, const Source &src, int i);
    int stagingFailed(const Source &src, const QString &why);
    int deflateInto(QFile &in, QFile &out, const Source &src, Member &m);
    int drainDeflate(z_stream &z, int flush, QFile &out, const Source &src, qint64 *compressed, bool *finished);
    void readingProgress(qint64 read, qint64 size, int *lastPercent);
    int prepareVolume(qint64 whole);
    int layOut(qint64 pieceSize, QStringList *staged);
    bool layOutMembers(PieceWriter &pieces);
    bool layOutDirectory(PieceWriter &pieces);
    int copyPieces(const QStringList &staged);
    int askForVolume(int number, qint64 pieceSize);
    int mayReplace(const QString &name, const QString &target);
    int copyPiece(const QString &from, const QString &target, StreamVerifier &verifier);
    int writeTemp(const QString &from, const QString &temp, uLong *pieceCrc, qint64 *pieceSize);
    int readBack(const QString &temp, uLong pieceCrc, qint64 pieceSize, StreamVerifier &verifier);
    int passChunks(QFile &file, int readFailure, const std::function<int(const char *, qint64)> &take);
    bool isPieceName(const QString &name) const;
    void removeStaleTemporaries();
    void removeWrittenPieces();
    void removeOlderPieces();
};

void ZipWriter::setVolume(const QString &folder, std::function<qint64()> capacity)
{
    m_folder = folder;
    m_capacity = std::move(capacity);
}

QString ZipWriter::dateTimeText(const QDateTime &when)
{
    return when.toLocalTime().toString(QStringLiteral("MM/dd/yy HH:mm"));
}

QStringList ZipWriter::pieceNames(int count) const
{
    const QString base = QFileInfo(m_archiveName).completeBaseName();
    QStringList names;
    for (int i = 1; i < count; ++i)
        names << QStringLiteral("%1.z%2").arg(base).arg(i, 2, 10, QChar('0'));
    names << m_archiveName;
    return names;
}

void ZipWriter::removeStaleStaging(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QStringList stale = dir.entryList({kStagingPrefix + QLatin1Char('*')},
                                            QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : stale)
        QDir(dir.filePath(name)).removeRecursively();
}

int ZipWriter::zip()
{
    m_abort = false;
    m_lastError.clear();
    Run run(*this);
    const int result = run.execute();
    if (result != Ok)
        run.removeWrittenPieces();
    else if (!m_removable)
        run.removeOlderPieces();
    return result;
}

int ZipWriter::Run::execute()
{
    if (const int rc = stageAll())
        return rc;
    qint64 whole = kEndRecordSize;
    for (const Member &m : members)
        whole += kLocalHeaderSize + m.name.size() + m.compressedSize + kCentralHeaderSize + m.name.size();
    if (const int rc = prepareVolume(whole))
        return rc;
    // One piece when the archive fits the volume, pieces of the volume's size otherwise.
    const qint64 capacity = w.m_removable && w.m_capacity ? w.m_capacity() : whole;
    const bool split = capacity < whole;
    if (split && capacity < kMinimumVolume)
        return fail(VolumeTooSmall, QStringLiteral("The volume offers %1 bytes").arg(capacity));
    QStringList staged;
    if (const int rc = layOut(split ? capacity : 0, &staged))
        return rc;
    if (const int rc = copyPieces(staged))
        return rc;
    global(100);
    return Ok;
}

// Every file read and deflated into a private folder of the staging folder, whose room
// is checked first.
int ZipWriter::Run::stageAll()
{
    QString stagingFolder = w.m_stagingFolder;
    if (stagingFolder.isEmpty() && !w.m_files.isEmpty())
        stagingFolder = QFileInfo(w.m_files.first().path).absolutePath();
    removeStaleStaging(stagingFolder);
    if (const int rc = checkStagingRoom(stagingFolder))
        return rc;
    staging = std::make_unique<QTemporaryDir>(QDir(stagingFolder).filePath(kStagingPrefix + QStringLiteral("XXXXXX")));
    if (!staging->isValid())
        return fail(StagingFailed, QStringLiteral("No staging folder could be made in '%1': %2")
                                       .arg(stagingFolder, staging->errorString()));
    stage = QDir(staging->path());

    // Sizes of the sources, for the overall progress: reading them is the first half.
    for (const Source &s : w.m_files)
        totalInput += qMax<qint64>(0, QFileInfo(s.path).size());
    for (int i = 0; i < w.m_files.size(); ++i) {
        if (const int rc = stageMember(i))
            return rc;
    }
    if (members.empty())
        return fail(StagingFailed, QStringLiteral("There is nothing to back up"));
    return Ok;
}

void ZipWriter::Run::global(int percent)
{
    percent = qBound(0, percent, 100);
    if (percent != lastGlobal && w.m_observer) {
        lastGlobal = percent;
        w.m_observer->globalProgress(percent);
    }
}

// Room for every file's deflated copy, and beside them the snapshot of the one being
// read; laying the archive out then holds it beside the largest copy still to go in.
int ZipWriter::Run::checkStagingRoom(const QString &folder)
{
    const qint64 free = freeDiskSpace(folder);
    if (free < 0)
        return Ok;
    auto noRoom = [&](const QString &name, qint64 need) {
        return fail(StagingFailed, QStringLiteral("There is no room to stage '%1' in '%2': %3")
                                       .arg(name, folder, roomText(need, free)));
    };
    qint64 compressed = 0;
    qint64 largest = 0;
    QString largestName;
    for (const Source &s : w.m_files) {
        const qint64 size = qMax<qint64>(0, QFileInfo(s.path).size());
        const qint64 bound = qint64(compressBound(uLong(size))) + kStagingSlack;
        compressed += bound;
        const qint64 need = compressed + size + kStagingSlack;
        if (need > free)
            return noRoom(s.storedName, need);
        if (bound > largest) {
            largest = bound;
            largestName = s.storedName;
        }
    }
    if (compressed + largest > free)
        return noRoom(largestName, compressed + largest);
    return Ok;
}

int ZipWriter::Run::unreadable(const Source &src, int reason, const QString &why)
{
    fail(StagingFailed, QStringLiteral("'%1' could not be read: %2").arg(src.storedName, why));
    if (w.m_observer)
        w.m_observer->skippingFile(src.storedName, reason);
    return StagingFailed;
}

// Reads one file (through its staged copy when it has one) and deflates it into the
// staging folder; the staged copy goes as soon as it is read.
int ZipWriter::Run::stageMember(int i)
{
    const Source &src = w.m_files[i];
    const QFileInfo info(src.path);
    if (!info.exists())
        return unreadable(src, FileNotFound, QStringLiteral("it does not exist"));
    QString readPath = src.path;
    if (src.stage) {
        readPath = stage.filePath(QStringLiteral("source_%1").arg(i));
        QString why;
        if (!src.stage(readPath, &why)) {
            QFile::remove(readPath);
            return unreadable(src, UnableToOpen, why);
        }
    }
    QFile in(readPath);
    if (!in.open(QIODevice::ReadOnly))
        return unreadable(src, UnableToOpen, in.errorString());
    const int rc = deflateMember(in, info, src, i);
    in.close();
    if (src.stage)
        QFile::remove(readPath);
    return rc;
}

int ZipWriter::Run::deflateMember(QFile &in, const QFileInfo &info, const Source &src, int i)
{
    const qint64 size = in.size();
    if (size >= qint64(0xffffffffLL))
        return fail(FileTooLarge, QStringLiteral("%1 is too large for the archive").arg(src.storedName));
    Member m;
    m.size = quint32(size);
    dosDateTime(info.lastModified(), m.dosDate, m.dosTime);
    QString shownName = src.storedName;
    if (w.m_observer)
        w.m_observer->addingFile(shownName, size, dateTimeText(info.lastModified()));
    if (w.m_abort)
        return Aborted;
    m.name = src.storedName.toUtf8();
    m.dataPath = stage.filePath(QStringLiteral("member_%1").arg(i));
    QFile out(m.dataPath);
    if (!out.open(QIODevice::WriteOnly))
        return stagingFailed(src, out.errorString());
    if (const int rc = deflateInto(in, out, src, m))
        return rc;
    if (!out.flush())
        return stagingFailed(src, out.errorString());
    out.close();
    doneInput += qMax<qint64>(0, info.size());
    members.push_back(std::move(m));
    return Ok;
}

int ZipWriter::Run::stagingFailed(const Source &src, const QString &why)
{
    return fail(StagingFailed,
                QStringLiteral("'%1' could not be staged in '%2': %3").arg(src.storedName, stage.path(), why));
}

// Deflates the whole of in into out; the member gets the CRC and the deflated size.
int ZipWriter::Run::deflateInto(QFile &in, QFile &out, const Source &src, Member &m)
{
    const qint64 size = m.size;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return stagingFailed(src, QStringLiteral("the compressor could not start"));
    struct DeflateEnd
    {
        z_stream *z;
        ~DeflateEnd() { deflateEnd(z); }
    } deflateEnd_{&z};
    uLong crc = crc32(0, nullptr, 0);
    qint64 read = 0;
    qint64 compressed = 0;
    int lastPercent = -1;
    std::vector<char> inBuf(kChunk);
    bool finished = false;
    while (!finished) {
        const qint64 n = in.read(inBuf.data(), kChunk);
        if (n < 0)
            return unreadable(src, UnableToOpen, in.errorString());
        read += n;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(inBuf.data()), uInt(n));
        const int flush = (n == 0 || read >= size) ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef *>(inBuf.data());
        z.avail_in = uInt(n);
        if (const int rc = drainDeflate(z, flush, out, src, &compressed, &finished))
            return rc;
        readingProgress(read, size, &lastPercent);
        if (w.m_abort)
            return Aborted;
    }
    if (read != size || compressed >= qint64(0xffffffffLL))
        return fail(StagingFailed, QStringLiteral("'%1' changed while it was read").arg(src.storedName));
    m.crc = quint32(crc);
    m.compressedSize = quint32(compressed);
    return Ok;
}

// Runs the compressor over its input and writes all it gives out.
int ZipWriter::Run::drainDeflate(z_stream &z, int flush, QFile &out, const Source &src, qint64 *compressed,
                                 bool *finished)
{
    std::vector<unsigned char> outBuf(kChunk);
    do {
        z.next_out = outBuf.data();
        z.avail_out = uInt(outBuf.size());
        const int rc = deflate(&z, flush);
        if (rc == Z_STREAM_ERROR)
            return stagingFailed(src, QStringLiteral("the compressor failed"));
        const qint64 produced = qint64(outBuf.size()) - z.avail_out;
        if (out.write(reinterpret_cast<const char *>(outBuf.data()), produced) != produced)
            return stagingFailed(src, out.errorString());
        *compressed += produced;
        if (rc == Z_STREAM_END)
            *finished = true;
    } while (z.avail_out == 0);
    return Ok;
}

// The file's own progress, and reading counted as the first half of the whole.
void ZipWriter::Run::readingProgress(qint64 read, qint64 size, int *lastPercent)
{
    const int percent = size > 0 ? int(read * 100 / size) : 100;
    if (percent != *lastPercent && w.m_observer) {
        *lastPercent = percent;
        w.m_observer->fileProgress(percent);
    }
    if (totalInput > 0)
        global(int((doneInput + read) * 50 / totalInput));
}

// Nothing on the volume changes before the archive is staged whole. A removable volume
// then loses its old archive (a diskette needs the room); a fixed one must hold the
// whole new archive beside the old one, which it replaces only once that is written.
int ZipWriter::Run::prepareVolume(qint64 whole)
{
    removeStaleTemporaries();
    const QString old = QDir(w.m_folder).filePath(w.m_archiveName);
    if (w.m_removable) {
        if (::unlink(QFile::encodeName(old).constData()) != 0 && errno != ENOENT)
            return fail(WriteFailed, QStringLiteral("'%1' could not be replaced: %2").arg(old, systemError(errno)));
        return Ok;
    }
    const qint64 free = w.m_capacity ? w.m_capacity() : -1;
    if (free >= 0 && free < whole)
        return fail(VolumeTooSmall, QStringLiteral("The folder '%1' has too little room for the archive: %2")
                                        .arg(w.m_folder, roomText(whole, free)));
    return Ok;
}

// Lays the archive out in the staging folder, in pieces of at most pieceSize bytes (one
// piece when 0).
int ZipWriter::Run::layOut(qint64 pieceSize, QStringList *staged)
{
    PieceWriter pieces(stage.path(), pieceSize);
    if (!pieces.start() || !layOutMembers(pieces) || !layOutDirectory(pieces))
        return fail(StagingFailed,
                    QStringLiteral("The temporary archive could not be written in '%1'").arg(stage.path()));
    if (pieces.disk() > 0xfffe)
        return fail(VolumeTooSmall, QStringLiteral("The archive needs too many volumes"));
    *staged = pieces.paths();
    return Ok;
}

// Each member's local header and deflated data; a staged member goes once it is in.
bool ZipWriter::Run::layOutMembers(PieceWriter &pieces)
{
    std::vector<char> buf(kChunk);
    for (Member &m : members) {
        // A header is never cut, so its piece and place are known before it is written.
        const QByteArray header = localHeader(m);
        const PieceWriter::Place place = pieces.placeOf(header.size());
        m.disk = place.disk;
        m.offset = place.offset;
        if (!pieces.record(header))
            return false;
        QFile data(m.dataPath);
        if (!data.open(QIODevice::ReadOnly))
            return false;
        for (;;) {
            const qint64 n = data.read(buf.data(), kChunk);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            if (!pieces.data(buf.data(), n))
                return false;
        }
        data.close();
        QFile::remove(m.dataPath);
    }
    return true;
}

// The central directory and its end record, which says where the directory starts.
bool ZipWriter::Run::layOutDirectory(PieceWriter &pieces)
{
    EndRecord end;
    end.directoryDisk = -1;
    end.entries = int(members.size());
    qint64 directorySize = 0;
    std::vector<int> entryDisks;
    for (const Member &m : members) {
        const QByteArray header = centralHeader(m);
        const PieceWriter::Place place = pieces.placeOf(header.size());
        if (end.directoryDisk < 0) {
            end.directoryDisk = place.disk;
            end.directoryOffset = place.offset;
        }
        entryDisks.push_back(place.disk);
        if (!pieces.record(header))
            return false;
        directorySize += header.size();
    }
    end.lastDisk = pieces.placeOf(kEndRecordSize).disk;
    end.entriesOnLastDisk = int(std::count(entryDisks.begin(), entryDisks.end(), end.lastDisk));
    end.directorySize = quint32(directorySize);
    return pieces.record(endRecord(end)) && pieces.finish();
}

// Copies the pieces to the volume, each checked before the next volume is asked for.
int ZipWriter::Run::copyPieces(const QStringList &staged)
{
    const QStringList names = w.pieceNames(int(staged.size()));
    qint64 archiveBytes = 0;
    for (const QString &p : staged)
        archiveBytes += QFileInfo(p).size();
    totalWork = archiveBytes * 2;
    StreamVerifier verifier([this](const QString &name, qint64 size) {
        if (w.m_observer)
            w.m_observer->testingFile(name, size);
    });
    for (int k = 0; k < staged.size(); ++k) {
        const bool last = k == staged.size() - 1;
        if (k > 0) {
            if (const int rc = askForVolume(last ? 0 : k + 1, QFileInfo(staged[k]).size()))
                return rc;
        }
        const QString target = QDir(w.m_folder).filePath(names[k]);
        if (const int rc = mayReplace(names[k], target))
            return rc;
        if (const int rc = copyPiece(staged[k], target, verifier))
            return rc;
        QFile::remove(staged[k]);
    }
    if (!verifier.reachedDirectory() || verifier.verified() != int(members.size()))
        return fail(VerifyFailed, QStringLiteral("The archive does not check out"));
    return Ok;
}

// A new volume for piece number (0 for the last); asked again while the one offered is
// too small for the piece.
int ZipWriter::Run::askForVolume(int number, qint64 pieceSize)
{
    for (;;) {
        if (w.m_observer)
            w.m_observer->insertDisk(number);
        if (w.m_abort)
            return Aborted;
        if (!w.m_capacity || w.m_capacity() >= pieceSize)
            return Ok;
    }
}

// A file of the piece's name on a removable volume is replaced only when the user says
// so. A fixed volume's old archive is replaced without a question, as a removable one's
// is deleted without one.
int ZipWriter::Run::mayReplace(const QString &name, const QString &target)
{
    if (!w.m_removable || !QFileInfo::exists(target))
        return Ok;
    int reply = 1;
    if (w.m_observer)
        w.m_observer->replaceFile(name, reply);
    if (w.m_abort)
        return Aborted;
    return reply == 0 ? int(PieceKept) : int(Ok);
}

// Writes one piece under a temporary name, syncs it, reads it back, and only then
// renames it over the file of its name; the folder is synced after the rename.
int ZipWriter::Run::copyPiece(const QString &from, const QString &target, StreamVerifier &verifier)
{
    const QString temp = target + kTempSuffix;
    QFile::remove(temp);
    struct RemoveTemp
    {
        const QString &path;
        bool keep = false;
        ~RemoveTemp()
        {
            if (!keep)
                QFile::remove(path);
        }
    } removeTemp{temp};
    uLong pieceCrc = 0;
    qint64 pieceSize = 0;
    if (const int rc = writeTemp(from, temp, &pieceCrc, &pieceSize))
        return rc;
    if (const int rc = readBack(temp, pieceCrc, pieceSize, verifier))
        return rc;
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(WriteFailed, QStringLiteral("'%1' could not be replaced: %2").arg(target, systemError(errno)));
    removeTemp.keep = true;
    // The piece is whole and in place; a folder that cannot be synced fails the run but
    // does not take the piece with it (it may already have replaced the only other copy).
    if (const int err = syncFolder(w.m_folder))
        return fail(WriteFailed, QStringLiteral("'%1' could not be synced: %2").arg(w.m_folder, systemError(err)));
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(target).constData(), &st) == 0)
        written.append({target, st.st_dev, st.st_ino});
    return Ok;
}

// Copies a staged piece to a new file of the volume and syncs it; the CRC and size of
// what was written.
int ZipWriter::Run::writeTemp(const QString &from, const QString &temp, uLong *pieceCrc, qint64 *pieceSize)
{
    QFile in(from);
    QFile out(temp);
    if (!in.open(QIODevice::ReadOnly))
        return fail(StagingFailed, in.errorString());
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(WriteFailed, QStringLiteral("'%1' could not be written: %2").arg(temp, out.errorString()));
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    auto writeFailed = [&] {
        return fail(WriteFailed, QStringLiteral("'%1' could not be written: %2").arg(temp, out.errorString()));
    };
    *pieceCrc = crc32(0, nullptr, 0);
    *pieceSize = in.size();
    const int copied = passChunks(in, StagingFailed, [&](const char *p, qint64 n) {
        *pieceCrc = crc32(*pieceCrc, reinterpret_cast<const Bytef *>(p), uInt(n));
        return out.write(p, n) == n ? int(Ok) : writeFailed();
    });
    if (copied != Ok)
        return copied;
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return writeFailed();
    out.close();
    return Ok;
}

// Reads the piece written under its temporary name back from the volume: its bytes must
// be the ones written, and the members they hold must check out.
int ZipWriter::Run::readBack(const QString &temp, uLong pieceCrc, qint64 pieceSize, StreamVerifier &verifier)
{
    QFile back(temp);
    if (!back.open(QIODevice::ReadOnly))
        return fail(VerifyFailed, back.errorString());
    uLong backCrc = crc32(0, nullptr, 0);
    qint64 backSize = 0;
    const int read = passChunks(back, VerifyFailed, [&](const char *p, qint64 n) {
        backSize += n;
        backCrc = crc32(backCrc, reinterpret_cast<const Bytef *>(p), uInt(n));
        return verifier.feed(p, n) ? int(Ok) : fail(VerifyFailed, QStringLiteral("%1 does not check out").arg(temp));
    });
    if (read != Ok)
        return read;
    back.close();
    if (backCrc != pieceCrc || backSize != pieceSize)
        return fail(VerifyFailed, QStringLiteral("%1 does not check out").arg(temp));
    return Ok;
}

// Hands a file to take chunk by chunk, each chunk counted in the copy's half of the
// progress; readFailure when the file cannot be read, Aborted on an abort, and the first
// failure take returns.
int ZipWriter::Run::passChunks(QFile &file, int readFailure, const std::function<int(const char *, qint64)> &take)
{
    std::vector<char> buf(kChunk);
    for (;;) {
        const qint64 n = file.read(buf.data(), kChunk);
        if (n < 0)
            return fail(readFailure, file.errorString());
        if (n == 0)
            return Ok;
        if (const int rc = take(buf.data(), n))
            return rc;
        doneWork += n;
        global(50 + int(doneWork * 50 / totalWork));
        if (w.m_abort)
            return Aborted;
    }
}

bool ZipWriter::Run::isPieceName(const QString &name) const
{
    if (name.compare(w.m_archiveName, Qt::CaseInsensitive) == 0)
        return true;
    static const QRegularExpression number(QStringLiteral("^z\\d\\d+$"), QRegularExpression::CaseInsensitiveOption);
    const QString base = QFileInfo(w.m_archiveName).completeBaseName() + QLatin1Char('.');
    return name.startsWith(base, Qt::CaseInsensitive) && number.match(name.mid(base.size())).hasMatch();
}

// What a killed run left on the volume under a temporary name.
void ZipWriter::Run::removeStaleTemporaries()
{
    const QDir dir(w.m_folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.endsWith(kTempSuffix) && isPieceName(name.chopped(kTempSuffix.size())))
            QFile::remove(dir.filePath(name));
    }
}

// A failed or aborted run takes its pieces off the volume where they still are.
void ZipWriter::Run::removeWrittenPieces()
{
    for (const PieceOnVolume &p : std::as_const(written)) {
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(p.path).constData(), &st) == 0 && st.st_dev == p.device && st.st_ino == p.inode)
            QFile::remove(p.path);
    }
}

// A whole archive on a fixed folder: the pieces of an older set there belong to nothing.
void ZipWriter::Run::removeOlderPieces()
{
    const QDir dir(w.m_folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isPieceName(name) && name.compare(w.m_archiveName, Qt::CaseInsensitive) != 0)
            QFile::remove(dir.filePath(name));
    }
}
