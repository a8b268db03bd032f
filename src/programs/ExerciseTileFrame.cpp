/*
 * Draws the whole library grid in one widget and tells which tile lies under a point. Positions
 * follow from the index alone through imageRect and captionRect, which painting, hit tests and
 * partial repaints share. Tiles have to be created before they can be shown: m_tiles only grows
 * and m_shown is held within its size, so every index below m_shown is valid. The setters store a
 * tile's data and request a repaint of that tile only.
 */
#include "programs/ExerciseTileFrame.h"

#include "programs/Captions.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

ExerciseTileFrame::ExerciseTileFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SrcFrame"));
    // Qt does not clear the background first, so the fill at the start of paintEvent has to stay,
    // or old pixels would remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMouseTracking(true);
}

void ExerciseTileFrame::createTiles(int count)
{
    if (count > tileCount())
        m_tiles.resize(size_t(count));
}

void ExerciseTileFrame::setShownCount(int count)
{
    m_shown = std::clamp(count, 0, tileCount());
    update();
}

QRect ExerciseTileFrame::imageRect(int i) const
{
    // Tile 7 is row 1, column 2: x = 2 * 89 + 18 = 196 and y = 76 + 4 = 80.
    const int row = i / kColumns;
    const int col = i % kColumns;
    return {col * kColumnPitch + kImageLeft, row * kRowPitch + kImageTop, kImageWidth, kImageHeight};
}

QRect ExerciseTileFrame::captionRect(int i) const
{
    const int row = i / kColumns;
    const int col = i % kColumns;
    // Tile 0 keeps its designed caption top, one pixel higher than the others.
    const int top = i == 0 ? 56 : row * kRowPitch + kCaptionOffset;
    return {col * kColumnPitch + kCaptionLeft, top, kCaptionWidth, kCaptionHeight};
}

namespace {
// The tiles whose row can hold a point at that height.
std::pair<int, int> rowRange(int y)
{
    // A caption runs past its row's 76 pixels: in row 0 it reaches y = 78, where y / 76 already
    // gives 1. The row above is therefore searched too, here tiles 0 to 9.
    const int row = std::max(0, y / ExerciseTileFrame::kRowPitch);
    return {std::max(0, row - 1) * ExerciseTileFrame::kColumns, (row + 1) * ExerciseTileFrame::kColumns - 1};
}
} // namespace

int ExerciseTileFrame::imageAt(const QPoint &pos) const
{
    const auto [first, last] = rowRange(pos.y());
    for (int i = first; i <= last && i < m_shown; ++i)
        if (imageRect(i).contains(pos))
            return i;
    return -1;
}

int ExerciseTileFrame::captionAt(const QPoint &pos) const
{
    const auto [first, last] = rowRange(pos.y());
    for (int i = first; i <= last && i < m_shown; ++i)
        if (captionRect(i).contains(pos))
            return i;
    return -1;
}

void ExerciseTileFrame::clearTiles()
{
    for (Tile &t : m_tiles)
        t = Tile();
    update();
}

void ExerciseTileFrame::setTilePicture(int i, const QPixmap &picture)
{
    if (i < 0 || i >= tileCount())
        return;
    // Scaled once when stored, to 68 by 51, so painting need not scale. A null picture leaves just
    // the border.
    m_tiles[size_t(i)].picture = picture.isNull() || picture.size() == pictureSize()
                                     ? picture
                                     : picture.scaled(pictureSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    updateTile(i);
}

void ExerciseTileFrame::setTileCaption(int i, const QString &caption, const QColor &color)
{
    if (i < 0 || i >= tileCount())
        return;
    m_tiles[size_t(i)].caption = caption;
    m_tiles[size_t(i)].color = color;
    updateTile(i);
}

QPixmap ExerciseTileFrame::tilePicture(int i) const
{
    return i >= 0 && i < tileCount() ? m_tiles[size_t(i)].picture : QPixmap();
}

QString ExerciseTileFrame::tileCaption(int i) const
{
    return i >= 0 && i < tileCount() ? m_tiles[size_t(i)].caption : QString();
}

QColor ExerciseTileFrame::tileCaptionColor(int i) const
{
    return i >= 0 && i < tileCount() ? m_tiles[size_t(i)].color : QColor();
}

QRect ExerciseTileFrame::captionRoom(int i) const
{
    // The caption may use the rows down to the top of the next row's pictures.
    const QRect caption = captionRect(i);
    // Tile 1 gets 80 - 57 = 23 rows, one more than its caption rectangle. The next row need not
    // exist, since imageRect only calculates.
    return {caption.left(), caption.top(), caption.width(), imageRect(i + kColumns).top() - caption.top()};
}

void ExerciseTileFrame::updateTile(int i)
{
    if (isTileShown(i))
        update(imageRect(i).united(captionRoom(i)));
}

void ExerciseTileFrame::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect area = event->rect();
    p.fillRect(area, palette().window());
    // One extra row on each side catches captions that reach into the next row. An area from y =
    // 80 to 150 gives rows 0 to 2, so tiles 0 to 14 at most. With nothing shown, last is -1 and
    // the loop does not run.
    const int firstRow = std::max(0, area.top() / kRowPitch - 1);
    const int lastRow = area.bottom() / kRowPitch + 1;
    const int last = std::min(m_shown, (lastRow + 1) * kColumns) - 1;
    for (int i = firstRow * kColumns; i <= last; ++i) {
        const Tile &t = m_tiles[size_t(i)];
        const QRect img = imageRect(i);
        p.setPen(palette().color(QPalette::Dark));
        // A one-pixel pen draws one pixel beyond the rectangle on the right and below, hence the
        // smaller rectangle.
        p.drawRect(img.adjusted(0, 0, -1, -1));
        if (!t.picture.isNull())
            p.drawPixmap(img.adjusted(1, 1, -1, -1), t.picture);
        if (!t.caption.isEmpty()) {
            const QRect caption = captionRect(i);
            const int room = captionRoom(i).height();
            p.setPen(t.color);
            p.setFont(Captions::fitting(font(), caption.width(), room, t.caption));
            Captions::draw(p, caption, room, t.caption);
        }
    }
}
