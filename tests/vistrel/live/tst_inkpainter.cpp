// The plot's ink painter draws a target's marker from a pre-rendered image
// and its stem as a rectangle. Both must put exactly the pixels on the layer
// that the painter's own circle and line put there, at every size, colour,
// position (also across the layer's edges) and screen ratio the plot uses.
#include "InkPainter.h"
#include "MarkerSprites.h"
#include "PlotTextCache.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include <functional>

namespace {

const QSize layerSize(160, 120);

// Runs draw on an empty transparent layer and returns its pixels, 320 x 240 of them at ratio 2.
// Each call has its own layer, ink list and text cache, so two pictures share only what draw
// itself captures, such as the sprites.
QImage drawn(qreal ratio, const std::function<void(InkPainter&)>& draw)
{
    QPixmap layer(layerSize * ratio);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QVector<QRect> ink;
    PlotTextCache texts;
    {
        // The inner block destroys the InkPainter before the pixmap is read, since a pixmap should
        // not be read while it is still painted on.
        InkPainter painter(layer, QRect(QPoint(), layerSize), ink, texts);
        draw(painter);
    }
    return layer.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Counts the pixels that are not exactly equal, without tolerance. Pictures of different size give
// -1, so that a comparison with 0 fails there too.
int differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// markersOverOneAnother() takes the first 14 by index, which is the whole list; a shorter list
// would be read past its end there.
const char* const fills[] = {"#144600", "#147200", "#14A000", "#42D600", "#67EF30", "#80EF40", "#A0EF60",
                             "#6A0000", "#9D0000", "#BF0000", "#EF2500", "#FF4010", "#FF5020", "#FF6030"};

} // namespace

class TestInkPainter : public QObject
{
    Q_OBJECT

private slots:
    void markersLookAsTheCircleDrawn_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRect>("circle");
        for (qreal ratio : {1.0, 2.0, 3.0}) {
            // Diameters from a dot to beyond what the images are kept for.
            for (int d : {0, 1, 2, 3, 4, 5, 7, 10, 14, 15, 22, 29, 44, 61, 99, 121, 243, 257, 400}) {
                // Larger circles lie across the left edge, the top right corner and the bottom
                // edge. For d = 22 the third position is (143, -11) and reaches x = 165, beyond
                // the width of 160.
                for (QPoint at : {QPoint(20, 17), QPoint(-d / 2, 60), QPoint(150 - d / 3, -d / 2), QPoint(40, 110)}) {
                    const QRect circle(at, QSize(d, d));
                    QTest::addRow("ratio %g, %d at (%d, %d)", ratio, d, at.x(), at.y()) << ratio << circle;
                }
            }
        }
    }
    void markersLookAsTheCircleDrawn()
    {
        QFETCH(qreal, ratio);
        QFETCH(QRect, circle);
        // One cache serves all fills of a row, so an image kept for one colour and handed out for
        // another would show as a difference.
        MarkerSprites sprites;
        for (const char* name : fills) {
            const QColor fill(name);
            const QImage expected = drawn(ratio, [&](InkPainter& ink) {
                ink.painter.setBrush(QBrush(fill, Qt::SolidPattern));
                ink.painter.setPen(Qt::black);
                ink.ellipse(circle.x(), circle.y(), circle.width(), circle.height());
            });
            // Twice: the image made at the first use and the one kept.
            for (int use = 0; use < 2; ++use) {
                const QImage actual = drawn(ratio, [&](InkPainter& ink) {
                    ink.marker(circle.x(), circle.y(), circle.width(), circle.height(), fill, sprites);
                });
                QCOMPARE(differing(actual, expected), 0);
            }
        }
    }

    // Each marker is 30 wide and starts 9 to the right of and 5 below the one before, so
    // neighbours overlap and later markers cover parts of earlier stems. The drawing order must
    // therefore be the same in both pictures.
    void markersOverOneAnother()
    {
        MarkerSprites sprites;
        const QImage expected = drawn(1.0, [&](InkPainter& ink) {
            ink.painter.setPen(Qt::black);
            for (int i = 0; i < 14; ++i) {
                ink.painter.setBrush(QBrush(QColor(fills[i]), Qt::SolidPattern));
                ink.ellipse(5 + 9 * i, 10 + 5 * i, 30, 30);
                // The stem stands at the circle's middle, 15 in, and ends at its centre height:
                // for i = 0 at x = 20, from 110 up to 25.
                ink.line(5 + 9 * i + 15, 110, 5 + 9 * i + 15, 25 + 5 * i);
            }
        });
        const QImage actual = drawn(1.0, [&](InkPainter& ink) {
            for (int i = 0; i < 14; ++i) {
                ink.marker(5 + 9 * i, 10 + 5 * i, 30, 30, QColor(fills[i]), sprites);
                ink.stem(5 + 9 * i + 15, 110, 25 + 5 * i);
            }
        });
        QCOMPARE(differing(actual, expected), 0);
    }

    void stemsLookAsTheLineDrawn_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QLine>("stem");
        for (qreal ratio : {1.0, 2.0, 3.0}) {
            // stem() must take its ends in either order: here it starts at the lower end, in the
            // next row at the upper one.
            QTest::addRow("ratio %g, up", ratio) << ratio << QLine(30, 100, 30, 12);
            QTest::addRow("ratio %g, down", ratio) << ratio << QLine(31, 40, 31, 90);
            QTest::addRow("ratio %g, one pixel", ratio) << ratio << QLine(50, 60, 50, 60);
            QTest::addRow("ratio %g, two pixels", ratio) << ratio << QLine(51, 60, 51, 61);
            QTest::addRow("ratio %g, from below the layer", ratio) << ratio << QLine(70, 500, 70, 20);
            QTest::addRow("ratio %g, above the layer", ratio) << ratio << QLine(80, -5, 80, -90);
            QTest::addRow("ratio %g, left edge", ratio) << ratio << QLine(0, 10, 0, 70);
            QTest::addRow("ratio %g, right edge", ratio) << ratio << QLine(159, 10, 159, 70);
            QTest::addRow("ratio %g, beyond the right edge", ratio) << ratio << QLine(160, 10, 160, 70);
            QTest::addRow("ratio %g, left of the layer", ratio) << ratio << QLine(-1, 10, -1, 70);
            QTest::addRow("ratio %g, far away", ratio) << ratio << QLine(100000, -100000, 100000, 100000);
        }
    }
    void stemsLookAsTheLineDrawn()
    {
        QFETCH(qreal, ratio);
        QFETCH(QLine, stem);
        const QImage expected = drawn(ratio, [&](InkPainter& ink) {
            ink.painter.setPen(Qt::black);
            ink.line(stem.x1(), stem.y1(), stem.x2(), stem.y2());
        });
        // stem() gets no pen here, while the line needs the black one: the stem brings its own
        // colour.
        const QImage actual = drawn(ratio, [&](InkPainter& ink) { ink.stem(stem.x1(), stem.y1(), stem.y2()); });
        QCOMPARE(differing(actual, expected), 0);
    }
};

QTEST_MAIN(TestInkPainter)
#include "tst_inkpainter.moc"
