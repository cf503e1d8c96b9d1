// Pre-rendered target markers. A list draws up to 20 filled circles with a
// black outline, of a few sizes and colours only; tracing each circle's
// outline and filling it anew cost the plot a third of its drawing time,
// while copying an image drawn once is a few row copies. Circles too large
// to keep an image of, or on a screen whose ratio is no whole number (where
// a copy would not land on whole device pixels), are drawn as before.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>

class MarkerSprites
{
public:
    // Room around the circle, so that its outline lies inside the image:
    // the image is drawn at the circle's rectangle less this.
    static constexpr int margin = 2;

    // The circle that QPainter::drawEllipse(margin, margin, w, h) draws
    // with a black pen of width 1 and a solid brush of the fill colour, on
    // a painter of the given device pixel ratio; null where none is kept.
    const QImage* sprite(const QColor& fill, int w, int h, qreal ratio);

private:
    static constexpr int maxExtent = 256;
    static constexpr qint64 maxBytes = 16 * 1024 * 1024;

    QHash<quint64, QImage> sprites;
    qint64 bytes = 0;
};
