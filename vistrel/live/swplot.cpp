#include "swplot.h"
#include "ui_swplot.h"
#include "InkPainter.h"
#include "MarkerSprites.h"
#include "PlotPixels.h"
#include "PlotTextCache.h"

#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using PlotPixels::addRect;
using PlotPixels::deviceSize;
using PlotPixels::pixel;
using PlotPixels::toDevice;
using PlotPixels::touches;
using PlotPixels::useDevicePixels;

namespace {

// Layers never grow beyond this, whatever the size of the scroll area.
constexpr int maxLayerWidth = 2555;
constexpr int maxLayerHeight = 1435;
// The canvas is this much smaller than the scroll area, so that it never
// forces scroll bars.
constexpr int canvasInset = 5;
constexpr int maxMarkers = 5000;
// More ticks than a layer has pixels can never be told apart.
constexpr int maxTicks = 2 * maxLayerWidth;
constexpr float initialZoom = 4.5f;
constexpr int initialPlacements = 2;
// The first placement puts the origin 50 pixels above the scroll area's
// lower edge, which is 45 pixels above the canvas's; on a screen taller or
// wider than the layers it keeps that distance from the layer's edge
// instead, so that the axes are always drawn.
constexpr int originBottomOffset = 50;
constexpr int originLayerInset = originBottomOffset - canvasInset;
const QColor canvasColour(250, 250, 250);
constexpr int maxChangedAreas = 256;

// Canvas positions are whole pixels; halves round upward.
inline float roundedCoordinate(qreal v)
{
    return float(std::floor(v + 0.5));
}

} // namespace

swplot::swplot(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::swplot)
    , markerSizes({28, 29, 30, 31, 34, 38, 42, 44, 46, 48, 49, 50, 51, 52, 53, 54})
    , negativeColours({"#6A0000", "#9D0000", "#BF0000", "#EF2500", "#FF4010", "#FF5020", "#FF6030"})
    , positiveColours({"#144600", "#147200", "#14A000", "#42D600", "#67EF30", "#80EF40", "#A0EF60"})
    , textCache(new PlotTextCache)
    , sprites(new MarkerSprites)
{
    registerAcquisitionMetaTypes();
    ui->setupUi(this);
    ui->label_2->hide();
    ui->label_3->hide();
    ui->labelEditMode->hide();

    connect(ui->label, &labelclass::signalMouseDoubleClick, this, &swplot::slotMouseDoubleClick);
    connect(ui->label, &labelclass::signalMousePressed, this, &swplot::slotMousePressed);
    connect(ui->label, &labelclass::signalMouseMove, this, &swplot::slotMouseMove);
    connect(ui->label, &labelclass::signalMouseWheel, this, &swplot::slotMouseWheel);
    connect(ui->label, &labelclass::signalMouseRelease, this, &swplot::slotMouseRelease);

    ui->scrollArea->installEventFilter(this);
}

swplot::~swplot() = default;

int swplot::signalClass(float s)
{
    // A value on a bound belongs to the lower class; anything else,
    // including not-a-number, falls through to the largest marker.
    if (s < -45.0f)
        return 0;
    if (s >= -45.0f && s <= -25.0f)
        return 1;
    static const float upper[] = {0.0f, 1.0f, 5.0f, 10.0f, 20.0f, 25.0f, 30.0f, 35.0f,
                                  40.0f, 45.0f, 50.0f, 55.0f, 60.0f};
    float lower = -25.0f;
    for (int i = 0; i < int(sizeof upper / sizeof upper[0]); ++i) {
        if (s > lower && s <= upper[i])
            return 2 + i;
        lower = upper[i];
    }
    return 15;
}

int swplot::velocityClass(float v)
{
    const float m = std::fabs(v);
    if (m >= 0.01f && m <= 0.02f)
        return 0;
    if (m >= 0.5f && m <= 1.0f)
        return 1;
    static const float upper[] = {1.5f, 2.0f, 2.5f, 3.0f};
    float lower = 1.0f;
    for (int i = 0; i < int(sizeof upper / sizeof upper[0]); ++i) {
        if (m > lower && m <= upper[i])
            return 2 + i;
        lower = upper[i];
    }
    return 6;
}

double swplot::markerSizeFor(float signal) const
{
    return markerSizes.at(signalClass(signal));
}

QColor swplot::fillColourFor(float velocity) const
{
    const QList<QString>& colours = velocity > 0.0f ? positiveColours : negativeColours;
    return QColor(colours.at(velocityClass(velocity)));
}

