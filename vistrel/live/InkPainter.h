// Paints on one layer of the plot and notes where it puts ink, in groups:
// one rectangle covers all that was drawn since the last endGroup().
#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QVector>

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
    // Text with its baseline starting at (x, y).
    void text(int x, int y, const QString& s);

    QPainter painter;

private:
    QRect bounds;
    QVector<QRect>& ink;
    PlotTextCache& texts;
    QFont font;
    QRect group;
};
