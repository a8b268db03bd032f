#include "programs/frmExerciseSelection.h"
#include "programs/ExerciseSelectionCommon.h"

#include "core/services/MainServices.h"
#include "core/model/modGlobals.h"
#include "core/modHelpers.h"
#include "core/model/modProgram.h"
#include "programs/ExerciseTileGrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

// Dragging inside the selection window (tile onto slot, slot onto slot, slot back onto
// the library) and the routing of the pointer and key events of its tiles and slots.

using namespace ExerciseSelection;

// ------------------------------------------------------------------ dragging

void frmExerciseSelection::beginPress(const DragSource &source, const QPoint &globalPos)
{
    if (!m_drag.pressed)
        qApp->installEventFilter(this);
    m_drag = {true, false, source, globalPos};
}

QPixmap frmExerciseSelection::sourcePicture(const DragSource &source) const
{
    if (source.kind == ProgramSlots::SourceKind::Tile)
        return SrcFrame->tilePicture(source.index);
    if (source.kind == ProgramSlots::SourceKind::Slot && source.index >= 0 && source.index < kMaxExercises)
        return TargetIm[size_t(source.index)]->pixmap();
    return {};
}

void frmExerciseSelection::dragMove(const QPoint &globalPos)
{
    if (!m_drag.started) {
        if ((globalPos - m_drag.pressGlobal).manhattanLength() < QApplication::startDragDistance())
            return;
        m_drag.started = true;
        grabMouse();
        dragPicture->setPixmap(sourcePicture(m_drag.source));
        dragPicture->show();
        dragPicture->raise();
    }
    const QPoint local = mapFromGlobal(globalPos);
    dragPicture->move(local - QPoint(dragPicture->width() / 2, dragPicture->height() / 2));
    QWidget *under = childAt(local);
    if (!under)
        return;
    const auto desc = std::find(DescLabel.begin(), DescLabel.end(), under);
    if (desc != DescLabel.end()) {
        DescLabel_DragOver(int(desc - DescLabel.begin()), under->mapFromGlobal(globalPos));
    } else if (under == Frame1 || Frame1->isAncestorOf(under)) {
        mainWindow().SetStatusBarReady();
    }
}

void frmExerciseSelection::dragRelease(const QPoint &globalPos)
{
    const DragSource source = m_drag.source;
    endDrag();
    QWidget *under = childAt(mapFromGlobal(globalPos));
    if (!under)
        return;
    const auto slot = std::find(TargetIm.begin(), TargetIm.end(), under);
    if (slot != TargetIm.end()) {
        DropSelectedEx(qint16(slot - TargetIm.begin()), source);
    } else if (under == SrcFrame) {
        // A drop on a tile's caption is not taken; on its image or the free space it is.
        if (SrcFrame->captionAt(SrcFrame->mapFromGlobal(globalPos)) < 0)
            DeleteTarget(source);
    }
}

void frmExerciseSelection::endDrag()
{
    if (m_drag.started) {
        releaseMouse();
        dragPicture->hide();
    }
    if (m_drag.pressed)
        qApp->removeEventFilter(this);
    m_drag = {};
}

// ------------------------------------------------------------------ events

bool frmExerciseSelection::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_drag.pressed) {
        if (type == QEvent::MouseMove) {
            dragMove(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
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
            endDrag();
            return true;
        }
    }

    auto *w = qobject_cast<QWidget *>(watched);
    if (w && w == SrcFrame) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint pos = me->position().toPoint();
            const int image = SrcFrame->imageAt(pos);
            if (type == QEvent::MouseButtonPress && image >= 0) {
                SrcIm_MouseDown(image, me->globalPosition().toPoint());
            } else if (type == QEvent::MouseButtonDblClick && image >= 0) {
                SrcIm_DblClick(image);
            } else if (type == QEvent::MouseMove) {
                const int tile = image >= 0 ? image : SrcFrame->captionAt(pos);
                if (tile >= 0 && size_t(tile) < gLibrary.size())
                    mainWindow().SetStatusBar(QStringLiteral("Exercise: ") + gLibrary[size_t(tile)].Desc);
                else
                    mainWindow().SetStatusBarReady();
            }
            return true;
        }
    } else if (w && w == TargetFrame) {
        if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            if (SelectedSlot > -1)
                DeleteSelectedEx(SelectedSlot);
            return true;
        }
        if (type == QEvent::FocusOut)
            TgtSelectedRect->hide();
        else if (type == QEvent::MouseMove) {
            mainWindow().SetStatusBarReady();
            return true;
        }
    } else if (w && w->parentWidget() == TargetFrame && w->property("index").isValid()) {
        const int i = w->property("index").toInt();
        const bool isImage = w == TargetIm[size_t(i)];
        if (isImage && type == QEvent::MouseButtonPress) {
            TargetIm_MouseDown(i, static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            return true;
        }
        if (isImage && type == QEvent::MouseButtonDblClick) {
            TargetIm_DblClick(i);
            return true;
        }
        if (type == QEvent::MouseMove) {
            if (w != NumLabel[size_t(i)] && i < gNumExercises)
                mainWindow().SetStatusBar(QStringLiteral("Exercise: ") + ExerciseSummaryText(i));
            else
                mainWindow().SetStatusBarReady(); // a slot number or an empty slot
            return true; // not passed on to the panel, which would reset the text
        }
    }
    return Form::eventFilter(watched, event);
}
