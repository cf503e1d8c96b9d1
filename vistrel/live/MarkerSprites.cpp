/*
 * Draws each marker once per colour, size and ratio and keeps it in a hash; a null result sends
 * the caller back to drawing directly. Use the returned pointer before the next call, which may
 * clear the hash.
 */
#include "MarkerSprites.h"

#include <QPainter>

#include <cmath>

const QImage* MarkerSprites::sprite(const QColor& fill, int w, int h, qreal ratio)
{
    if (w < 0 || h < 0 || w > maxExtent || h > maxExtent || ratio < 1.0 || ratio != std::floor(ratio)
        || ratio > 16.0)
        return nullptr;
    // Extents up to 256 need 9 bits, so the fields never overlap.
    const quint64 key =
        (quint64(fill.rgba()) << 32) | (quint64(w) << 20) | (quint64(h) << 8) | quint64(ratio);
    auto it = sprites.constFind(key);
    if (it != sprites.constEnd())
        return &*it;

    const int scale = int(ratio);
    // At w = 10 and ratio 2 the image is (10 + 4 + 1) x 2 = 30 pixels wide.
    QImage image((w + 2 * margin + 1) * scale, (h + 2 * margin + 1) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setBrush(QBrush(fill, Qt::SolidPattern));
        painter.setPen(Qt::black);
        painter.drawEllipse(margin, margin, w, h);
    }
    if (bytes + image.sizeInBytes() > maxBytes) {
        sprites.clear();
        bytes = 0;
    }
    bytes += image.sizeInBytes();
    return &*sprites.insert(key, image);
}
