#pragma once

// A Zip archive writer on zlib, in place of the Windows Zip control: standard archives,
// deflated, which span volumes in Info-ZIP's split form (pieces "name.z01", "name.z02",
// ... and the last one "name.ZIP", which `zip -s 0` joins). The archive is built in a
// private folder inside the staging folder first (its room checked beforehand), and only
// then does the volume change: each piece is written under a temporary name, synced,
// read back with every member's CRC checked, and renamed over its old namesake before
// the next volume is asked for. A failed or aborted run takes its pieces off the volume.
// No zip64: a member must stay under 4 GiB.

#include "core/services/ArchiveWriter.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class ZipWriter final : public ArchiveWriter
{
public:
    ZipWriter() = default;

    void setVolume(const QString &folder, std::function<qint64()> capacity) override;
    void setRemovableVolume(bool removable) override { m_removable = removable; }
    void setStagingFolder(const QString &folder) override { m_stagingFolder = folder; }
    // File name of the archive on the volume; the pieces before the last take its base
    // name with ".z01", ".z02", ...
    void setArchiveName(const QString &name) override { m_archiveName = name; }
    QString archiveName() const { return m_archiveName; }
    void setFiles(const QList<Source> &files) override { m_files = files; }
    void setObserver(Observer *observer) override { m_observer = observer; }

    // The archive is always built through a temporary file, so it can always be aborted.
    bool useTempFile() const override { return true; }
    void requestAbort() override { m_abort = true; }

    int zip() override;

    // Names of the pieces in their order, for an archive of the given count of pieces.
    QStringList pieceNames(int count) const;
    QString lastError() const override { return m_lastError; }

    // Removes what a run that failed or was killed left in a staging folder.
    static void removeStaleStaging(const QString &folder);

    // The date-and-time text given with each file added: "MM/dd/yy HH:mm".
    static QString dateTimeText(const QDateTime &when);

private:
    struct Run;

    QString m_folder;
    std::function<qint64()> m_capacity;
    bool m_removable = true;
    QString m_stagingFolder;
    QString m_archiveName = QStringLiteral("archive.zip");
    QList<Source> m_files;
    Observer *m_observer = nullptr;
    bool m_abort = false;
    QString m_lastError;
};
