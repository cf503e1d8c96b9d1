/*
 * Stateless helpers: they clamp coordinates, keep lists of inked rectangles short, and convert
 * rectangles and painters between canvas and device pixels.
 */
#include "PlotPixels.h"

#include <cmath>

namespace PlotPixels {

namespace {

constexpr double farAway = 100000.0;

qint64 area(const QRect& r)
{
    return qint64(r.width()) * r.height();
}

} // namespace

int pixel(double v)
{
    // The negated test also catches NaN, which ends at -100000; converting it to int would be
    // undefined.
    if (!(v > -farAway))
        return int(-farAway);
    if (!(v < farAway))
        return int(farAway);
    return int(v);
}

void addRect(QVector<QRect>& rects, QRect r)
{
    if (r.isEmpty())
        return;
    for (int i = 0; i < rects.size();) {
        const QRect& other = rects.at(i);
        if (other.contains(r))
            return;
        const QRect both = other.united(r);
        // Two 10 x 10 rectangles side by side join (200 <= 200); with a gap of one column they
        // stay apart (210 > 200).
        if (area(both) <= area(other) + area(r)) {
            r = both;
            rects.remove(i);
            // The grown rectangle may now join ones already passed, so the search starts over.
            i = 0;
            continue;
        }
        ++i;
    }
    rects.append(r);
}

bool touches(const QVector<QRect>& rects, const QRect& r)
{
    for (const QRect& other : rects)
        if (other.intersects(r))
            return true;
    return false;
}

QRect toDevice(const QRect& r, qreal ratio)
{
    if (ratio == 1.0)
        return r;
    const int left = int(std::floor(r.left() * ratio));
    const int top = int(std::floor(r.top() * ratio));
    // QRect's right() is the last pixel inside, hence + 1. At ratio 1.5, column 1 becomes device
    // columns 1 to 2.
    const int right = int(std::ceil((r.right() + 1) * ratio));
    const int bottom = int(std::ceil((r.bottom() + 1) * ratio));
    return QRect(left, top, right - left, bottom - top);
}

QSize deviceSize(const QSize& size, qreal ratio)
{
    return QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
}

void useDevicePixels(QPainter& painter, qreal ratio)
{
    if (ratio != 1.0)
        painter.scale(1.0 / ratio, 1.0 / ratio);
}

QRgb greyed(QRgb p)
{
    const int alpha = qAlpha(p);
    if (alpha == 0)
        return 0;
    constexpr int keep = 115; // of 256
    // Colour and alpha shrink alike, keeping the pixel validly premultiplied: opaque white gives
    // 114 for both.
    const int grey = qGray(p) * keep / 256;
    return qRgba(grey, grey, grey, alpha * keep / 256);
}

} // namespace PlotPixels
