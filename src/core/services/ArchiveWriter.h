#pragma once

// What the backup asks of an archive writer: the files to store, the volume to write
// to, the events it answers while the archive is written, and the result code.
// src/app/main.cpp installs a factory of the platform's zip writer (see core/services/Services.h);
// without one, no archive is made.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class ArchiveWriter
{
public:
    // Result codes of zip(). A file that cannot be read fails the whole backup: an
    // archive never leaves one out (2 and 3 once stood for skipped files).
    enum Result {
        Ok = 0,
        Aborted = 1,        // the abort flag was set (also Cancel at a volume request)
        StagingFailed = 4,  // a file could not be read or staged, or the temporary archive built
        WriteFailed = 5,    // a piece could not be written to the volume
        VerifyFailed = 6,   // a piece read back from the volume does not check out
        VolumeTooSmall = 7, // a volume offers too little room (a fixed one: for the archive)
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
        // A file cannot be read; the run then ends with StagingFailed.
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

    virtual ~ArchiveWriter() = default;

    // The volume: a folder, and what it offers in bytes when asked (asked again after
    // every volume request).
    virtual void setVolume(const QString &folder, std::function<qint64()> capacity) = 0;
    // A removable volume takes an archive larger than it offers across further volumes;
    // on a fixed one too little room is an error before anything there is touched.
    virtual void setRemovableVolume(bool removable) = 0;
    // The folder where the copies to store and the archive are built before they go to
    // the volume (the folder of the first file when none is set).
    virtual void setStagingFolder(const QString &folder) = 0;
    virtual void setArchiveName(const QString &name) = 0;
    virtual void setFiles(const QList<Source> &files) = 0;
    virtual void setObserver(Observer *observer) = 0;
    // Whether the archive is built through a temporary file (only then can it be aborted).
    virtual bool useTempFile() const = 0;
    virtual void requestAbort() = 0;
    // Writes the archive; returns a Result.
    virtual int zip() = 0;
    // The cause of the last failure, empty after a success or an abort.
    virtual QString lastError() const = 0;
};

// The room a folder's file system offers, in bytes; -1 when it cannot be told. Tests
// install a probe of their own; an empty one gives the system's answer again.
qint64 freeDiskSpace(const QString &folder);
void setFreeDiskSpaceProbe(std::function<qint64(const QString &folder)> probe);

// Makes the archive writers, one per backup window.
class ArchiveWriterFactory
{
public:
    virtual ~ArchiveWriterFactory() = default;
    // A new writer; nullptr when this installation has none.
    virtual std::unique_ptr<ArchiveWriter> make() = 0;
};

// A factory of writers of one kind.
template<class Writer>
class ArchiveWriterFactoryOf final : public ArchiveWriterFactory
{
public:
    std::unique_ptr<ArchiveWriter> make() override { return std::make_unique<Writer>(); }
};

// The installed factory; while none is installed, one that makes no writer (nullptr),
// and the backup says it cannot make one.
ArchiveWriterFactory &archiveWriterFactory();