QColor swplot::textColourFor(float velocity)
{
    return QColor(std::fabs(velocity) > 0.1f ? Qt::black : Qt::white);
}

QString swplot::signalText(float signal)
{
    return QString::number(double(signal), 'f', signal < 1.0f ? 1 : 0);
}

QSize swplot::canvasSize() const
{
    return QSize(ui->scrollArea->width() - canvasInset, ui->scrollArea->height() - canvasInset);
}

QSize swplot::layerSize() const
{
    const QSize c = canvasSize();
    return QSize(std::min(c.width(), maxLayerWidth), std::min(c.height(), maxLayerHeight));
}

qreal swplot::pixelRatio() const
{
    return ui->label->devicePixelRatioF();
}

bool swplot::prepareLayer(std::unique_ptr<QPixmap>& layer, QVector<QRect>& ink)
{
    const QSize size = layerSize();
    if (size.isEmpty())
        return false;
    const qreal ratio = pixelRatio();
    const QSize pixels = deviceSize(size, ratio);
    if (!layer || layer->size() != pixels || layer->devicePixelRatio() != ratio) {
        layer.reset(new QPixmap(pixels));
        layer->setDevicePixelRatio(ratio);
        layer->fill(Qt::transparent);
    } else if (!ink.isEmpty()) {
        QPainter painter(layer.get());
        useDevicePixels(painter, ratio);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : qAsConst(ink))
            painter.fillRect(toDevice(r, ratio), Qt::transparent);
    }
    markChanged(ink);
    ink.clear();
    return true;
}

void swplot::markChanged(const QVector<QRect>& ink)
{
    for (const QRect& r : ink)
        addRect(canvasChanged, r);
    // Many drawings without a composition between them: one rectangle
    // around them all costs less to keep up than the pieces.
    if (canvasChanged.size() > maxChangedAreas) {
        QRect all;
        for (const QRect& r : qAsConst(canvasChanged))
            all |= r;
        canvasChanged = {all};
    }
}

const QPixmap* swplot::shownTargetLayer() const
{
    return dataCurrent || !staleTargetLayer ? targetLayer.get() : staleTargetLayer.get();
}

void swplot::composeArea(QPainter& painter, const QRect& area, qreal ratio)
{
    const QRect pixels = toDevice(area, ratio);
    painter.fillRect(pixels, canvasColour);
    const std::pair<const QPixmap*, const QVector<QRect>*> layers[] = {
        {backgroundLayer.get(), &backgroundInk}, {axesLayer.get(), &axesInk}, {shownTargetLayer(), &targetInk}};
    for (const auto& layer : layers) {
        if (!layer.first || !touches(*layer.second, area))
            continue;
        // A layer is transparent wherever it has no ink, so only where it
        // has is it laid on: an axis crosses many changed areas in a thin
        // strip. The pieces must not overlap, or a pixel that is not opaque
        // would be laid on twice.
        QRegion inked;
        for (const QRect& r : *layer.second)
            inked += toDevice(r & area, ratio);
        for (const QRect& part : inked & (pixels & QRect(QPoint(), layer.first->size())))
            painter.drawPixmap(part, *layer.first, part);
    }
}

void swplot::composeCanvas()
{
    const QSize size = canvasSize();
    if (size.isEmpty())
        return;
    const qreal ratio = pixelRatio();
    const QSize pixels = deviceSize(size, ratio);
    const QRect whole(QPoint(), size);
    if (!canvas || canvas->size() != pixels || canvas->devicePixelRatio() != ratio) {
        canvas.reset(new QPixmap(pixels));
        canvas->setDevicePixelRatio(ratio);
        canvasChanged = {whole};
    }
    // Layers drawn before the window moved to a screen of another ratio
    // keep their own until they are drawn again; they are scaled meanwhile.
    bool sameRatio = true;
    for (const QPixmap* layer : {backgroundLayer.get(), axesLayer.get(), targetLayer.get()})
        sameRatio = sameRatio && (!layer || layer->devicePixelRatio() == ratio);
    // The label holds a copy of the last canvas; let go of it first so that
    // painting on the canvas does not copy the whole picture.
    ui->label->releaseCanvas();
    {
        QPainter painter(canvas.get());
        if (sameRatio) {
            useDevicePixels(painter, ratio);
            for (const QRect& r : qAsConst(canvasChanged))
                composeArea(painter, r & whole, ratio);
        } else {
            painter.fillRect(whole, canvasColour);
            const QPixmap* const layers[] = {backgroundLayer.get(), axesLayer.get(), shownTargetLayer()};
            for (const QPixmap* layer : layers)
                if (layer)
                    painter.drawPixmap(0, 0, *layer);
        }
    }
    ui->label->showCanvas(*canvas, sameRatio ? canvasChanged : QVector<QRect> {whole});
    canvasChanged.clear();
    ++frameCount;
}

