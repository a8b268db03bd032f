#pragma once

// The image editor on Linux: a program named in configuration (the key "Image Editor" of
// the "Options" group; without it "Image Editor" in the program folder, else GIMP where
// installed). Editing a picture copies its source into a private working file and starts
// the program on it through the installed shell; a completed write of that file (the
// program's save, in place or by rename) is the notification, and only then is the
// picture written to its target, through a temporary name and a rename. A file that does
// not read whole (a JPEG without its end marker included) is no finished save; when it
// stays so, the user is told. A program that ends without saving leaves the target as it
// was.

#include "core/services/ImageEditor.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QTemporaryDir>

#include <map>
#include <memory>

class QTimer;

class WorkingCopyLink final : public ImageEditorLink
{
    Q_OBJECT
public:
    explicit WorkingCopyLink(QObject *parent = nullptr);
    ~WorkingCopyLink() override;

    // Raises an error with a number and a description when the copy or the start fails.
    void edit(const QString &program, int picture, const QString &source, const QString &target) override;
    bool isEditing(int picture) const override { return m_sessions.count(picture) > 0; }
    QString workingFile(int picture) const override;

    // How long writes must have settled before a save counts, in milliseconds.
    static constexpr int kSettleMs = 300;
    // How long a settled file that does not read whole waits for a further write before
    // the user is told that the saved picture cannot be read.
    static constexpr int kUnreadableMs = 1500;

private:
    struct Session
    {
        QString source;
        QString target;
        QString working;
        QDateTime modified;
        qint64 size = -1;
        std::unique_ptr<QTimer> settle;
        std::unique_ptr<QTimer> unreadable;
    };

    void folderChanged();
    void checkChanged(int picture);
    // Takes a settled save of the working file; one that does not read whole waits for a
    // further write, or is told to the user when tellUnreadable.
    void takeSave(int picture, bool tellUnreadable);
    void watchFiles();

    QTemporaryDir m_folder;
    QFileSystemWatcher m_watcher;
    std::map<int, Session> m_sessions;
};

class WorkingCopyEditor final : public ImageEditor
{
public:
    QString program() const override;
    std::unique_ptr<ImageEditorLink> openLink() override { return std::make_unique<WorkingCopyLink>(); }
};
