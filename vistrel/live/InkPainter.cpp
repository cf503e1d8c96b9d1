#include "InkPainter.h"
#include "MarkerSprites.h"
#include "PlotPixels.h"
#include "PlotTextCache.h"

#include <QPixmap>

#include <algorithm>

InkPainter::InkPainter(QPixmap& layer, const QRect& bounds, QVector<QRect>& ink, PlotTextCache& texts)
    : painter(&layer)
    , bounds(bounds)
    , ink(ink)
    , texts(texts)
{
}

InkPainter::~InkPainter()
{
    endGroup();
}

void InkPainter::endGroup()
{
    PlotPixels::addRect(ink, group & bounds);
    group = QRect();
}

void InkPainter::setFont(const QFont& f)
{
    font = f;
    painter.setFont(f);
}

void InkPainter::line(int x1, int y1, int x2, int y2)
{
    painter.drawLine(x1, y1, x2, y2);
    noteLine(x1, y1, x2, y2);
}

void InkPainter::noteLine(int x1, int y1, int x2, int y2)
{
    group |= QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
                 .adjusted(-2, -2, 2, 2);
}

void InkPainter::ellipse(int x, int y, int w, int h)
{
    painter.drawEllipse(x, y, w, h);
    noteEllipse(x, y, w, h);
}

void InkPainter::noteEllipse(int x, int y, int w, int h)
{
    group |= QRect(x, y, w, h).normalized().adjusted(-2, -2, 3, 3);
}

void InkPainter::marker(int x, int y, int w, int h, const QColor& fill, MarkerSprites& sprites)
{
    if (const QImage* sprite = sprites.sprite(fill, w, h, painter.device()->devicePixelRatioF())) {
        painter.drawImage(QPoint(x - MarkerSprites::margin, y - MarkerSprites::margin), *sprite);
        noteEllipse(x, y, w, h);
        return;
    }
    painter.setBrush(QBrush(fill, Qt::SolidPattern));
    painter.setPen(Qt::black);
    ellipse(x, y, w, h);
}

void InkPainter::stem(int x, int y1, int y2)
{
    // A line of no length is left to the painter: it draws a dot on a
    // screen of ratio 1 and nothing on others.
    if (y1 == y2) {
        painter.setPen(Qt::black);
        line(x, y1, x, y2);
        return;
    }
    // A pen of width 1 covers half a pixel to each side of the line and,
    // with its square caps, beyond each end.
    const int top = std::min(y1, y2);
    const int bottom = std::max(y1, y2);
    painter.fillRect(QRectF(x - 0.5, top - 0.5, 1.0, bottom - top + 1.0), Qt::black);
    noteLine(x, y1, x, y2);
}

void InkPainter::text(int x, int y, const QString& s)
{
    const PlotTextCache::Entry& e = texts.entry(font, s);
    painter.drawStaticText(QPointF(x, y - e.ascent), e.text);
    group |= e.ink.translated(x, y);
}
