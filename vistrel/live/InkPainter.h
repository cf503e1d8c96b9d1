// Paints on one layer of the plot and notes where it puts ink, in groups:
// one rectangle covers all that was drawn since the last endGroup().
#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QVector>

class MarkerSprites;
class PlotTextCache;
class QPixmap;

class InkPainter
{
public:
    InkPainter(QPixmap& layer, const QRect& bounds, QVector<QRect>& ink, PlotTextCache& texts);
    ~InkPainter();
    InkPainter(const InkPainter&) = delete;
    InkPainter& operator=(const InkPainter&) = delete;

    void endGroup();
    void setFont(const QFont& f);
    void line(int x1, int y1, int x2, int y2);
    void ellipse(int x, int y, int w, int h);
    // A target's marker: the circle ellipse() draws with a black pen and the
    // fill colour, copied from a pre-rendered image where there is one.
    void marker(int x, int y, int w, int h, const QColor& fill, MarkerSprites& sprites);
    // The vertical line line(x, y1, x, y2) draws with a black pen of width
    // 1, as a rectangle: no stroking of a line for a plain column of pixels.
    void stem(int x, int y1, int y2);
    // Text with its baseline starting at (x, y).
    void text(int x, int y, const QString& s);

    QPainter painter;

private:
    // Adds what a line or an ellipse covers to the group.
    void noteLine(int x1, int y1, int x2, int y2);
    void noteEllipse(int x, int y, int w, int h);

    QRect bounds;
    QVector<QRect>& ink;
    PlotTextCache& texts;
    QFont font;
    QRect group;
};
