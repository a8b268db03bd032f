#pragma once

// The designed layouts are in twips: 15 to a pixel at 96 dots per inch.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace Twips {
constexpr int kPerPixel = 15;
constexpr int px(int twips)
{
    return (twips + (twips >= 0 ? kPerPixel / 2 : -kPerPixel / 2)) / kPerPixel;
}
constexpr int twips(int pixels)
{
    return pixels * kPerPixel;
}
inline QSize size(int w, int h)
{
    return {px(w), px(h)};
}
inline QPoint point(int x, int y)
{
    return {px(x), px(y)};
}
inline QRect rect(int left, int top, int width, int height)
{
    return {px(left), px(top), px(width), px(height)};
}
} // namespace Twips