void swplot::drawAxesLayer()
{
    if (!prepareLayer(axesLayer, axesInk))
        return;
    const double z = view.zoom;
    const double ox = view.originX;
    const double oy = view.originY;
    const double length = double(view.displayRange) * view.pixelsPerMetre;
    const double top = oy - double(view.signalAxisMax - view.signalAxisMin) * view.pixelsPerDb;
    const QSize size = layerSize();
    {
        InkPainter ink(*axesLayer, QRect(QPoint(), size), axesInk, *textCache);
        ink.painter.setBrush(QColor(255, 0, 0, 100));
        ink.ellipse(pixel(z * (ox - 3)), pixel(z * (oy - 3)), pixel(z * 6), pixel(z * 6));
        ink.endGroup();
        ink.setFont(PlotTextCache::font(pixel(z * 3)));

        const double end = ox + length;
        ink.line(pixel(z * ox), pixel(z * oy), pixel(z * end), pixel(z * oy));
        ink.line(pixel(z * end), pixel(z * oy), pixel(z * (end - 3)), pixel(z * (oy - 3)));
        ink.line(pixel(z * end), pixel(z * oy), pixel(z * (end - 3)), pixel(z * (oy + 3)));
        ink.text(pixel(z * (end + 3)), pixel(z * oy), QStringLiteral("range / [m]"));

        // Only ticks that can touch the layer are drawn: a label reaches at most
        // a few unzoomed pixels to the right of its tick, and never less than a
        // pixel-wide font covers when the chart is zoomed far out.
        const double rangeTicks = std::ceil(double(view.displayRange));
        const int layerWidth = size.width();
        const double labelReach = std::max(50.0, 50.0 / z);
        const double firstRangeTick = std::max(1.0, std::floor((-labelReach - ox) / double(view.pixelsPerMetre)));
        for (int i = 0; i < maxTicks && firstRangeTick + i < rangeTicks; ++i) {
            const double m = firstRangeTick + i;
            const double x = ox + m * double(view.pixelsPerMetre);
            if (pixel(z * x) > layerWidth)
                break;
            ink.line(pixel(z * x), pixel(z * (oy - 3)), pixel(z * x), pixel(z * (oy + 3)));
            ink.text(pixel(z * x), pixel(z * (oy + 6)), QString::number(m, 'f', 0));
        }
        ink.endGroup();

        ink.line(pixel(z * ox), pixel(z * oy), pixel(z * ox), pixel(z * top));
        ink.line(pixel(z * ox), pixel(z * top), pixel(z * (ox - 3)), pixel(z * (top + 3)));
        ink.line(pixel(z * ox), pixel(z * top), pixel(z * (ox + 3)), pixel(z * (top + 3)));
        ink.text(pixel(z * ox), pixel(z * (top - 3)), QStringLiteral("signal / [dB]"));

        // Ticks climb from the lower end; only those that can touch the layer
        // are drawn. A label stands above its tick, so a tick somewhat below the
        // lower edge still shows the top of its label.
        const double tickStep = 10.0 * double(view.pixelsPerDb);
        const double labelHeight = (2.0 * std::max(1, pixel(z * 3)) + 2.0) / z;
        const double lowest =
            oy + double(view.signalAxisMin) * double(view.pixelsPerDb) - (size.height() / z + labelHeight + 1.0);
        const double firstTick = std::max(std::ceil(double(view.signalAxisMin) / 10.0), std::ceil(lowest / tickStep));
        const double tickEnd = std::ceil(double(view.signalAxisMax) / 10.0);
        for (int i = 0; i < maxTicks && firstTick + i < tickEnd; ++i) {
            const double k = firstTick + i;
            const double y = oy + (double(view.signalAxisMin) - 10.0 * k) * double(view.pixelsPerDb);
            if (pixel(z * y) < 0)
                break;
            ink.line(pixel(z * (ox - 3)), pixel(z * y), pixel(z * (ox + 3)), pixel(z * y));
            // + 0.0 turns a tick at minus zero into a plain 0.
            ink.text(pixel(z * (ox - 9)), pixel(z * y), QString::number(10.0 * k + 0.0, 'g', 6));
        }
    }
    markChanged(axesInk);
}

