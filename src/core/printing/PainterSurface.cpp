/*
 * Paints drawing operations with QPainter and runs the print job around them. Positions are in
 * 1/1440 inch, and a scale taken from the device's resolution turns them into pixels. Each draw
 * first passes through startPage, which opens the job or the page that is due, and then either
 * paints through paintOp or holds text in m_run to join it with the next piece. NewPage and EndDoc
 * flush that text before they go on, while abortJob drops it. An active m_painter is what marks a
 * job as open.
 */
#include "core/printing/PainterSurface.h"

#include "core/AppError.h"
#include "core/printing/PrintFonts.h"

#include <QImageReader>
#include <QPageLayout>
#include <QPagedPaintDevice>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPrinterError = 482;
constexpr double kMaxPictureDpi = 300.0;

// The corners may come in either order; normalized keeps width and height from being negative.
QRectF rectOf(const DrawOp &op, double s)
{
    return QRectF(QPointF(op.x1 * s, op.y1 * s), QPointF(op.x2 * s, op.y2 * s)).normalized();
}

} // namespace

void paintOp(QPainter &painter, const DrawOp &op, double scale)
{
    switch (op.kind) {
    case DrawOp::Text: {
        const QFont font = PrintFonts::font(op.font, op.size, op.bold);
        if (painter.font() != font)
            painter.setFont(font);
        painter.setPen(Qt::black);
        // y1 is the top of the text, but drawText wants the baseline. The ascent is in surface
        // units, so it is added before scaling.
        const double baseline = op.y1 + fontMetrics().ascent(op.font, op.size, op.bold);
        painter.drawText(QPointF(op.x1 * scale, baseline * scale), op.text);
        break;
    }
    // At 600 dots per inch the scale is 0.4167 and the pen 6.25 pixels wide; at 72 it would be
    // 0.75, so it is held at 1.
    case DrawOp::Line:
    case DrawOp::Box: {
        // One screen pixel wide: 1/96 inch.
        QPen pen(Qt::black, std::max(1.0, 15.0 * scale));
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (op.kind == DrawOp::Line)
            painter.drawLine(QPointF(op.x1 * scale, op.y1 * scale), QPointF(op.x2 * scale, op.y2 * scale));
        else
            painter.drawRect(rectOf(op, scale));
        break;
    }
    case DrawOp::Fill:
        painter.fillRect(rectOf(op, scale), QColor(op.color));
        break;
    case DrawOp::Picture: {
        const QRectF target = rectOf(op, scale);
        // On a 1200 dpi device a picture 2 inches wide covers 2400 pixels but is read at 600, then
        // stretched over the target.
        const double pictureScale = std::min(scale, kMaxPictureDpi / 1440.0);
        QSize size(std::max(1, int(std::lround(target.width() / scale * pictureScale))),
                   std::max(1, int(std::lround(target.height() / scale * pictureScale))));
        QImageReader reader(op.text);
        // Read at the printed size; a picture that is smaller, or hardly larger, is taken
        // as it is (blowing it up or shaving a few pixels off costs more than it gives).
        const QSize source = reader.size();
        // The limit is 5/4 in both directions: for a size of 600, a source of 700 is kept and one
        // of 760 is scaled down.
        if (source.isValid() && source.width() * 4 <= size.width() * 5 && source.height() * 4 <= size.height() * 5)
            size = source;
        reader.setScaledSize(size);
        const QImage image = reader.read();
        if (!image.isNull())
            painter.drawImage(target, image);
        break;
    }
    }
}

void paintOps(QPainter &painter, const std::vector<DrawOp> &ops, double scale)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const DrawOp &op : ops)
        paintOp(painter, op, scale);
}

PainterSurface::PainterSurface(QPagedPaintDevice &device, QMarginsF marginsInches)
    : m_device(device), m_margins(marginsInches)
{
}

// The derived part is already gone here, so abortJob reaches this class's empty abortDevice. A
// derived class that needs its own must call abortJob in its own destructor.
PainterSurface::~PainterSurface()
{
    abortJob();
}

void PainterSurface::applyLayout()
{
    const QPageLayout layout(QPageSize(QPageSize::Letter),
                             m_orientation == ::Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                             m_margins, QPageLayout::Inch);
    m_device.setPageLayout(layout);
    m_pageOrientation = m_orientation;
}

void PainterSurface::startPage()
{
    if (!m_painter.isActive()) {
        // The output name and page layout must be set before begin, which starts the first page
        // with them.
        prepareJob();
        applyLayout();
        if (!m_painter.begin(&m_device))
            throw AppError(kPrinterError, failureText());
        m_scale = m_device.logicalDpiX() / 1440.0;
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_pending = false;
        m_pages = 1;
        return;
    }
    if (!m_pending)
        return;
    // The orientation of a page is set before the page begins.
    if (m_orientation != m_pageOrientation) {
        m_device.setPageOrientation(m_orientation == ::Orientation::Portrait ? QPageLayout::Portrait
                                                                             : QPageLayout::Landscape);
        m_pageOrientation = m_orientation;
    }
    if (!m_device.newPage())
        throw AppError(kPrinterError, failureText());
    // The new page may have turned, so the painter's mapping is reset to its size, one unit per
    // device pixel.
    const QRect area(0, 0, m_device.width(), m_device.height());
    m_painter.setViewport(area);
    m_painter.setWindow(area);
    m_pending = false;
    ++m_pages;
}

void PainterSurface::draw(const DrawOp &op)
{
    startPage();
    if (op.kind == DrawOp::Text) {
        // In a text operation x2 is the width, so a run at 100 with width 250 takes in a piece
        // starting at 350 if font, size, weight and y1 agree.
        if (m_hasRun && op.font == m_run.font && op.size == m_run.size && op.bold == m_run.bold && op.y1 == m_run.y1
            && std::abs(m_run.x1 + m_run.x2 - op.x1) < 0.01) {
            m_run.text += op.text;
            m_run.x2 += op.x2;
            return;
        }
        flushRun();
        m_run = op;
        m_hasRun = true;
        return;
    }
    // Held text goes out first, or a later fill or picture would end up beneath it.
    flushRun();
    paintOp(m_painter, op, m_scale);
}

void PainterSurface::flushRun()
{
    if (!m_hasRun)
        return;
    m_hasRun = false;
    paintOp(m_painter, m_run, m_scale);
}

void PainterSurface::NewPage()
{
    // The held text belongs to the old page. With no job open the break is not noted, and several
    // breaks in a row start just one page.
    flushRun();
    if (m_painter.isActive())
        m_pending = true;
    PrintSurface::NewPage();
}

void PainterSurface::EndDoc()
{
    flushRun();
    m_pending = false;
    PrintSurface::EndDoc();
    if (m_painter.isActive() && !m_painter.end())
        throw AppError(kPrinterError, failureText());
    checkDevice();
}

void PainterSurface::abortJob()
{
    m_hasRun = false;
    m_pending = false;
    if (!m_painter.isActive())
        return;
    // The device is aborted while the painter is still active, because ending the painter first
    // would finish the job normally.
    abortDevice();
    m_painter.end();
}
