#include "programs/Captions.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Captions {

namespace {

// Lays the caption out in lines of the given width; the lines are placed later.
int layOut(QTextLayout &layout, int width)
{
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

QString lineBreaks(QString text)
{
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// How lines of a font are set: the distance of their tops, and where the first one starts
// (above the caption's top by the empty rows above the tallest letters when the lines
// are set closer).
struct Pitch
{
    int pitch = 0;
    int offset = 0;
    bool fits = true;
};

Pitch pitchFor(const QFontMetrics &fm, int lines, int room)
{
    // The rows a line inks, from the top of its tallest letters to the foot of its descenders.
    const QRect letters = fm.tightBoundingRect(QStringLiteral("Adg"));
    const int inkTop = fm.ascent() + letters.top();
    const int ink = letters.height();
    Pitch p{fm.lineSpacing(), std::max(0, -inkTop), true};
    if (lines * p.pitch + p.offset <= room)
        return p;
    p.offset = -inkTop;
    p.pitch = lines > 1 ? std::clamp((room - ink) / (lines - 1), ink, p.pitch) : p.pitch;
    p.fits = ink + (lines - 1) * p.pitch <= room;
    return p;
}

QString wineFont(const char *file, const QString &fallback)
{
    for (const char *folder : {"/usr/share/wine/fonts/", "/usr/share/fonts/truetype/wine/"}) {
        const QString path = QString::fromLatin1(folder) + QString::fromLatin1(file);
        if (QFile::exists(path)) {
            const QStringList families = QFontDatabase::applicationFontFamilies(
                QFontDatabase::addApplicationFont(path));
            if (!families.isEmpty())
                return families.first();
        }
    }
    return fallback;
}

// The fonts a caption that does not fit in the window's font may take, largest first: a
// narrow one that keeps a short name on one line, then one made for small captions.
const std::vector<QFont> &smallerFonts()
{
    static const std::vector<QFont> fonts = [] {
        std::vector<QFont> out;
        const QString narrow = QStringLiteral("Liberation Sans Narrow");
        const QString small = wineFont("tahoma.ttf", QStringLiteral("Liberation Sans"));
        for (const auto &[family, px] :
             std::initializer_list<std::pair<QString, int>>{{narrow, 10}, {narrow, 9}, {small, 10}, {small, 9}}) {
            QFont f(family);
            f.setPixelSize(px);
            out.push_back(f);
        }
        return out;
    }();
    return fonts;
}

bool fits(const QFont &font, int width, int room, const QString &text)
{
    QTextLayout layout(lineBreaks(text), font);
    return pitchFor(QFontMetrics(font), layOut(layout, width), room).fits;
}

} // namespace

QFont fitting(const QFont &font, int width, int room, const QString &text)
{
    if (fits(font, width, room, text))
        return font;
    for (const QFont &smaller : smallerFonts())
        if (fits(smaller, width, room, text))
            return smaller;
    return smallerFonts().back();
}

void draw(QPainter &painter, const QRect &place, int room, const QString &text)
{
    QTextLayout layout(lineBreaks(text), painter.font());
    const int lines = layOut(layout, place.width());
    const Pitch p = pitchFor(QFontMetrics(painter.font()), lines, room);
    for (int k = 0; k < lines; ++k)
        layout.lineAt(k).setPosition(QPointF(0, p.offset + k * p.pitch));
    painter.save();
    painter.setClipRect(QRect(place.left(), place.top(), place.width(), room), Qt::IntersectClip);
    layout.draw(&painter, place.topLeft());
    painter.restore();
}

} // namespace Captions

void CaptionLabel::paintEvent(QPaintEvent *)
{
    if (text().isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(Captions::fitting(font(), width(), height(), text()));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    Captions::draw(painter, rect(), height(), text());
}
