/*
 * Keeps a current position and font, and turns print calls into drawing operations for a
 * subclass's draw(). Text goes out at the current position and moves it on; shapes carry their own
 * coordinates and then set the position. Measuring goes through the metrics object given at
 * construction, which must outlive the surface.
 */
#include "core/printing/PrintSurface.h"

#include <QImageReader>

// Metrics and orientation are not taken over; they stay those of this surface.
void PrintSurface::copyStateFrom(const PrintSurface &other)
{
    m_x = other.m_x;
    m_y = other.m_y;
    m_font = other.m_font;
    m_size = other.m_size;
    m_bold = other.m_bold;
}

double PrintSurface::TextWidth(const QString &text) const
{
    return m_metrics->width(m_font, m_size, m_bold, text);
}

double PrintSurface::TextHeight(const QString &) const
{
    // Every text is one line high: line ends step by the same height.
    return m_metrics->height(m_font, m_size, m_bold);
}

DrawOp PrintSurface::textOp(const QString &text) const
{
    DrawOp op;
    op.kind = DrawOp::Text;
    op.x1 = m_x;
    op.y1 = m_y;
    // For a text x2 holds the width, not a right edge; Print adds it to X.
    op.x2 = TextWidth(text);
    op.text = text;
    op.font = m_font;
    op.size = m_size;
    op.bold = m_bold;
    return op;
}

void PrintSurface::Print(const QString &text)
{
    const DrawOp op = textOp(text);
    if (!text.isEmpty())
        draw(op);
    m_x += op.x2;
}

void PrintSurface::PrintLine(const QString &text)
{
    Print(text);
    LineEnd();
}

void PrintSurface::LineEnd()
{
    // X goes to 0, not to where the line began, so indented text needs its X set again for each
    // line. The step uses the font in force now, so change the size after the line end, not
    // before.
    m_x = 0;
    m_y += TextHeight();
}

QString PrintSurface::numberForm(double value)
{
    // The sign is split off first, so that it can take the blank's place: 3 gives " 3 " and -2.5
    // gives "-2.5 ".
    const QString digits = QString::number(value < 0 ? -value : value, 'g', 15);
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits + QLatin1Char(' ');
}

void PrintSurface::PrintNumber(double value, bool lineEnd)
{
    if (lineEnd)
        PrintLine(numberForm(value));
    else
        Print(numberForm(value));
}

void PrintSurface::drawShape(DrawOp::Kind kind, double x1, double y1, double x2, double y2, QRgb color)
{
    DrawOp op;
    op.kind = kind;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.color = color;
    draw(op);
    // Like the printer, the position moves to the shape's far corner.
    m_x = x2;
    m_y = y2;
}

void PrintSurface::Line(double x1, double y1, double x2, double y2)
{
    drawShape(DrawOp::Line, x1, y1, x2, y2);
}

void PrintSurface::Box(double x1, double y1, double x2, double y2)
{
    drawShape(DrawOp::Box, x1, y1, x2, y2);
}

void PrintSurface::FilledBox(double x1, double y1, double x2, double y2, QRgb color)
{
    drawShape(DrawOp::Fill, x1, y1, x2, y2, color);
}

void PrintSurface::PaintPicture(const QString &path, double x, double y, double width, double height)
{
    // The check comes before draw(), so an unreadable file leaves no operation behind. The
    // operation carries just the path, not the image.
    if (path.isEmpty() || !QImageReader(path).canRead())
        return;
    DrawOp op;
    op.kind = DrawOp::Picture;
    op.x1 = x;
    op.y1 = y;
    op.x2 = x + width;
    op.y2 = y + height;
    op.text = path;
    draw(op);
}

void PrintSurface::Cls()
{
    // The font stays as it was; clearing the drawn content is left to the override.
    resetPosition();
}

void PrintSurface::NewPage()
{
    resetPosition();
}

void PrintSurface::EndDoc()
{
    resetPosition();
}

void PrintSurface::setOrientation(::Orientation orientation)
{
    m_orientation = orientation == ::Orientation::Portrait ? ::Orientation::Portrait : ::Orientation::Landscape;
}

double PrintSurface::Width() const
{
    // Letter paper: 8.5 x 1440 = 12240 and 11 x 1440 = 15840. The zoom is not applied here.
    return m_orientation == ::Orientation::Portrait ? 12240.0 : 15840.0;
}

double PrintSurface::Height() const
{
    return m_orientation == ::Orientation::Portrait ? 15840.0 : 12240.0;
}
