#pragma once

// What the selection window and its filter panel share: the navy captions and the
// labels of the designed layout.

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace ExerciseSelection {

inline const QColor kNavy{0, 0, 128};

inline void setTextColor(QWidget *w, const QColor &color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    w->setPalette(pal);
}

inline QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText); // library texts are shown as they stand
    l->setWordWrap(true);            // a caption wider than its label breaks between words
    l->setGeometry(geometry);
    return l;
}

} // namespace ExerciseSelection
