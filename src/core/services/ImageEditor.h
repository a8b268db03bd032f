#pragma once

// Preparing exercise pictures in the image editor. The exercise editor asks for the
// program to start and opens a link per window; a double-click on a picture hands the
// link the picture's source and target, and the link says when the editor has saved the
// picture to its target. src/app/main.cpp installs the system's image editor, tests the
// same or a fake (see core/services/Services.h).

#include <QObject>
#include <QString>

#include <memory>

class ImageEditorLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts program on source for the picture numbered picture; its saves go to target.
    // Raises an error with a number and a description when nothing could be started.
    virtual void edit(const QString &program, int picture, const QString &source, const QString &target) = 0;
    virtual bool isEditing(int picture) const = 0;
    // The file the program works on for that picture; empty when it is not being edited.
    virtual QString workingFile(int picture) const = 0;

signals:
    // The target now holds the picture saved by the editor.
    void pictureSaved(int picture, const QString &source);
    // The saved picture could not be written to its target.
    void saveFailed(int picture, const QString &message);
};

class ImageEditor
{
public:
    virtual ~ImageEditor() = default;
    // The editor program to start; empty when none is found.
    virtual QString program() const = 0;
    // A link for one exercise editor, ended with it.
    virtual std::unique_ptr<ImageEditorLink> openLink() = 0;
};

// The installed image editor. Without one no program is found and a link starts nothing
// (it raises "File not found").
ImageEditor &imageEditor();
