// The target plot on a screen scaled by 2, offscreen: layers and canvas
// are made at twice their size in device pixels and carry that ratio, so
// that text and lines are drawn at the screen's resolution, each where it
// lands at ratio 1, twice as far from the corner.
#include "PlotTestSupport.h"
#include "labelclass.h"
#include "swplot.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

class TestSwplotHighDpi : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<swplot> plot;
    labelclass* label = nullptr;

    QImage shown() const { return label->pixmap(Qt::ReturnByValue).toImage(); }
    void showAt(int width, int height)
    {
        plot->resize(width, height);
        plot->show();
        QVERIFY(QTest::qWaitForWindowExposed(plot.get()));
        QCOMPARE(plot->resizeCount, uint8_t(1));
    }
    // Where a chart point lands, in canvas (not device) pixels.
    QPoint onCanvas(float range, float signal) const
    {
        const double z = plot->view.zoom;
        return QPoint(int((double(plot->view.originX) + double(range) * double(plot->view.pixelsPerMetre)) * z),
                      int((double(plot->view.originY) - double(signal) * double(plot->view.pixelsPerDb)) * z));
    }
    // A picture drawn at ratio 1 and enlarged has the same colour in each
    // aligned square of 2 x 2 device pixels; one drawn at ratio 2 has finer
    // detail somewhere in a text or a slanted edge.
    static bool finerThanCanvasPixels(const QImage& image, const QRect& area)
    {
        for (int y = area.top() & ~1; y < area.bottom(); y += 2)
            for (int x = area.left() & ~1; x < area.right(); x += 2) {
                const QRgb p = image.pixel(x, y);
                if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p)
                    return true;
            }
        return false;
    }

private slots:
    void init()
    {
        plot.reset(new swplot);
        label = plot->findChild<labelclass*>(QStringLiteral("label"));
        QVERIFY(label);
    }
    void cleanup() { plot.reset(); }

    void pixmapsCarryTheRatio()
    {
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        showAt(1000, 600);
        plot->slotPlotTargetData(listOf({target(3.0f, -1.25f, 20.0f)}));
        for (const QPixmap* pixmap : {plot->canvas.get(), plot->backgroundLayer.get(), plot->axesLayer.get(),
                                      plot->targetLayer.get()}) {
            QVERIFY(pixmap);
            QCOMPARE(pixmap->devicePixelRatio(), 2.0);
            QCOMPARE(pixmap->size(), QSize(1990, 1190));
        }
        const QPixmap onScreen = label->pixmap(Qt::ReturnByValue);
        QCOMPARE(onScreen.devicePixelRatio(), 2.0);
        QCOMPARE(onScreen.size(), QSize(1990, 1190));
    }

    void drawingLandsWhereItShould()
    {
        showAt(1000, 600);
        const float range = 3.0f, signal = 20.0f;
        plot->slotPlotTargetData(listOf({target(range, -1.25f, signal)}));
        const QImage image = shown();

        const QPoint c = onCanvas(range, signal) * 2;
        const int d = int(44 * 0.5 * 4.5 * 2); // diameter in device pixels at 20 dB
        QCOMPARE(image.pixel(c.x() + int(0.3 * d), c.y()), QColor("#BF0000").rgb());
        QCOMPARE(image.pixel(c.x() + int(0.6 * d), c.y()), plotBackground);

        // The axes: a canvas pixel wide, that is two device pixels centred
        // on the line's coordinate, and sharp.
        const int axisY = int(double(plot->view.originY) * 4.5) * 2;
        const int originX = int(double(plot->view.originX) * 4.5) * 2;
        const QRgb black = qRgb(0, 0, 0);
        const int aside = originX + 40, above = axisY - 2 * 31;
        QCOMPARE(image.pixel(aside, axisY - 2), plotBackground);
        QCOMPARE(image.pixel(aside, axisY - 1), black);
        QCOMPARE(image.pixel(aside, axisY), black);
        QCOMPARE(image.pixel(aside, axisY + 1), plotBackground);
        QCOMPARE(image.pixel(originX - 2, above), plotBackground);
        QCOMPARE(image.pixel(originX - 1, above), black);
        QCOMPARE(image.pixel(originX, above), black);
        QCOMPARE(image.pixel(originX + 1, above), plotBackground);

        // The marker's edge and its label, and the tick numbers, have detail
        // finer than a canvas pixel.
        const QRect marker(c.x() - d / 2 - 4, c.y() - d / 2 - 4, d + 8, d + 8);
        QVERIFY(finerThanCanvasPixels(image, marker));
        const QRect tickNumbers(originX + 60, axisY + 4, 400, 40);
        QVERIFY(finerThanCanvasPixels(image, tickNumbers));
    }

    // Only what changed is redrawn, in device pixels; the picture stays the
    // one drawn from nothing.
    void drawingOnlyWhatChangedLooksTheSame()
    {
        showAt(1000, 600);
        plot->view.zoom = 1.6f;
        plot->view.originX = 30.0f;
        plot->view.originY = 340.0f;
        plot->drawAxesLayer();
        for (int step = 0; step < 4; ++step) {
            plot->slotPlotTargetData(moving(step, 20 - 5 * step));
            QVERIFY(shown() == SwplotReplica::drawnAfresh(*plot));
        }
        QWheelEvent wheel(QPointF(300, 200), QPointF(300, 200), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(label, &wheel);
        QVERIFY(shown() == SwplotReplica::drawnAfresh(*plot));
        plot->slotSetDataCurrent(false);
        QVERIFY(shown() == SwplotReplica::drawnAfresh(*plot));
    }
};

int main(int argc, char** argv)
{
    // A screen scaled by 2, as a viewer on such a screen sees it.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    TestSwplotHighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_swplot_hidpi.moc"