void swplot::drawTargetLayer(const VRD5300_TargetList_t& list)
{
    const bool drawable = prepareLayer(targetLayer, targetInk);

    if (!redrawOnly) {
        view.markers.clear();
        const int count = std::min<int>(list.nrOfTargets, VRD5300_MAX_TARGETS);
        for (int i = 0; i < count; ++i) {
            const VRD5300_Target_t& target = list.targets[i];
            if (!(target.range <= view.displayRange))
                continue;
            PlotMarker marker;
            marker.x = double(target.range) * view.pixelsPerMetre;
            marker.y = double(target.signal) * view.pixelsPerDb;
            marker.textColour = textColourFor(target.velocity);
            marker.fillColour = fillColourFor(target.velocity);
            marker.size = markerSizeFor(target.signal);
            marker.signal = target.signal;
            view.markers.append(marker);
            if (view.markers.size() > maxMarkers)
                view.markers.removeFirst();
        }
        // A new list is current data.
        dataCurrent = true;
        staleTargetLayer.reset();
    }

    if (drawable) {
        const double z = view.zoom;
        {
            InkPainter ink(*targetLayer, QRect(QPoint(), layerSize()), targetInk, *textCache);
            ink.setFont(PlotTextCache::font(pixel(5 * view.pointScale * z)));
            for (const PlotMarker& marker : qAsConst(view.markers)) {
                const double px = (double(view.originX) + marker.x) * z;
                const double py = (double(view.originY) - marker.y) * z;
                const double d = marker.size * 0.5 * view.pointScale * z;
                ink.marker(pixel(px - d / 2), pixel(py - d / 2), pixel(d), pixel(d), marker.fillColour, *sprites);
                ink.endGroup();
                ink.stem(pixel(px), pixel(z * view.originY), pixel(py));
                ink.endGroup();
                ink.painter.setPen(marker.textColour);
                ink.text(pixel(px - 4), pixel(py + 4), signalText(marker.signal));
                ink.endGroup();
            }
            if (view.blockageDetected) {
                ink.setFont(PlotTextCache::font(25, true));
                ink.painter.setPen(QPen(QColor(255, 0, 0), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
                ink.text(150, 40, QStringLiteral("BLOCKAGE DETECTED"));
            }
        }
        markChanged(targetInk);
        if (!dataCurrent)
            makeStaleTargetLayer();
    }

    redrawOnly = false;
    emit signalSetDataGrid(list, QList<QColor>());
}

void swplot::makeStaleTargetLayer()
{
    if (!targetLayer) {
        staleTargetLayer.reset();
        return;
    }
    const qreal ratio = targetLayer->devicePixelRatio();
    const QImage drawn = targetLayer->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage grey(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    grey.fill(Qt::transparent);
    for (const QRect& r : qAsConst(targetInk)) {
        const QRect pixels = toDevice(r, ratio) & grey.rect();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(grey.scanLine(y));
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                to[x] = PlotPixels::greyed(from[x]);
        }
    }
    staleTargetLayer.reset(new QPixmap(QPixmap::fromImage(std::move(grey))));
    staleTargetLayer->setDevicePixelRatio(ratio);
}

void swplot::drawBackgroundLayer(bool reload)
{
    // A reload only means the image is new; it is drawn the same way.
    Q_UNUSED(reload)
    if (!prepareLayer(backgroundLayer, backgroundInk) || view.backgroundImage.isNull())
        return;
    const double z = view.zoom;
    const QRect target(pixel(z * view.backgroundOffsetX), pixel(z * view.backgroundOffsetY),
                       pixel(z * view.backgroundImage.width()), pixel(z * view.backgroundImage.height()));
    {
        QPainter painter(backgroundLayer.get());
        painter.drawPixmap(target, view.backgroundImage);
    }
    addRect(backgroundInk, target.normalized().adjusted(-1, -1, 1, 1) & QRect(QPoint(), layerSize()));
    markChanged(backgroundInk);
}

void swplot::redrawMarkers()
{
    redrawOnly = true;
    drawTargetLayer(VRD5300_TargetList_t {});
}

void swplot::fullRedraw()
{
    drawBackgroundLayer(false);
    drawAxesLayer();
    redrawMarkers();
    composeCanvas();
}

void swplot::slotPlotTargetData(VRD5300_TargetList_t Targetdata)
{
    drawTargetLayer(Targetdata);
    composeCanvas();
}

void swplot::slotChangePointSize(double size)
{
    view.pointScale = size;
    redrawMarkers();
    composeCanvas();
}

void swplot::slotUpdateBlockageDetection(bool blockage)
{
    view.blockageDetected = blockage;
}

void swplot::slotSetDataCurrent(bool current)
{
    if (current == dataCurrent)
        return;
    dataCurrent = current;
    if (current)
        staleTargetLayer.reset();
    else
        makeStaleTargetLayer();
    markChanged(targetInk);
    composeCanvas();
}

void swplot::slotFpsCounter()
{
    qDebug().nospace() << "FPS: " << frameCount;
    frameCount = 0;
}

void swplot::slotSetBackgroundImage(QString Path)
{
    if (!Path.isEmpty()) {
        if (!QFileInfo::exists(Path)) {
            QMessageBox::information(this, QString(),
                                     QStringLiteral("Could not find Backgroundimage: ") + Path,
                                     QMessageBox::Ok);
            return;
        }
        // A file that is no readable image leaves no image.
        view.backgroundImage = QPixmap(Path);
    }
    drawBackgroundLayer(true);
    composeCanvas();
}

bool swplot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->scrollArea && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        const int layerWidth = std::min(size.width() - canvasInset, maxLayerWidth);
        const int layerHeight = std::min(size.height() - canvasInset, maxLayerHeight);
        view.zoom = initialZoom;
        view.originX = float(std::min(size.width() / 2, layerWidth - originLayerInset)) / initialZoom;
        view.originY =
            float(std::min(size.height() - originBottomOffset, layerHeight - originLayerInset)) / initialZoom;
        drawAxesLayer();
        composeCanvas();
        // Only the first placements set the view; later size changes leave
        // the user's zoom and pan alone.
        if (++resizeCount >= initialPlacements)
            ui->scrollArea->removeEventFilter(this);
    }
    return QWidget::eventFilter(watched, event);
}

