/*
 * Paints a blue disc with a white stick figure in a square pixmap; the measures are fractions of
 * size, so the figure keeps its shape at any size.
 */
#include "mainwindow/ProductPicture.h"

#include <QPainter>
#include <QPainterPath>

QPixmap ProductPicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 92, 153));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(0, 0, size, size));
    // A figure stretching: head, body, arms up, legs apart.
    QPen pen(Qt::white, size / 14.0, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const double c = size / 2.0;
    // The blue brush is still set, so the head is a white ring with a blue inside.
    p.drawEllipse(QPointF(c, size * 0.25), size * 0.07, size * 0.07);
    p.drawLine(QPointF(c, size * 0.33), QPointF(c, size * 0.6));
    p.drawLine(QPointF(c, size * 0.4), QPointF(size * 0.28, size * 0.2));
    p.drawLine(QPointF(c, size * 0.4), QPointF(size * 0.72, size * 0.2));
    p.drawLine(QPointF(c, size * 0.6), QPointF(size * 0.33, size * 0.85));
    p.drawLine(QPointF(c, size * 0.6), QPointF(size * 0.67, size * 0.85));
    return pm;
}
