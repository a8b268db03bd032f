#pragma once

// The captions under the pictures of the selection window: centred, broken between words,
// every line shown whole. A line of the designed font takes 13 pixels, so two lines are
// more than a tile's caption place holds: they are set closer, into the empty rows above
// the tallest letters. A caption that still does not fit (a slot's short name that breaks
// onto a second line above the repetitions) is drawn in a narrower or smaller font that
// holds it.

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>

class QPainter;

namespace Captions {

// The font a caption is drawn in: font when the caption fits room pixels from its top at
// that width, else the largest narrower or smaller font it fits in.
QFont fitting(const QFont &font, int width, int room, const QString &text);
// Draws text in the painter's font and pen inside place.width(), using room pixels down
// from place.top().
void draw(QPainter &painter, const QRect &place, int room, const QString &text);

} // namespace Captions

// A slot caption: a label that draws its text as above, within its own height.
class CaptionLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};
