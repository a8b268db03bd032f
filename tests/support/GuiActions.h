#pragma once

// What a user does with a window's controls, for the window tests.

#include <QTest>
#include <QToolButton>
#include <QWidget>

// Button i of the window's button array "cmdOKCancel".
inline QToolButton *button(QWidget *form, int i)
{
    auto *b = form->findChild<QToolButton *>(QStringLiteral("cmdOKCancel_%1").arg(i));
    if (!b)
        qFatal("no button %d", i);
    return b;
}

inline void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton);
}
