#pragma once

// Dragging a program slot of the exercise-selection window with the mouse, as a user does.

#include "programs/frmExerciseSelection.h"

#include <QLabel>
#include <QTest>

// Presses on slot's picture, moves onto target and lets go at `at` (its centre when null);
// the drag must start with the move and end with the release.
inline void dragSlot(frmExerciseSelection *w, int slot, QWidget *target, QPoint at = {})
{
    if (at.isNull())
        at = target->rect().center();
    QTest::mousePress(w->TargetIm[size_t(slot)], Qt::LeftButton, {}, {35, 26});
    QTest::mouseMove(target, at);
    QVERIFY(w->isDragging());
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    QVERIFY(!w->isDragging());
}
