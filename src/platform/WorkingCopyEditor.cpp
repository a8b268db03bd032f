#include "platform/WorkingCopyEditor.h"

#include "core/AppError.h"
#include "core/files/FileResolver.h"
#include "core/files/ProgramFolder.h"
#include "core/modSettings.h"
#include "core/services/Shell.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <optional>

namespace {

// A picture file read whole: its bytes, its kind and the decoded picture.
struct WholePicture
{
    QByteArray bytes;
    QByteArray format;
    QImage image;
};

// A JPEG decoder shows what it has of a file cut short, so the end marker is checked too.
bool endsWhole(const QByteArray &bytes, const QByteArray &format)
{
    if (format != "jpeg" && format != "jpg")
        return true;
    qsizetype end = bytes.size();
    while (end > 0 && bytes.at(end - 1) == '\0')
        --end;
    return end >= 2 && bytes.at(end - 2) == char(0xFF) && bytes.at(end - 1) == char(0xD9);
}

std::optional<WholePicture> readWhole(const QString &path, QString *why)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return std::nullopt;
    }
    WholePicture p;
    p.bytes = in.readAll();
    QBuffer buffer(&p.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    p.format = reader.format();
    p.image = reader.read();
    if (p.image.isNull()) {
        *why = reader.errorString();
        return std::nullopt;
    }
    if (!endsWhole(p.bytes, p.format)) {
        *why = QStringLiteral("the file ends before the end of the picture");
        return std::nullopt;
    }
    return p;
}

} // namespace

QString WorkingCopyEditor::program() const
{
    const QString configured = Settings::imageEditor();
    if (!configured.isEmpty()) {
        const QString found = QFileInfo(configured).isAbsolute() ? configured
                                                                 : QStandardPaths::findExecutable(configured);
        return QFileInfo(found).isExecutable() ? found : QString();
    }
    const QString beside = FileResolver::resolve(ProgramFolder(), QStringLiteral("Image Editor"));
    if (QFileInfo(beside).isFile() && QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("gimp"));
}

WorkingCopyLink::WorkingCopyLink(QObject *parent) : ImageEditorLink(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { folderChanged(); });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { folderChanged(); });
}

WorkingCopyLink::~WorkingCopyLink() = default;

QString WorkingCopyLink::workingFile(int picture) const
{
    const auto it = m_sessions.find(picture);
    return it == m_sessions.end() ? QString() : it->second.working;
}

void WorkingCopyLink::edit(const QString &program, int picture, const QString &source, const QString &target)
{
    if (!m_folder.isValid())
        throw AppError(75, QStringLiteral("Path/File access error: no private working folder"));
    // The working file keeps the source's kind, so the editor opens it as such.
    const QString suffix = QFileInfo(source).suffix().isEmpty() ? QStringLiteral("jpg")
                                                                : QFileInfo(source).suffix().toLower();
    const QString working = QDir(m_folder.path()).filePath(QStringLiteral("picture%1.%2").arg(picture).arg(suffix));
    m_sessions.erase(picture);
    // A file watched before is watched afresh once the new copy is in place.
    if (m_watcher.files().contains(working))
        m_watcher.removePath(working);
    for (const QString &old :
         QDir(m_folder.path()).entryList({QStringLiteral("picture%1.*").arg(picture)}, QDir::Files))
        QFile::remove(QDir(m_folder.path()).filePath(old));
    if (!QFile::copy(source, working))
        throw AppError(53, QStringLiteral("File not found: %1").arg(source));
    QFile::setPermissions(working, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    Session &s = m_sessions[picture];
    s.source = source;
    s.target = target;
    s.working = working;
    const QFileInfo info(working);
    s.modified = info.lastModified();
    s.size = info.size();
    s.settle = std::make_unique<QTimer>();
    s.settle->setSingleShot(true);
    s.settle->setInterval(kSettleMs);
    connect(s.settle.get(), &QTimer::timeout, this, [this, picture] { takeSave(picture, false); });
    s.unreadable = std::make_unique<QTimer>();
    s.unreadable->setSingleShot(true);
    s.unreadable->setInterval(kUnreadableMs);
    connect(s.unreadable.get(), &QTimer::timeout, this, [this, picture] { takeSave(picture, true); });
    // Watched only from here on: the copy itself is no save.
    if (!m_watcher.directories().contains(m_folder.path()))
        m_watcher.addPath(m_folder.path());
    watchFiles();

    if (!shell().startProgram(program, {working})) {
        m_sessions.erase(picture);
        if (!QFileInfo(program).isFile())
            throw AppError(53, QStringLiteral("File not found: %1").arg(program));
        throw AppError(75, QStringLiteral("Path/File access error: %1 could not be started").arg(program));
    }
}

void WorkingCopyLink::watchFiles()
{
    // A save by rename replaces the watched file; the new one is watched again.
    for (const auto &[picture, s] : m_sessions)
        if (QFileInfo::exists(s.working) && !m_watcher.files().contains(s.working))
            m_watcher.addPath(s.working);
}

void WorkingCopyLink::folderChanged()
{
    watchFiles();
    for (const auto &entry : m_sessions)
        checkChanged(entry.first);
}

void WorkingCopyLink::checkChanged(int picture)
{
    Session &s = m_sessions.at(picture);
    const QFileInfo info(s.working);
    if (!info.exists())
        return;
    if (info.lastModified() != s.modified || info.size() != s.size) {
        s.unreadable->stop();
        s.settle->start(); // every further write waits again
    }
}

void WorkingCopyLink::takeSave(int picture, bool tellUnreadable)
{
    const auto it = m_sessions.find(picture);
    if (it == m_sessions.end())
        return;
    Session &s = it->second;
    const QFileInfo info(s.working);
    QString why;
    const std::optional<WholePicture> saved = readWhole(s.working, &why);
    if (!saved) {
        // A file that does not read whole may still be being written: the next write
        // comes, and when none does the user is told, once: only a further write is
        // looked at again.
        if (!tellUnreadable)
            s.unreadable->start();
        else if (info.exists()) {
            s.modified = info.lastModified();
            s.size = info.size();
            emit saveFailed(picture,
                            QStringLiteral(
                                "The picture the image editor saved cannot be read (%1), so %2 was left as it was.")
                                .arg(why, s.target));
        }
        return;
    }
    s.modified = info.lastModified();
    s.size = info.size();

    QSaveFile out(s.target);
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        // A JPEG is kept as the editor wrote it; any other kind is written as JPEG.
        if (saved->format == "jpeg" || saved->format == "jpg")
            ok = out.write(saved->bytes) == saved->bytes.size();
        else
            ok = saved->image.save(&out, "JPG", 90);
        ok = ok && out.commit();
    }
    if (!ok) {
        emit saveFailed(picture,
                        QStringLiteral("The picture could not be written to %1: %2").arg(s.target, out.errorString()));
        return;
    }
    FileResolver::invalidate();
    emit pictureSaved(picture, s.source);
}
