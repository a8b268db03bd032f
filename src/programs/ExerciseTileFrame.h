#pragma once

// The moving frame of the library tile grid. It draws every tile itself (an icon with a
// thin border and the short name below it), so thousands of tiles cost no widgets; each
// tile stays addressable by its index: its image and caption rectangles, picture,
// caption, caption colour and visibility.

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <vector>

class ExerciseTileFrame : public QWidget
{
    Q_OBJECT
public:
    // The geometry of the tiles, in pixels of the frame.
    static constexpr int kColumns = 5;
    static constexpr int kImageLeft = 18;
    static constexpr int kImageTop = 4;
    static constexpr int kImageWidth = 70;
    static constexpr int kImageHeight = 53;
    static constexpr int kCaptionLeft = 16;
    static constexpr int kCaptionWidth = 77;
    static constexpr int kCaptionHeight = 22;                         // 21.6 designed
    static constexpr int kColumnPitch = kImageLeft + kImageWidth + 1; // 89
    static constexpr int kRowPitch = 76;                              // 53 + 21.6 + 1
    static constexpr int kCaptionOffset = kImageTop + kImageHeight;   // 57
    // A tile's picture inside its one-pixel border.
    static constexpr QSize pictureSize() { return {kImageWidth - 2, kImageHeight - 2}; }

    explicit ExerciseTileFrame(QWidget *parent = nullptr);

    // Makes sure at least count tiles exist (existing tiles stay as they are).
    void createTiles(int count);
    int tileCount() const { return int(m_tiles.size()); }
    // Tiles 0 .. count - 1 are shown, the others hidden.
    void setShownCount(int count);
    int shownCount() const { return m_shown; }
    bool isTileShown(int i) const { return i >= 0 && i < m_shown && i < tileCount(); }

    QRect imageRect(int i) const;
    QRect captionRect(int i) const;
    // Where the caption's text is drawn: its place and the rows below it, down to the next
    // row's pictures.
    QRect captionRoom(int i) const;
    // The tile whose image (or caption) holds the point, or -1.
    int imageAt(const QPoint &pos) const;
    int captionAt(const QPoint &pos) const;

    // Every tile loses its picture and caption (the grid shows another set of exercises).
    void clearTiles();
    void setTilePicture(int i, const QPixmap &picture);
    void setTileCaption(int i, const QString &caption, const QColor &color);
    QPixmap tilePicture(int i) const;
    QString tileCaption(int i) const;
    QColor tileCaptionColor(int i) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Tile
    {
        QPixmap picture;
        QString caption;
        QColor color = Qt::black;
    };
    void updateTile(int i);

    std::vector<Tile> m_tiles;
    int m_shown = 0;
};
