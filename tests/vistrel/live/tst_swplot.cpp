// The target plot and its canvas, offscreen: classes of size and colour,
// labels, the rendered picture at computed pixel positions, navigation,
// the background image, the settings block and the hand-over to the table.
#include "PlotTestSupport.h"
#include "labelclass.h"
#include "swplot.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

// Lets a QVariant carry the colour list, which the signal spies record and the tests read back
// with value<QList<QColor>>().
Q_DECLARE_METATYPE(QList<QColor>)

namespace {

const QRgb background = plotBackground;

// Equal channels count as grey, so black and white pass as well. A test that looks for a greyed
// marker must therefore rule out the background separately.
bool isGrey(QRgb p)
{
    return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
}

} // namespace

// Each test works on a fresh plot and reads its members directly. Expected pixel positions are
// computed from the view's origin, zoom and scales, then looked up either in the label's pixmap,
// which holds the composed canvas, or in the window's backing store. Events are sent
// synchronously, so their effect on the pixmap can be checked on the next line.
class TestSwplot : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<swplot> plot;
    // Found by name in init() and owned by the widget tree, not by the test. Both pointers are
    // valid only as long as their parent widget lives.
    QScrollArea* scroll = nullptr;
    labelclass* label = nullptr;

    QScrollArea* scrollArea() const { return scroll; }
    labelclass* canvasLabel() const { return label; }
    QLabel* formLabel(const char* name) const { return plot->findChild<QLabel*>(QLatin1String(name)); }
    QImage shown() const { return canvasLabel()->pixmap(Qt::ReturnByValue).toImage(); }
    // What the window shows of the canvas label, read back from its backing
    // store: a part the label left unpainted still shows the old picture.
    QImage onScreen() const
    {
        // grabWindow() counts from the window's corner, so the label's corner is first mapped into
        // the window. The result is converted to the format of labelLook(), because images of
        // different formats do not compare equal.
        const QRect area(canvasLabel()->mapTo(plot.get(), QPoint()), canvasLabel()->size());
        return plot->screen()
            ->grabWindow(plot->winId(), area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The label's look: the canvas at its left edge, centred vertically as
    // QLabel centres (half the label's height less half the canvas's), on
    // the label's grey.
    QImage labelLook() const
    {
        // The two halves are rounded down separately, as the label does it. A label 600 pixels
        // high and a canvas of 595 give 300 - 297 = 3 rows above the canvas, where half the
        // difference would give 2.
        QImage look(canvasLabel()->size(), QImage::Format_RGB32);
        look.fill(qRgb(160, 160, 164));
        const QImage canvas = shown();
        QPainter painter(&look);
        painter.drawImage(0, look.height() / 2 - canvas.height() / 2, canvas);
        return look;
    }

    // Shows the plot so that the scroll area gets its first resize event.
    void showAt(int width, int height)
    {
        // Resizing before showing makes the wanted size the first one the scroll area sees. The
        // counter must then stand at exactly 1, because the first two resizes place the view and a
        // stray one would move the origin the tests compute with.
        plot->resize(width, height);
        plot->show();
        QVERIFY(QTest::qWaitForWindowExposed(plot.get()));
        QCOMPARE(plot->resizeCount, uint8_t(1));
    }
    // Places the view by hand for the pixel checks.
    void placeView(float zoom, float ox, float oy)
    {
        // Only sets the numbers. Nothing is redrawn until the caller draws the layers or sends a
        // list, so a stale axes layer stays until drawAxesLayer() runs.
        plot->view.zoom = zoom;
        plot->view.originX = ox;
        plot->view.originY = oy;
    }
    // Turns a target into canvas pixels: origin plus scaled value, times zoom, cut to whole
    // pixels. Rows grow downwards, so the signal is subtracted. With zoom 1, origin (100, 200), 12
    // pixels per metre and 1.4 per dB, a target at 10 m and -50 dB lands at (220, 270), below the
    // range axis.
    QPoint markerCentre(float range, float signal) const
    {
        const double z = plot->view.zoom;
        return QPoint(int((double(plot->view.originX) + double(range) * double(plot->view.pixelsPerMetre)) * z),
                      int((double(plot->view.originY) - double(signal) * double(plot->view.pixelsPerDb)) * z));
    }
    void wheel(int delta, QPoint at)
    {
        // The delta goes in as the vertical angle delta, where 120 is one notch; the pixel delta
        // stays empty. sendEvent() delivers at once, so zoom and picture are up to date on return.
        QWheelEvent event(QPointF(at), QPointF(canvasLabel()->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvasLabel(), &event);
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // button is the one that changed with this event, buttons are all those held at the time.
        // A move changes none, so callers pass Qt::NoButton together with the held ones.
        QMouseEvent event(type, QPointF(at), QPointF(canvasLabel()->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvasLabel(), &event);
    }
    bool anyPixel(const QImage& image, QRect area, QRgb colour) const
    {
        // Clipping keeps pixel() inside the image. An area wholly outside becomes empty, the loops
        // do not run and the answer is false.
        area &= image.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) == colour)
                    return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QList<QColor>>();

    }
    void init()
    {
        plot.reset(new swplot);
        scroll = plot->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
        label = plot->findChild<labelclass*>(QStringLiteral("label"));
        QVERIFY(scroll && label);
    }
    void cleanup()
    {
        plot.reset();
    }

    void markerSizeClasses_data()
    {
        // The rows sit on and next to the class borders. Size 29 includes both its ends, -45 and
        // -25, while -24.9 already gives 30; further up, 5 and 60 still belong to the lower class.
        // Comparisons with a value that is not a number are false, and such a signal must end in
        // the largest size, 54.
        QTest::addColumn<float>("signal");
        QTest::addColumn<double>("size");
        QTest::newRow("-45.5") << -45.5f << 28.0;
        QTest::newRow("-45") << -45.0f << 29.0;
        QTest::newRow("-25") << -25.0f << 29.0;
        QTest::newRow("-24.9") << -24.9f << 30.0;
        QTest::newRow("0") << 0.0f << 30.0;
        QTest::newRow("1") << 1.0f << 31.0;
        QTest::newRow("5") << 5.0f << 34.0;
        QTest::newRow("5.5") << 5.5f << 38.0;
        QTest::newRow("20") << 20.0f << 42.0;
        QTest::newRow("25") << 25.0f << 44.0;
        QTest::newRow("40") << 40.0f << 49.0;
        QTest::newRow("60") << 60.0f << 53.0;
        QTest::newRow("60.5") << 60.5f << 54.0;
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 54.0;
    }
    void markerSizeClasses()
    {
        QFETCH(float, signal);
        QFETCH(double, size);
        QCOMPARE(plot->markerSizeFor(signal), size);
    }

    void velocityColours_data()
    {
        // Both colours depend on the speed, and the fill on the direction too. Fill and text are
        // checked apart because fills repeat: 0 and -7 share #ff6030 and differ only in the text,
        // white for slow targets up to 0.1 and black from 0.3 on.
        QTest::addColumn<float>("velocity");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0f << "#ff6030" << "#ffffff";
        QTest::newRow("0.01") << 0.01f << "#144600" << "#ffffff";
        QTest::newRow("0.015") << 0.015f << "#144600" << "#ffffff";
        QTest::newRow("-0.02") << -0.02f << "#6a0000" << "#ffffff";
        QTest::newRow("0.1") << 0.1f << "#a0ef60" << "#ffffff";
        QTest::newRow("0.3") << 0.3f << "#a0ef60" << "#000000";
        QTest::newRow("-0.5") << -0.5f << "#9d0000" << "#000000";
        QTest::newRow("1") << 1.0f << "#147200" << "#000000";
        QTest::newRow("1.25") << 1.25f << "#14a000" << "#000000";
        QTest::newRow("-2.2") << -2.2f << "#ff4010" << "#000000";
        QTest::newRow("3") << 3.0f << "#80ef40" << "#000000";
        QTest::newRow("3.5") << 3.5f << "#a0ef60" << "#000000";
        QTest::newRow("-7") << -7.0f << "#ff6030" << "#000000";
    }
    void velocityColours()
    {
        QFETCH(float, velocity);
        QFETCH(QString, fill);
        QFETCH(QString, text);
        QCOMPARE(plot->fillColourFor(velocity).name(), fill);
        QCOMPARE(swplot::textColourFor(velocity).name(), text);
    }

    void labels_data()
    {
        // From 1 upwards the text is a whole number, below that it has one decimal. The choice is
        // made before rounding, which is why 0.96 reads "1.0" while 1 reads "1".
        QTest::addColumn<float>("signal");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.5") << 0.5f << "0.5";
        QTest::newRow("12.7") << 12.7f << "13";
        QTest::newRow("-3") << -3.0f << "-3.0";
        QTest::newRow("1") << 1.0f << "1";
        QTest::newRow("0.96") << 0.96f << "1.0";
    }
    void labels()
    {
        QFETCH(float, signal);
        QFETCH(QString, text);
        QCOMPARE(swplot::signalText(signal), text);
    }

    void settingsBlockDefaults()
    {
        QCOMPARE(plot->freqChannel, uint16_t(1));
        QCOMPARE(plot->minRange, 0.0f);
        QCOMPARE(plot->maxRange, 50.0f);
        QCOMPARE(plot->minVelocity, -7.8f);
        QCOMPARE(plot->maxVelocity, 7.8f);
        QCOMPARE(plot->minSignal, 0.0f);
        QCOMPARE(plot->maxSignal, 100.0f);
        QCOMPARE(plot->falseAlarmSuppression, uint16_t(0));
        QCOMPARE(plot->thresholdBeta, 0.0f);
        QCOMPARE(plot->displayRange, 50.0f);
        // The view before the scroll area was ever resized.
        QCOMPARE(plot->view.zoom, 1.0f);
        // The origin keeps this value until the first resize of the scroll area places the view.
        QCOMPARE(plot->view.originX, -9999.0f);
        QCOMPARE(plot->view.originY, -9999.0f);
    }

    void form()
    {
        QCOMPARE(plot->objectName(), QStringLiteral("swplot"));
        QVERIFY(scrollArea()->widgetResizable());
        QCOMPARE(scrollArea()->widget()->objectName(), QStringLiteral("scrollAreaWidgetContents"));
        QCOMPARE(canvasLabel()->objectName(), QStringLiteral("label"));
        QVERIFY(canvasLabel()->hasMouseTracking());
        QCOMPARE(canvasLabel()->styleSheet(), QStringLiteral("background-color: rgb(160, 160, 164);"));
        QVERIFY(canvasLabel()->text().isEmpty());
        QCOMPARE(formLabel("labelEditMode")->text(), QStringLiteral("Edit Mode:"));
        plot->show();
        QVERIFY(QTest::qWaitForWindowExposed(plot.get()));
        // Checked only after the window is exposed: children of a window that is not shown count
        // as invisible anyway, and the checks would prove nothing.
        QVERIFY(!formLabel("label_2")->isVisible());
        QVERIFY(!formLabel("label_3")->isVisible());
        QVERIFY(!formLabel("labelEditMode")->isVisible());
    }

    void firstTwoResizesPlaceTheView()
    {
        showAt(1000, 600);
        QCOMPARE(scrollArea()->size(), QSize(1000, 600));
        // The first placement puts the origin at half the width and 50 pixels above the lower
        // edge, divided by the zoom: 500 / 4.5 = 111.111 and 550 / 4.5 = 122.222.
        QCOMPARE(plot->view.zoom, 4.5f);
        QVERIFY(std::fabs(plot->view.originX - 111.111f) < 0.01f);
        QVERIFY(std::fabs(plot->view.originY - 122.222f) < 0.01f);

        plot->resize(1200, 800);
        QTRY_COMPARE(plot->resizeCount, uint8_t(2));
        QVERIFY(std::fabs(plot->view.originX - 600 / 4.5f) < 0.01f);
        QVERIFY(std::fabs(plot->view.originY - 750 / 4.5f) < 0.01f);

        // From the third resize on, the view belongs to the user. A zoom other than 4.5 is set
        // here so that a renewed placement would show.
        plot->view.zoom = 2.0f;
        plot->resize(900, 500);
        // The resize counter stops at 2 and cannot tell when the third resize has arrived, so the
        // test waits for the scroll area's own size.
        QTRY_COMPARE(scrollArea()->size(), QSize(900, 500));
        QCOMPARE(plot->resizeCount, uint8_t(2));
        QCOMPARE(plot->view.zoom, 2.0f);
        QVERIFY(std::fabs(plot->view.originX - 600 / 4.5f) < 0.01f);
    }

    void layersAreCapped()
    {
        showAt(3000, 1800);
        plot->slotPlotTargetData(listOf({target(2.0f, 0.0f, 10.0f)}));
        // The canvas is 5 pixels smaller than the window each way, 2995 x 1795 here, while the
        // layers stop growing at 2560 x 1440 less the same 5 pixels.
        QCOMPARE(plot->axesLayer->size(), QSize(2555, 1435));
        QCOMPARE(plot->targetLayer->size(), QSize(2555, 1435));
        QCOMPARE(plot->canvas->size(), QSize(2995, 1795));
        QCOMPARE(shown().size(), QSize(2995, 1795));
    }

    void renderedPicture()
    {
        showAt(1000, 600);
        plot->slotChangePointSize(1.0);
        const float range = 3.0f, signal = 20.0f;
        plot->slotPlotTargetData(listOf({target(range, -1.25f, signal)}));
        const QImage image = shown();
        QCOMPARE(image.size(), QSize(995, 595));

        const QPoint c = markerCentre(range, signal);
        const double d = 44 * 0.5 * 4.5; // size of 20 dB, half, zoom
        QCOMPARE(image.pixel(c.x() + int(0.3 * d), c.y()), QColor("#BF0000").rgb());
        QCOMPARE(image.pixel(c.x() + int(0.6 * d), c.y()), background);
        // The stem from the range axis up to the marker.
        const int axisY = int(double(plot->view.originY) * 4.5);
        QCOMPARE(image.pixel(c.x(), (axisY + c.y() + int(d / 2)) / 2), qRgb(0, 0, 0));
        // The range axis itself, between the origin and the first tick.
        const int originX = int(double(plot->view.originX) * 4.5);
        // The first range tick stands 12 * 4.5 = 54 pixels right of the origin, so 20 pixels is
        // clear of it.
        QCOMPARE(image.pixel(originX + 20, axisY), qRgb(0, 0, 0));
        // The signal axis above the origin, between two ticks.
        QCOMPARE(image.pixel(originX, axisY - int(5 * 1.4 * 4.5)), qRgb(0, 0, 0));
        // Nothing far from everything.
        QCOMPARE(image.pixel(20, 20), background);
    }

    void axesTicks()
    {
        showAt(800, 600);
        // Zoom 1 and a whole-numbered origin put the ticks on whole pixels, so single pixels can
        // be named.
        placeView(1.0f, 10.0f, 200.0f);
        // The axes are painted into their own layer; only composeCanvas() brings them into the
        // pixmap that shown() reads.
        plot->drawAxesLayer();
        plot->composeCanvas();
        const QImage image = shown();
        const QRgb black = qRgb(0, 0, 0);
        // Range ticks every 12 pixels, 1 to 49 m; the axis ends at 50 m with its arrow.
        QCOMPARE(image.pixel(10 + 12 * 1, 197), black);
        QCOMPARE(image.pixel(10 + 12 * 49, 197), black);
        QCOMPARE(image.pixel(10 + 12 * 49, 203), black);
        QCOMPARE(image.pixel(10 + 12 * 50, 197), background);
        QCOMPARE(image.pixel(10 + 12 * 50, 203), background);
        QCOMPARE(image.pixel(10 + 12 * 50 - 1, 199), black);
        // Signal ticks every 14 pixels, 0 to 90 dB; the axis ends at 100 dB.
        QCOMPARE(image.pixel(12, 200 - 126), black);
        QCOMPARE(image.pixel(12, 200 - 140), background);
        QCOMPARE(image.pixel(10, 200 - 140), black);
    }

    // A tick just below the lower edge still shows the top of its label,
    // which stands above the tick.
    void tickLabelBelowTheLowerEdge()
    {
        showAt(800, 600);
        const int bottom = plot->layerSize().height(); // first row below the layer
        // The 0 dB tick 6 pixels below the layer, its label 13 pixels high.
        placeView(4.5f, 30.0f, float((bottom + 6) / 4.5));
        plot->drawAxesLayer();
        plot->composeCanvas();
        const QImage image = shown();
        // The label starts 9 chart units left of the signal axis, which is column 4.5 * 21 = 94.
        // The strip is searched for anything but background, because the exact pixels inked depend
        // on the font.
        const int labelX = int(4.5 * (30.0 - 9.0));
        bool inked = false;
        for (int y = bottom - 8; y < bottom; ++y)
            for (int x = labelX; x < labelX + 12; ++x)
                inked = inked || image.pixel(x, y) != background;
        QVERIFY(inked);
    }

    // A garbled list or an extreme setting must neither hang nor crash the drawing.
    void outlandishValues()
    {
        showAt(800, 600);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Two of these three targets become markers. The first of them is the one whose signal is
        // not a number, and it gets the largest size.
        plot->slotPlotTargetData(listOf({target(5.0f, nan, nan), target(nan, 1.0f, 10.0f),
                                         target(-1e30f, 1.0f, 1e30f)}));
        QCOMPARE(plot->view.markers.size(), 2);
        QCOMPARE(plot->view.markers.first().size, 54.0);
        // With one tick a metre this range would mean 1e12 ticks, so the drawing must limit itself
        // to what the layer can show. The huge origins that follow do the same for positions that
        // do not fit into an int.
        plot->displayRange = 1e12f;
        plot->drawAxesLayer();
        plot->view.originX = -1e20f;
        plot->drawAxesLayer();
        plot->view.originX = 100.0f;
        plot->view.originY = 1e20f;
        plot->drawAxesLayer();
        plot->slotChangePointSize(1.0);
        plot->composeCanvas();
        QCOMPARE(shown().size(), QSize(795, 595));
    }

    void targetsBeyondTheRangeAreNotDrawn()
    {
        QSignalSpy grid(plot.get(), &swplot::signalSetDataGrid);
        // The limit itself still counts: 50.0 m is drawn and 50.1 m is not. A marker's x is kept
        // in chart units, 12 per metre from the origin, so neither zoom nor pan changes it.
        plot->slotPlotTargetData(listOf({target(50.0f, 1.0f, 10.0f), target(50.1f, 1.0f, 10.0f)}));
        QCOMPARE(plot->view.markers.size(), 1);
        QCOMPARE(plot->view.markers.first().x, 50.0 * 12.0);
        // The table still gets the whole list.
        QCOMPARE(grid.count(), 1);
        const auto handed = grid.first().at(0).value<VRD5300_TargetList_t>();
        QCOMPARE(handed.nrOfTargets, uint16_t(2));
        QCOMPARE(handed.targets[1].range, 50.1f);
        QVERIFY(grid.first().at(1).value<QList<QColor>>().isEmpty());
    }

    void atMostTwentyTargets()
    {
        VRD5300_TargetList_t list {};
        // The count claims more targets than the array holds. It has to be capped before the loop
        // over the list, or the plot would read past the end of the array. The last marker is then
        // the twentieth target, at 20 m.
        list.nrOfTargets = 25;
        for (int i = 0; i < VRD5300_MAX_TARGETS; ++i)
            list.targets[i] = target(1.0f + i, 0.5f, 10.0f + i);
        plot->slotPlotTargetData(list);
        QCOMPARE(plot->view.markers.size(), VRD5300_MAX_TARGETS);
        QCOMPARE(plot->view.markers.last().x, 20.0 * 12.0);
    }

    void markerOfSize28()
    {
        showAt(800, 600);
        placeView(1.0f, 100.0f, 200.0f);
        plot->slotPlotTargetData(listOf({target(10.0f, 0.6f, -50.0f)}));
        QCOMPARE(plot->view.markers.first().size, 28.0);
        const QPoint c = markerCentre(10.0f, -50.0f);
        // Diameter 14: inside at a distance of 5.7, outside at 8.5 and 11.3.
        QImage image = shown();
        // At zoom 1 the diameter is half the size, so the radius is 7. The probes go out
        // diagonally, which keeps them clear of the vertical stem: offsets of 4, 6 and 8 lie at
        // 5.7, 8.5 and 11.3 from the centre.
        QCOMPARE(image.pixel(c.x() + 4, c.y() - 4), QColor("#147200").rgb());
        QCOMPARE(image.pixel(c.x() + 6, c.y() - 6), background);
        QCOMPARE(image.pixel(c.x() + 8, c.y() - 8), background);

        // Twice the point size: the same marker again, twice as large,
        // and the table gets an empty list with the redraw.
        QSignalSpy grid(plot.get(), &swplot::signalSetDataGrid);
        plot->slotChangePointSize(2.0);
        image = shown();
        // The radius is now 14, so the point at distance 11.3 that was background before lies
        // inside. The marker comes from the stored ones, since no new list was sent.
        QCOMPARE(image.pixel(c.x() + 8, c.y() - 8), QColor("#147200").rgb());
        QCOMPARE(grid.count(), 1);
        QCOMPARE(grid.first().at(0).value<VRD5300_TargetList_t>().nrOfTargets, uint16_t(0));
        QCOMPARE(plot->view.markers.size(), 1);
    }

    void blockageBanner()
    {
        showAt(1000, 600);
        const QRect banner(150, 10, 320, 40);
        // Pure red belongs to the banner alone in this picture: the marker's fill at velocity 0 is
        // #ff6030, which an exact comparison does not match.
        const QRgb red = qRgb(255, 0, 0);
        const auto list = listOf({target(1.0f, 0.0f, 10.0f)});
        plot->slotPlotTargetData(list);
        QVERIFY(!anyPixel(shown(), banner, red));

        const uint32_t frames = plot->frameCount;
        // The slot only stores the flag, so the frame count stays the same; the banner appears
        // with the next list.
        plot->slotUpdateBlockageDetection(true);
        QCOMPARE(plot->frameCount, frames);
        QVERIFY(!anyPixel(shown(), banner, red));
        plot->slotPlotTargetData(list);
        QVERIFY(anyPixel(shown(), banner, red));

        // It stays, also over zoom and pan, until false is followed by a drawing.
        wheel(120, QPoint(400, 300));
        QVERIFY(anyPixel(shown(), banner, red));
        plot->slotUpdateBlockageDetection(false);
        QVERIFY(anyPixel(shown(), banner, red));
        plot->slotPlotTargetData(list);
        QVERIFY(!anyPixel(shown(), banner, red));
    }

    void wheelZoomSteps_data()
    {
        QTest::addColumn<float>("from");
        QTest::addColumn<int>("delta");
        QTest::addColumn<float>("to");
        // The step depends on the zoom and the direction. Upwards it is 0.01 below 0.2, then 0.2,
        // and 0.4 from 4.0 on. Downwards, 0.4 already takes the small step to 0.39, so a notch up
        // and a notch down need not cancel out. The zoom never falls below 0.02.
        QTest::newRow("up from 0.19") << 0.19f << 120 << 0.2f;
        QTest::newRow("up from 0.2") << 0.2f << 120 << 0.4f;
        QTest::newRow("up from 3.9") << 3.9f << 120 << 4.1f;
        QTest::newRow("up from 4.0") << 4.0f << 120 << 4.4f;
        QTest::newRow("down from 0.4") << 0.4f << -120 << 0.39f;
        QTest::newRow("down from 4.4") << 4.4f << -120 << 4.0f;
        QTest::newRow("down from 3.9") << 3.9f << -120 << 3.7f;
        QTest::newRow("down from 0.02") << 0.02f << -120 << 0.02f;
        QTest::newRow("down from 0.03") << 0.03f << -120 << 0.02f;
        // Only a delta of exactly one notch, 120 or -120, changes the zoom. Smaller and larger
        // turns leave it as it is.
        QTest::newRow("half a notch") << 1.0f << 60 << 1.0f;
        QTest::newRow("two notches") << 1.0f << 240 << 1.0f;
        QTest::newRow("two notches down") << 1.0f << -240 << 1.0f;
    }
    void wheelZoomSteps()
    {
        QFETCH(float, from);
        QFETCH(int, delta);
        QFETCH(float, to);
        showAt(800, 600);
        plot->view.zoom = from;
        const uint32_t frames = plot->frameCount;
        wheel(delta, QPoint(0, 0));
        QVERIFY2(std::fabs(plot->view.zoom - to) < 1e-5f, qPrintable(QString::number(double(plot->view.zoom))));
        // Always redrawn, also when the zoom stays.
        QCOMPARE(plot->frameCount, frames + 1);
    }

    void wheelKeepsThePointUnderTheCursor()
    {
        showAt(1000, 600);
        const float ox = plot->view.originX, oy = plot->view.originY;
        // In the canvas corner the cursor's share, position divided by zoom, is 0 at any zoom, so
        // the origin has no reason to move.
        wheel(120, QPoint(0, 0));
        QCOMPARE(plot->view.originX, ox);
        QCOMPARE(plot->view.originY, oy);
        QCOMPARE(plot->view.backgroundOffsetX, 0.0f);

        const QPoint at(700, 250);
        const float f = plot->view.zoom;
        // u and v are the chart position under the cursor before the zoom. For them to stay the
        // same, the origin must move: from zoom 4.9 to 4.5 at column 700, u is 700 / 4.9 - 111.111
        // = 31.746, and the new originX is 700 / 4.5 - 31.746 = 123.810.
        const float u = at.x() / f - plot->view.originX, v = at.y() / f - plot->view.originY;
        wheel(-120, at);
        const float g = plot->view.zoom;
        QVERIFY(g < f);
        QVERIFY(std::fabs(at.x() / g - plot->view.originX - u) < 1e-3f);
        QVERIFY(std::fabs(at.y() / g - plot->view.originY - v) < 1e-3f);
    }

    void dragPans_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QPointF>("moved"); // in screen pixels
        // Only the left button held alone pans. A press in column 0 pans vertically but not
        // horizontally.
        QTest::newRow("left") << QPoint(100, 100) << QPoint(145, 190) << int(Qt::LeftButton) << QPointF(45, 90);
        QTest::newRow("left and right") << QPoint(100, 100) << QPoint(145, 190)
                                        << int(Qt::LeftButton | Qt::RightButton) << QPointF(0, 0);
        QTest::newRow("right") << QPoint(100, 100) << QPoint(145, 190) << int(Qt::RightButton) << QPointF(0, 0);
        QTest::newRow("from the first column") << QPoint(0, 100) << QPoint(45, 190) << int(Qt::LeftButton)
                                               << QPointF(0, 90);
    }
    void dragPans()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, to);
        QFETCH(int, buttons);
        QFETCH(QPointF, moved);
        showAt(1000, 600);
        const float ox = plot->view.originX, oy = plot->view.originY;
        const Qt::MouseButtons held(buttons);
        // The press names the left button in every row; what differs is the set of held buttons,
        // and that decides whether the view moves.
        mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, held);
        mouse(QEvent::MouseMove, to, Qt::NoButton, held);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        // The drag is given in screen pixels and the origin in chart units, so it is divided by
        // the zoom: 45 and 90 pixels move the origin by 10 and 20. The background offset goes
        // along by the same amount.
        QVERIFY(std::fabs(plot->view.originX - (ox + float(moved.x()) / 4.5f)) < 1e-3f);
        QVERIFY(std::fabs(plot->view.originY - (oy + float(moved.y()) / 4.5f)) < 1e-3f);
        QVERIFY(std::fabs(plot->view.backgroundOffsetY - float(moved.y()) / 4.5f) < 1e-3f);
    }

    void moveWithoutButtonDoesNothing()
    {
        showAt(1000, 600);
        const uint32_t frames = plot->frameCount;
        // The label tracks the mouse, so moves arrive without a button held as well. They must not
        // cost a redraw.
        mouse(QEvent::MouseMove, QPoint(300, 300), Qt::NoButton, Qt::NoButton);
        QCOMPARE(plot->frameCount, frames);
    }

    void backgroundImage()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("floor.png"));
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(qRgb(0, 0, 255));
        QVERIFY(picture.save(path));

        showAt(1000, 600);
        plot->slotSetBackgroundImage(path);
        QVERIFY(plot->backgroundLayer);
        // At zoom 4.5 the picture covers 90 x 45 pixels from the corner.
        QImage image = shown();
        QCOMPARE(image.pixel(85, 40), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(95, 40), background);

        // A missing file is reported and changes nothing.
        QString boxText;
        // Queued before the call, because the slot does not return until its message box is
        // closed. The timer fires inside the box's event loop, reads the text and closes it.
        // Without a box the text stays empty and the comparison below fails.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxText = box->text();
                QCOMPARE(box->windowTitle(), QString());
                box->accept();
            }
        });
        plot->slotSetBackgroundImage(QStringLiteral("/no/such/floor.png"));
        QCOMPARE(boxText, QStringLiteral("Could not find Backgroundimage: /no/such/floor.png"));
        QCOMPARE(shown().pixel(85, 40), qRgb(0, 0, 255));

        // The picture pans with the chart.
        mouse(QEvent::MouseButtonPress, QPoint(200, 200), Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, QPoint(245, 200), Qt::NoButton, Qt::LeftButton);
        image = shown();
        // The drag of 45 pixels shifts the picture from columns 0 to 90 to columns 45 to 135, so
        // 130 is now blue and 40 is free again.
        QCOMPARE(image.pixel(130, 40), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(40, 40), background);
    }

    // The plot clears, recomposes and repaints only where something was or
    // is drawn; after every step the picture is the one drawn from nothing,
    // and the window shows it.
    void drawingOnlyWhatChangedLooksTheSame()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString floor = dir.filePath(QStringLiteral("floor.png"));
        // The picture is half transparent, so painting it a second time over a part that was not
        // cleared would change the colour and be noticed.
        QImage picture(60, 40, QImage::Format_ARGB32);
        picture.fill(qRgba(0, 80, 255, 120));
        QVERIFY(picture.save(floor));

        showAt(1000, 600);
        placeView(1.6f, 30.0f, 340.0f);
        plot->drawAxesLayer();
        const QPoint centre(500, 300);
        // The steps build on each other: each one starts from the picture the previous one left
        // behind, since leftovers of the old picture are what this test looks for. Inserting or
        // moving a step changes the start of all later ones. The name is printed when a step
        // fails.
        const std::pair<const char*, std::function<void()>> steps[] = {
            {"first list", [&] { plot->slotPlotTargetData(moving(0)); }},
            {"next list", [&] { plot->slotPlotTargetData(moving(1)); }},
            {"fewer targets", [&] { plot->slotPlotTargetData(moving(2, 3)); }},
            {"point size 0.1", [&] { plot->slotChangePointSize(0.1); }},
            {"list at 0.1", [&] { plot->slotPlotTargetData(moving(3)); }},
            {"point size 2.5", [&] { plot->slotChangePointSize(2.5); }},
            {"blockage", [&] { plot->slotUpdateBlockageDetection(true); plot->slotPlotTargetData(moving(4)); }},
            {"zoom in", [&] { wheel(120, QPoint(300, 200)); }},
            {"list zoomed in", [&] { plot->slotPlotTargetData(moving(5)); }},
            {"pan", [&] {
                 mouse(QEvent::MouseButtonPress, QPoint(200, 200), Qt::LeftButton, Qt::LeftButton);
                 mouse(QEvent::MouseMove, QPoint(260, 150), Qt::NoButton, Qt::LeftButton);
             }},
            {"blockage over", [&] { plot->slotUpdateBlockageDetection(false); plot->slotPlotTargetData(moving(6)); }},
            {"zoom far out", [&] { for (int i = 0; i < 25; ++i) wheel(-120, QPoint(10, 10)); }},
            {"zoom far in", [&] { for (int i = 0; i < 40; ++i) wheel(120, QPoint(10, 10)); }},
            {"zoom back", [&] { for (int i = 0; i < 14; ++i) wheel(-120, QPoint(10, 10)); }},
            {"view placed again", [&] {
                 // The view is set past the slots, which would otherwise redraw by themselves, so
                 // the full redraw has to be asked for.
                 placeView(1.6f, 30.0f, 340.0f);
                 plot->view.pointScale = 1.0;
                 plot->fullRedraw();
             }},
            {"background image", [&] { plot->slotSetBackgroundImage(floor); }},
            {"list over the image", [&] { plot->slotPlotTargetData(moving(7)); }},
            {"image panned", [&] {
                 mouse(QEvent::MouseButtonPress, QPoint(300, 300), Qt::LeftButton, Qt::LeftButton);
                 mouse(QEvent::MouseMove, QPoint(340, 310), Qt::NoButton, Qt::LeftButton);
             }},
            {"not current", [&] { plot->slotSetDataCurrent(false); }},
            {"zoom while not current", [&] { wheel(-120, centre); }},
            {"current again", [&] { plot->slotSetDataCurrent(true); }},
            {"no targets", [&] { plot->slotPlotTargetData(moving(8, 0)); }},
            {"shorter range axis", [&] {
                 // Shortening the axis from 50 m to 30 m leaves its old end, ticks and arrow to be
                 // cleared from the layer and the canvas.
                 plot->displayRange = 30.0f;
                 plot->drawAxesLayer();
                 plot->composeCanvas();
             }},
            {"last list", [&] { plot->slotPlotTargetData(moving(9)); }},
        };
        for (const auto& step : steps) {
            step.second();
            const QImage drawn = shown();
            // The pixmap is complete as soon as the step returns and is compared at once. The
            // window is repainted later by the event loop, so the second check retries until the
            // label has been painted.
            QVERIFY2(drawn == SwplotReplica::drawnAfresh(*plot), step.first);
            QTRY_VERIFY2_WITH_TIMEOUT(onScreen() == labelLook(), step.first, 10000);
        }
    }

    // However large the screen, the first placement puts the origin inside
    // the layers, so that both axes are drawn.
    void originWithinTheLayers_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("origin"); // canvas pixels
        // The origin is wanted at half the width and 50 pixels above the lower edge, but at most
        // at 2560 - 50 = 2510 and 1440 - 50 = 1390. At 3000 x 1800 only the height is limited; at
        // 6000 x 2400 both are.
        QTest::newRow("1000 x 600") << QSize(1000, 600) << QPoint(500, 550);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QPoint(960, 1030);
        QTest::newRow("2560 x 1440") << QSize(2560, 1440) << QPoint(1280, 1390);
        QTest::newRow("3000 x 1800") << QSize(3000, 1800) << QPoint(1500, 1390);
        QTest::newRow("3840 x 2160") << QSize(3840, 2160) << QPoint(1920, 1390);
        QTest::newRow("6000 x 2400") << QSize(6000, 2400) << QPoint(2510, 1390);
    }
    void originWithinTheLayers()
    {
        QFETCH(QSize, window);
        QFETCH(QPoint, origin);
        showAt(window.width(), window.height());
        QCOMPARE(scrollArea()->size(), window);
        QCOMPARE(plot->view.zoom, 4.5f);
        // Rounded, not cut: the origin is stored divided by 4.5 as a float, and multiplied back it
        // may come out just below the whole number.
        QCOMPARE(QPoint(int(std::lround(double(plot->view.originX) * 4.5)),
                        int(std::lround(double(plot->view.originY) * 4.5))),
                 origin);

        plot->slotPlotTargetData(listOf({target(0.5f, 1.0f, 50.0f)}));
        const QImage image = shown();
        const QRgb black = qRgb(0, 0, 0);
        // The range axis right of the origin and the signal axis above it,
        // between ticks, where they are drawn.
        const int x = int(double(plot->view.originX) * 4.5);
        const int y = int(double(plot->view.originY) * 4.5);
        // Makes sure the probe lies within the capped layers; beyond them no axis could be found.
        QVERIFY(QRect(QPoint(), plot->layerSize()).contains(QPoint(x + 20, y)));
        QCOMPARE(image.pixel(x + 20, y), black);
        // 31 pixels are about 5 dB at this zoom, halfway to the first tick above the origin.
        QCOMPARE(image.pixel(x, y - 31), black);
        // The marker at 0.5 m and 50 dB, left of and above its label.
        const QPoint c = markerCentre(0.5f, 50.0f);
        QCOMPARE(image.pixel(c.x() - 25, c.y() - 25), QColor("#147200").rgb());
    }

    void dataNotCurrentIsGreyed()
    {
        showAt(1000, 600);
        plot->slotPlotTargetData(listOf({target(3.0f, -1.25f, 20.0f)}));
        const QImage current = shown();
        const QPoint c = markerCentre(3.0f, 20.0f);
        const QPoint inside(c.x() + 30, c.y());
        const QPoint axis(int(double(plot->view.originX) * 4.5) + 20, int(double(plot->view.originY) * 4.5));
        QCOMPARE(current.pixel(inside), QColor("#BF0000").rgb());

        QSignalSpy grid(plot.get(), &swplot::signalSetDataGrid);
        const uint32_t frames = plot->frameCount;
        plot->slotSetDataCurrent(false);
        QCOMPARE(plot->frameCount, frames + 1);
        QImage stale = shown();
        QVERIFY(isGrey(stale.pixel(inside)));
        // The background may pass as grey too, so this makes sure that the marker is still drawn.
        QVERIFY(stale.pixel(inside) != background);
        QCOMPARE(stale.pixel(axis), qRgb(0, 0, 0));
        // Marking it again changes nothing; the table is left alone.
        plot->slotSetDataCurrent(false);
        QCOMPARE(plot->frameCount, frames + 1);
        QCOMPARE(grid.count(), 0);

        // It stays grey over zoom and pan, which redraw the same markers.
        const float zoom = plot->view.zoom, ox = plot->view.originX, oy = plot->view.originY;
        wheel(120, QPoint(0, 0));
        QVERIFY(isGrey(shown().pixel(markerCentre(3.0f, 20.0f) + QPoint(30, 0))));
        placeView(zoom, ox, oy);
        plot->fullRedraw();
        QCOMPARE(shown(), stale);

        // The colours return without a new list, so greying must not overwrite what the markers
        // need to be drawn in colour.
        plot->slotSetDataCurrent(true);
        QCOMPARE(shown(), current);

        // The next list is current again by itself.
        plot->slotSetDataCurrent(false);
        QVERIFY(isGrey(shown().pixel(inside)));
        plot->slotPlotTargetData(listOf({target(3.0f, -1.25f, 20.0f)}));
        QCOMPARE(shown(), current);
    }

    void fpsCounter()
    {
        plot->resize(600, 400);
        plot->composeCanvas();
        plot->composeCanvas();
        // The expected message has to be announced before the slot prints it, and the test fails
        // if it does not come. The slot prints the frames counted so far and starts again from 0,
        // which the second call shows.
        QTest::ignoreMessage(QtDebugMsg, QByteArray("FPS: ") + QByteArray::number(plot->frameCount));
        plot->slotFpsCounter();
        QTest::ignoreMessage(QtDebugMsg, "FPS: 0");
        plot->slotFpsCounter();
    }

    // The main window takes over the plot's layout and shows only that.
    void layoutMovedIntoAnotherWidget()
    {
        QWidget host;
        // Handing over the layout moves the scroll area and the label into the host. The host
        // deletes them at the end of this test, before cleanup() destroys the plot, so the plot
        // must do without them by then.
        host.setLayout(plot->layout());
        QCOMPARE(scrollArea()->window(), &host);
        host.resize(1000, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The resize reaches the plot although its own window is never shown: the count follows
        // the scroll area, not the plot widget.
        QCOMPARE(plot->resizeCount, uint8_t(1));
        QCOMPARE(plot->view.zoom, 4.5f);
        plot->slotPlotTargetData(listOf({target(3.0f, 0.0f, 20.0f)}));
        const QPoint c = markerCentre(3.0f, 20.0f);
        QCOMPARE(shown().pixel(c.x() + 20, c.y() - 20), QColor("#FF6030").rgb());
    }

    void canvasLabelPassesItsEvents()
    {
        labelclass canvas(nullptr);
        QList<QEvent*> seen;
        // Stores addresses, so the final comparison proves that each signal passes on the very
        // event that was sent, once and in order. All events live on the stack until then.
        const auto note = [&](QEvent* e) { seen << e; };
        connect(&canvas, &labelclass::signalMousePressed, this, note);
        connect(&canvas, &labelclass::signalMouseMove, this, note);
        connect(&canvas, &labelclass::signalMouseRelease, this, note);
        connect(&canvas, &labelclass::signalMouseDoubleClick, this, note);
        connect(&canvas, &labelclass::signalMouseWheel, this, note);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 6), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 6), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &release);
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 6), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &twice);
        QWheelEvent turn(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        // Set beforehand, so that the check below notices if the label ignores the event.
        turn.setAccepted(true);
        QApplication::sendEvent(&canvas, &turn);
        // The wheel stays with the canvas: the scroll area must not scroll.
        QVERIFY(turn.isAccepted());
        QCOMPARE(seen, (QList<QEvent*> {&press, &move, &release, &twice, &turn}));
    }
};

// Widgets and pixmaps need a full QApplication, which this main function creates before the tests
// run.
QTEST_MAIN(TestSwplot)
#include "tst_swplot.moc"
