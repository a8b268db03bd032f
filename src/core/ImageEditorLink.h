#pragma once

// The link to the image editor with which the exercise pictures are prepared. The editor
// is a program named in configuration (the key "Image Editor" of the "Options" group;
// without it "Image Editor" in the program folder, else GIMP where installed). Editing a
// picture copies its source into a private working file and starts the editor on it; a
// completed write of that file (the editor's save, in place or by rename) is the
// notification, and only then is the picture written to its target, through a temporary
// name and a rename. An editor that ends without saving leaves the target as it was.
// The program is started through the installed shell.

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>

class QTimer;

// The editor program to start; empty when none is found.
QString ImageEditorProgram();

class ImageEditorLink : public QObject
{
    Q_OBJECT
public:
    explicit ImageEditorLink(QObject *parent = nullptr);
    ~ImageEditorLink() override;

    // Starts the program on a working copy of source for the picture numbered picture;
    // its saves go to target. Raises an error with a number and a description when the
    // copy or the start fails.
    void edit(const QString &program, int picture, const QString &source, const QString &target);
    bool isEditing(int picture) const { return m_sessions.count(picture) > 0; }
    QString workingFile(int picture) const;

    // How long writes must have settled before a save counts, in milliseconds.
    static constexpr int kSettleMs = 300;

signals:
    // The target now holds the picture saved by the editor.
    void pictureSaved(int picture, const QString &source);
    // The saved picture could not be written to its target.
    void saveFailed(int picture, const QString &message);

private:
    struct Session
    {
        QString source;
        QString target;
        QString working;
        QDateTime modified;
        qint64 size = -1;
        std::unique_ptr<QTimer> settle;
    };

    void folderChanged();
    void checkChanged(int picture);
    void takeSave(int picture);
    void watchFiles();

    QTemporaryDir m_folder;
    QFileSystemWatcher m_watcher;
    std::map<int, Session> m_sessions;
};
