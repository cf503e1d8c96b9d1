// Pixel arithmetic of the plot's drawing: coordinates handed to the
// painter, the rectangles where a layer holds ink, and the step between
// canvas pixels and the device pixels of a screen with another ratio.
#pragma once

#include <QPainter>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QVector>

namespace PlotPixels {

// Every pixel handed to a drawing call is truncated toward zero. Points far
// outside any layer (a long pan, a target with a value that is not a number)
// are kept at a distance the painter still handles; nothing visible moves.
int pixel(double v);

// Adds a rectangle to a list, merging it with those it can join without
// more pixels to touch than the two have apart. Overlaps are harmless:
// every user of these lists does the same thing to a pixel however often
// it is covered.
void addRect(QVector<QRect>& rects, QRect r);
bool touches(const QVector<QRect>& rects, const QRect& r);

// A rectangle of canvas pixels in device pixels, rounded outward.
QRect toDevice(const QRect& r, qreal ratio);
QSize deviceSize(const QSize& size, qreal ratio);
// Lets a painter on a pixmap of the given ratio address device pixels, so
// that copies between layers and canvas stay one to one.
void useDevicePixels(QPainter& painter, qreal ratio);

// A grey, faded copy of one premultiplied pixel.
QRgb greyed(QRgb p);

} // namespace PlotPixels