void swplot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    drawBackgroundLayer(false);
    composeCanvas();
}

void swplot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (backgroundLayer) {
        drawBackgroundLayer(false);
        composeCanvas();
    }
}

void swplot::slotMouseDoubleClick(QMouseEvent* event)
{
    Q_UNUSED(event)
}

void swplot::slotMousePressed(QMouseEvent* event)
{
    lastMouseX = roundedCoordinate(event->localPos().x());
    lastMouseY = roundedCoordinate(event->localPos().y());
}

void swplot::slotMouseMove(QMouseEvent* event)
{
    if (event->buttons() != Qt::LeftButton)
        return;
    const float x = roundedCoordinate(event->localPos().x());
    const float y = roundedCoordinate(event->localPos().y());
    // A stored 0 counts as no previous position along that axis.
    const float dx = lastMouseX != 0.0f ? (x - lastMouseX) / view.zoom : 0.0f;
    const float dy = lastMouseY != 0.0f ? (y - lastMouseY) / view.zoom : 0.0f;
    view.move(dx, dy);
    lastMouseX = x;
    lastMouseY = y;
    fullRedraw();
}

void swplot::slotMouseRelease(QMouseEvent* event)
{
    Q_UNUSED(event)
}

void swplot::slotMouseWheel(QWheelEvent* event)
{
    const float x = roundedCoordinate(event->position().x());
    const float y = roundedCoordinate(event->position().y());
    // The single wheel value: the larger of the two directions.
    const QPoint angle = event->angleDelta();
    const int delta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    const int notches = delta / 120;

    const float f = view.zoom;
    float g = f;
    if (notches == 1) {
        if (f < 0.2f)
            g = f + 0.01f;
        else if (f >= 4.0f)
            g = f + 0.4f;
        else
            g = f + 0.2f;
    } else if (notches == -1) {
        if (f - 0.2f > 0.2f)
            g = f >= 4.0f ? f - 0.4f : f - 0.2f;
        else if (f - 0.01f > 0.01f)
            g = f - 0.01f;
    }
    view.zoom = g;

    // Keep the point under the cursor where it is.
    view.move(x / g - x / f, y / g - y / f);
    fullRedraw();
}
