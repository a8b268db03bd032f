#pragma once

// What the files of the selection window share: error numbers, colours and switches.

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace ExerciseSelection {

inline constexpr int kInvalidPicture = 481;

inline const QColor kNavy{0, 0, 128};
inline const QColor kClipBlue{0, 0, 255};

inline void setTextColor(QWidget *w, const QColor &color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    w->setPalette(pal);
}

} // namespace ExerciseSelection
