#include "InkPainter.h"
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
    group |= QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
                 .adjusted(-2, -2, 2, 2);
}

void InkPainter::ellipse(int x, int y, int w, int h)
{
    painter.drawEllipse(x, y, w, h);
    group |= QRect(x, y, w, h).normalized().adjusted(-2, -2, 3, 3);
}

void InkPainter::text(int x, int y, const QString& s)
{
    const PlotTextCache::Entry& e = texts.entry(font, s);
    painter.drawStaticText(QPointF(x, y - e.ascent), e.text);
    group |= e.ink.translated(x, y);
}
