#pragma once

// A Zip archive writer on zlib, in place of the Windows Zip control: standard archives,
// deflated, which span volumes in Info-ZIP's split form (pieces "name.z01", "name.z02",
// ... and the last one "name.ZIP", which `zip -s 0` joins). The archive is built in a
// private temporary folder first and then copied to the volume piece by piece; each
// piece is read back and every member's CRC checked before the next volume is asked for.
// No zip64: a member must stay under 4 GiB.

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class ZipWriter
{
public:
    // Result codes of zip().
    enum Result {
        Ok = 0,
        Aborted = 1,        // the abort flag was set (also Cancel at a volume request)
        NothingToDo = 2,    // every file was skipped
        SkippedFiles = 3,   // the archive was written without the files reported skipped
        StagingFailed = 4,  // the temporary archive could not be built
        WriteFailed = 5,    // a piece could not be written to the volume
        VerifyFailed = 6,   // a piece read back from the volume does not check out
        VolumeTooSmall = 7, // a volume offers too little room for one piece
        PieceKept = 8,      // the volume's file of the piece's name was kept
        FileTooLarge = 9,   // a member of 4 GiB or more
    };

    // Reasons of skippingFile, as the backup window words them.
    enum SkipReason { FileNotFound = 0, UnableToOpen = 4 };

    // The window's answers to the writer's events; all arrive on the caller's thread
    // inside zip(). An observer may call requestAbort() from any of them.
    class Observer
    {
    public:
        virtual ~Observer() = default;
        virtual void addingFile(QString &name, qint64 size, const QString &dateTimeText) = 0;
        virtual void fileProgress(int percent) = 0;
        virtual void testingFile(const QString &name, qint64 size) = 0;
        virtual void globalProgress(int percent) = 0;
        // Volume number n (0 = the last one) is needed.
        virtual void insertDisk(int n) = 0;
        // The volume already holds a file of this name: reply 1 replaces it, 0 keeps it.
        virtual void replaceFile(const QString &name, int &reply) = 0;
        virtual void skippingFile(const QString &name, int reason) = 0;
    };

    // One file to store. When stage is set, it writes the copy to store into the given
    // path (for instance a consistent copy of a database) and returns false with a
    // reason on failure; otherwise the file at path is read as it stands.
    struct Source
    {
        QString path;
        QString storedName;
        std::function<bool(const QString &target, QString *error)> stage;
    };

    ZipWriter() = default;

    // The volume: a folder, and what it offers in bytes when asked (asked again after
    // every volume request).
    void setVolume(const QString &folder, std::function<qint64()> capacity);
    // File name of the archive on the volume; the pieces before the last take its base
    // name with ".z01", ".z02", ...
    void setArchiveName(const QString &name) { m_archiveName = name; }
    QString archiveName() const { return m_archiveName; }
    void setFiles(const QList<Source> &files) { m_files = files; }
    void setObserver(Observer *observer) { m_observer = observer; }

    // The archive is always built through a temporary file, so it can always be aborted.
    bool useTempFile() const { return true; }
    void requestAbort() { m_abort = true; }
    bool abortRequested() const { return m_abort; }

    // Writes the archive; returns a Result.
    int zip();

    // Names of the pieces in their order, for an archive of the given count of pieces.
    QStringList pieceNames(int count) const;
    // Text of the last failure, for the log of a caller that wants it.
    QString lastError() const { return m_lastError; }

    // The date-and-time text given with each file added: "MM/dd/yy HH:mm".
    static QString dateTimeText(const QDateTime &when);

private:
    int run();

    QString m_folder;
    std::function<qint64()> m_capacity;
    QString m_archiveName = QStringLiteral("archive.zip");
    QList<Source> m_files;
    Observer *m_observer = nullptr;
    bool m_abort = false;
    QString m_lastError;
};
