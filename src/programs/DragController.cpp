/*
 * Turns the mouse events after a press into a drag across the selection window. press installs an
 * event filter on the application; eventFilter then hands moves to dragMove and the release to
 * dragRelease, and endDrag removes the filter and clears m_drag. Until the pointer has moved far
 * enough only pressed is set, so a plain click ends without a signal. What a drop means is left to
 * the receivers of the signals. setTargets must come before the first drag, since the library and
 * the filter frame are used unchecked.
 */
#include "programs/DragController.h"

#include "programs/ExerciseTileFrame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

DragController::DragController(QWidget *window) : m_window(window)
{
    m_picture = new QLabel(window);
    m_picture->setObjectName(QStringLiteral("dragPicture"));
    // The picture lies under the pointer during a drag; with this attribute childAt passes over it
    // and finds the slot or tile below.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_picture->setFrameShape(QFrame::Box);
    m_picture->setScaledContents(true);
    m_picture->resize(70, 53);
    m_picture->hide();
}

DragController::~DragController()
{
    if (m_drag.pressed)
        qApp->removeEventFilter(this);
}

void DragController::setTargets(ExerciseTileFrame *library, const std::vector<QLabel *> &slotPictures,
                                const std::vector<QLabel *> &slotCaptions, QWidget *filters)
{
    m_library = library;
    m_slotPictures = slotPictures;
    m_slotCaptions = slotCaptions;
    m_filters = filters;
}

void DragController::press(const Source &source, const QPoint &globalPos)
{
    if (!m_drag.pressed)
        qApp->installEventFilter(this);
    m_drag = {true, false, source, globalPos};
}

QPixmap DragController::sourcePicture(const Source &source) const
{
    if (source.kind == ProgramSlots::SourceKind::Tile)
        return m_library->tilePicture(source.index);
    if (source.kind == ProgramSlots::SourceKind::Slot && source.index >= 0 && source.index < kMaxExercises)
        return m_slotPictures[size_t(source.index)]->pixmap();
    return {};
}

void DragController::dragMove(const QPoint &globalPos)
{
    if (!m_drag.started) {
        // The distance is the horizontal and vertical parts added: with a threshold of 10, a move
        // of 6 across and 4 down starts the drag.
        if ((globalPos - m_drag.pressGlobal).manhattanLength() < QApplication::startDragDistance())
            return;
        m_drag.started = true;
        m_window->grabMouse();
        m_picture->setPixmap(sourcePicture(m_drag.source));
        m_picture->show();
        m_picture->raise();
    }
    const QPoint local = m_window->mapFromGlobal(globalPos);
    // Centred on the pointer: at 70 by 53 the corner lies 35 left of it and 26 above.
    m_picture->move(local - QPoint(m_picture->width() / 2, m_picture->height() / 2));
    QWidget *under = m_window->childAt(local);
    if (!under)
        return;
    const auto desc = std::find(m_slotCaptions.begin(), m_slotCaptions.end(), under);
    if (desc != m_slotCaptions.end()) {
        emit draggedOverCaption(int(desc - m_slotCaptions.begin()), under->mapFromGlobal(globalPos));
    } else if (under == m_filters || m_filters->isAncestorOf(under)) {
        emit draggedOverFilters();
    }
}

void DragController::dragRelease(const QPoint &globalPos)
{
    // Copied first, because endDrag clears m_drag. Ending the drag before the signals also means
    // their receivers find isDragging false and the mouse released.
    const Source source = m_drag.source;
    endDrag();
    QWidget *under = m_window->childAt(m_window->mapFromGlobal(globalPos));
    if (!under)
        return;
    const auto slot = std::find(m_slotPictures.begin(), m_slotPictures.end(), under);
    if (slot != m_slotPictures.end())
        emit droppedOnSlot(int(slot - m_slotPictures.begin()), source);
    else if (under == m_library)
        emit droppedOnLibrary(source, m_library->mapFromGlobal(globalPos));
}

void DragController::endDrag()
{
    // The mouse is grabbed only once the drag has started, so a mere press has nothing to release.
    if (m_drag.started) {
        m_window->releaseMouse();
        m_picture->hide();
    }
    if (m_drag.pressed)
        qApp->removeEventFilter(this);
    m_drag = {};
}

// Installed on the application from the press to the release: every pointer move goes to
// the drag, wherever the pointer is.
bool DragController::eventFilter(QObject *, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_drag.pressed) {
        if (type == QEvent::MouseMove) {
            dragMove(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            // Moves short of the threshold still reach their widget; once the drag runs they are
            // swallowed.
            if (m_drag.started)
                return true;
        } else if (type == QEvent::MouseButtonRelease) {
            if (m_drag.started) {
                // The release goes on (to the window and the widget that took the
                // press): eaten here, Qt would keep routing every later pointer move to
                // the widget the drag began on.
                dragRelease(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
                return false;
            }
            endDrag();
        } else if (type == QEvent::KeyPress && m_drag.started
                   && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // Escape ends the drag without a drop signal, and the later release finds pressed
            // false and passes through.
            endDrag();
            return true;
        }
    }
    return false;
}
