#pragma once

// Dragging inside the selection window: a library tile onto a slot, a slot onto a slot,
// a slot back onto the library. From the press on a tile or a slot it follows the pointer
// (the drag starts once it moved far enough), shows the dragged picture under it, and
// reports what the dragged picture passes over and where it is let go.

#include "core/model/ProgramSlots.h"

#include <QObject>
#include <QPoint>

#include <vector>

class ExerciseTileFrame;
class QLabel;
class QPixmap;
class QWidget;

class DragController : public QObject
{
    Q_OBJECT
public:
    using Source = ProgramSlots::Source;

    // The drag runs inside window, which takes the pointer while it lasts; the picture
    // that follows the pointer is made there.
    explicit DragController(QWidget *window);
    ~DragController() override;

    // What a drag reports on: the library's tiles, the slots' pictures and captions, and
    // the filter frame.
    void setTargets(ExerciseTileFrame *library, const std::vector<QLabel *> &slotPictures,
                    const std::vector<QLabel *> &slotCaptions, QWidget *filters);

    // A press on a tile or a slot; the pointer is followed until its release.
    void press(const Source &source, const QPoint &globalPos);
    bool isDragging() const { return m_drag.started; }
    // The picture that follows the pointer while dragging.
    QLabel *picture() const { return m_picture; }

signals:
    void draggedOverCaption(int slot, const QPoint &posInCaption);
    void draggedOverFilters();
    void droppedOnSlot(int slot, const ProgramSlots::Source &source);
    void droppedOnLibrary(const ProgramSlots::Source &source, const QPoint &posInLibrary);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dragMove(const QPoint &globalPos);
    void dragRelease(const QPoint &globalPos);
    void endDrag();
    QPixmap sourcePicture(const Source &source) const;

    struct DragState
    {
        bool pressed = false;
        bool started = false;
        Source source;
        QPoint pressGlobal;
    };
    DragState m_drag;
    QWidget *m_window;
    QLabel *m_picture = nullptr;
    ExerciseTileFrame *m_library = nullptr;
    std::vector<QLabel *> m_slotPictures;
    std::vector<QLabel *> m_slotCaptions;
    QWidget *m_filters = nullptr;
};
