#pragma once

// The print surface: what a printed document draws on. Lengths are surface units (twips
// times the zoom), positions count from the surface's origin, and text stands with its
// top-left corner at the current position. The printer, a preview page and the recording
// surface of the tests all keep their position and font here and differ only in where
// the drawing goes.

#include "core/model/States.h"

#include <QColor>
#include <QString>

#include <memory>
#include <vector>

// How texts are measured. The real one measures the printing fonts at 1440 dots per
// inch, so that paper and preview wrap alike; tests use fixed widths.
class TextMetrics
{
public:
    virtual ~TextMetrics() = default;
    virtual double width(const QString &font, double size, bool bold, const QString &text) const = 0;
    // One text line of the font: the step of a line end.
    virtual double height(const QString &font, double size, bool bold) const = 0;
    // From the top of a text line to its baseline.
    virtual double ascent(const QString &font, double size, bool bold) const = 0;
};

// The fonts of the program at 1440 dots per inch.
const TextMetrics &fontMetrics();

// One drawing operation, in surface units.
struct DrawOp
{
    enum Kind { Text, Line, Box, Fill, Picture };
    Kind kind = Text;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // a text: top-left corner and, in x2, its width
    QString text;                          // a text, or a picture's file path
    QString font;
    double size = 0;
    bool bold = false;
    QRgb color = 0xff000000;
};

class PrintSurface
{
public:
    explicit PrintSurface(const TextMetrics &metrics = fontMetrics()) : m_metrics(&metrics) {}
    virtual ~PrintSurface() = default;
    PrintSurface(const PrintSurface &) = delete;
    PrintSurface &operator=(const PrintSurface &) = delete;

    double CurrentX() const { return m_x; }
    double CurrentY() const { return m_y; }
    void setCurrentX(double x) { m_x = x; }
    void setCurrentY(double y) { m_y = y; }
    QString FontName() const { return m_font; }
    double FontSize() const { return m_size; }
    bool FontBold() const { return m_bold; }
    void setFontName(const QString &name) { m_font = name; }
    void setFontSize(double points) { m_size = points; }
    void setFontBold(bool bold) { m_bold = bold; }
    // Takes over position and font of another surface (a preview page after its previous one).
    void copyStateFrom(const PrintSurface &other);

    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text = QStringLiteral("X")) const;

    // Prints the text at the current position, keeping the line: X grows by its width.
    void Print(const QString &text);
    // Prints the text, then ends the line.
    void PrintLine(const QString &text);
    // X becomes 0 and Y grows by one line of the current font.
    void LineEnd();
    // A number in its printed form: a blank (or the minus sign), the digits, a blank.
    void PrintNumber(double value, bool lineEnd = false);
    static QString numberForm(double value);

    // Each of the three leaves the position at (x2, y2).
    void Line(double x1, double y1, double x2, double y2);
    void Box(double x1, double y1, double x2, double y2);
    void FilledBox(double x1, double y1, double x2, double y2, QRgb color);
    // The picture file stretched into the box; a file that cannot be read draws nothing.
    // The position is unchanged.
    void PaintPicture(const QString &path, double x, double y, double width, double height);

    // Clears the surface to white; the position returns to (0, 0).
    virtual void Cls();
    // Printer only: ends the page; the next one starts with the next drawing.
    virtual void NewPage();
    // Printer only: ends the job.
    virtual void EndDoc();
    // Printer only: the orientation of the page that is started next.
    virtual void setOrientation(::Orientation orientation);
    ::Orientation Orientation() const { return m_orientation; }
    // The paper in the current orientation, in twips (letter paper).
    double Width() const;
    double Height() const;

protected:
    virtual void draw(const DrawOp &op) = 0;
    void resetPosition() { m_x = m_y = 0; }
    ::Orientation m_orientation = ::Orientation::Portrait;

private:
    DrawOp textOp(const QString &text) const;
    void drawShape(DrawOp::Kind kind, double x1, double y1, double x2, double y2, QRgb color = DrawOp().color);

    const TextMetrics *m_metrics;
    double m_x = 0;
    double m_y = 0;
    QString m_font = QStringLiteral("Arial");
    double m_size = 10;
    bool m_bold = false;
};
