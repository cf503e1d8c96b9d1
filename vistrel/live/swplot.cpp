#include "swplot.h"
#include "ui_swplot.h"

#include <QDebug>
#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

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
constexpr float notPlaced = -9999.0f;

// Every pixel handed to a drawing call is truncated toward zero. Points far
// outside any layer (a long pan, a target with a value that is not a number)
// are kept at a distance the painter still handles; nothing visible moves.
constexpr double farAway = 100000.0;
inline int pixel(double v)
{
    if (!(v > -farAway))
        return int(-farAway);
    if (!(v < farAway))
        return int(farAway);
    return int(v);
}

QFont plotFont(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("times"));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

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

bool swplot::prepareLayer(std::unique_ptr<QPixmap>& layer)
{
    const QSize size = layerSize();
    if (size.isEmpty())
        return false;
    if (!layer || layer->size() != size)
        layer.reset(new QPixmap(size));
    layer->fill(Qt::transparent);
    return true;
}

bool swplot::originPlaced() const
{
    return originX != notPlaced && originY != notPlaced;
}

void swplot::composeCanvas()
{
    const QSize size = canvasSize();
    if (size.isEmpty())
        return;
    if (!canvas || canvas->size() != size)
        canvas.reset(new QPixmap(size));
    // The label holds a copy of the last canvas; let go of it first so that
    // filling the canvas does not copy the whole picture.
    ui->label->setPixmap(QPixmap());
    canvas->fill(QColor(250, 250, 250));
    {
        QPainter painter(canvas.get());
        for (const auto* layer : {&backgroundLayer, &axesLayer, &targetLayer}) {
            if (*layer)
                painter.drawPixmap(0, 0, **layer);
        }
    }
    ui->label->setPixmap(*canvas);
    ++frameCount;
}

void swplot::drawAxesLayer()
{
    if (!prepareLayer(axesLayer))
        return;
    const double z = zoom;
    const double ox = originX;
    const double oy = originY;
    const double length = double(displayRange) * pixelsPerMetre;
    const double top = oy - double(signalAxisMax - signalAxisMin) * pixelsPerDb;

    QPainter painter(axesLayer.get());
    painter.setBrush(QColor(255, 0, 0, 100));
    painter.drawEllipse(pixel(z * (ox - 3)), pixel(z * (oy - 3)), pixel(z * 6), pixel(z * 6));
    painter.setFont(plotFont(pixel(z * 3)));

    const double end = ox + length;
    painter.drawLine(pixel(z * ox), pixel(z * oy), pixel(z * end), pixel(z * oy));
    painter.drawLine(pixel(z * end), pixel(z * oy), pixel(z * (end - 3)), pixel(z * (oy - 3)));
    painter.drawLine(pixel(z * end), pixel(z * oy), pixel(z * (end - 3)), pixel(z * (oy + 3)));
    painter.drawText(pixel(z * (end + 3)), pixel(z * oy), QStringLiteral("range / [m]"));

    // Only ticks that can touch the layer are drawn: a label reaches at most
    // a few unzoomed pixels to the right of its tick, and never less than a
    // pixel-wide font covers when the chart is zoomed far out.
    const double rangeTicks = std::ceil(double(displayRange));
    const int layerWidth = axesLayer->width();
    const double labelReach = std::max(50.0, 50.0 / z);
    const double firstRangeTick = std::max(1.0, std::floor((-labelReach - ox) / double(pixelsPerMetre)));
    for (int i = 0; i < maxTicks && firstRangeTick + i < rangeTicks; ++i) {
        const double m = firstRangeTick + i;
        const double x = ox + m * double(pixelsPerMetre);
        if (pixel(z * x) > layerWidth)
            break;
        painter.drawLine(pixel(z * x), pixel(z * (oy - 3)), pixel(z * x), pixel(z * (oy + 3)));
        painter.drawText(pixel(z * x), pixel(z * (oy + 6)), QString::number(m, 'f', 0));
    }

    painter.drawLine(pixel(z * ox), pixel(z * oy), pixel(z * ox), pixel(z * top));
    painter.drawLine(pixel(z * ox), pixel(z * top), pixel(z * (ox - 3)), pixel(z * (top + 3)));
    painter.drawLine(pixel(z * ox), pixel(z * top), pixel(z * (ox + 3)), pixel(z * (top + 3)));
    painter.drawText(pixel(z * ox), pixel(z * (top - 3)), QStringLiteral("signal / [dB]"));

    // Ticks climb from the lower end; only those that can touch the layer
    // are drawn. A label stands above its tick, so a tick somewhat below the
    // lower edge still shows the top of its label.
    const double tickStep = 10.0 * double(pixelsPerDb);
    const double labelHeight = (2.0 * std::max(1, pixel(z * 3)) + 2.0) / z;
    const double lowest =
        oy + double(signalAxisMin) * double(pixelsPerDb) - (axesLayer->height() / z + labelHeight + 1.0);
    const double firstTick = std::max(std::ceil(double(signalAxisMin) / 10.0), std::ceil(lowest / tickStep));
    const double tickEnd = std::ceil(double(signalAxisMax) / 10.0);
    for (int i = 0; i < maxTicks && firstTick + i < tickEnd; ++i) {
        const double k = firstTick + i;
        const double y = oy + (double(signalAxisMin) - 10.0 * k) * double(pixelsPerDb);
        if (pixel(z * y) < 0)
            break;
        painter.drawLine(pixel(z * (ox - 3)), pixel(z * y), pixel(z * (ox + 3)), pixel(z * y));
        // + 0.0 turns a tick at minus zero into a plain 0.
        painter.drawText(pixel(z * (ox - 9)), pixel(z * y), QString::number(10.0 * k + 0.0, 'g', 6));
    }
}

void swplot::drawTargetLayer(const VRD5300_TargetList_t& list)
{
    const bool drawable = prepareLayer(targetLayer);

    if (!redrawOnly) {
        markers.clear();
        const int count = std::min<int>(list.nrOfTargets, VRD5300_MAX_TARGETS);
        for (int i = 0; i < count; ++i) {
            const VRD5300_Target_t& target = list.targets[i];
            if (!(target.range <= displayRange))
                continue;
            PlotMarker marker;
            marker.x = double(target.range) * pixelsPerMetre;
            marker.y = double(target.signal) * pixelsPerDb;
            marker.textColour = textColourFor(target.velocity);
            marker.fillColour = fillColourFor(target.velocity);
            marker.size = markerSizeFor(target.signal);
            marker.signal = target.signal;
            markers.append(marker);
            if (markers.size() > maxMarkers)
                markers.removeFirst();
        }
    }

    if (drawable) {
        const double z = zoom;
        QPainter painter(targetLayer.get());
        const QFont labelFont = plotFont(pixel(5 * pointScale * z));
        for (const PlotMarker& marker : qAsConst(markers)) {
            const double px = (double(originX) + marker.x) * z;
            const double py = (double(originY) - marker.y) * z;
            const double d = marker.size * 0.5 * pointScale * z;
            painter.setBrush(QBrush(marker.fillColour, Qt::SolidPattern));
            painter.setPen(Qt::black);
            painter.drawEllipse(pixel(px - d / 2), pixel(py - d / 2), pixel(d), pixel(d));
            painter.drawLine(pixel(px), pixel(z * originY), pixel(px), pixel(py));
            painter.setPen(marker.textColour);
            painter.setFont(labelFont);
            painter.drawText(pixel(px - 4), pixel(py + 4), signalText(marker.signal));
        }
        if (blockageDetected) {
            painter.setFont(plotFont(25, true));
            painter.setPen(QPen(QColor(255, 0, 0), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawText(150, 40, QStringLiteral("BLOCKAGE DETECTED"));
        }
    }

    redrawOnly = false;
    emit signalSetDataGrid(list, QList<QColor>());
}

void swplot::drawBackgroundLayer(bool reload)
{
    // A reload only means the image is new; it is drawn the same way.
    Q_UNUSED(reload)
    if (!prepareLayer(backgroundLayer) || backgroundImage.isNull())
        return;
    const double z = zoom;
    QPainter painter(backgroundLayer.get());
    painter.drawPixmap(QRect(pixel(z * backgroundOffsetX), pixel(z * backgroundOffsetY),
                             pixel(z * backgroundImage.width()), pixel(z * backgroundImage.height())),
                       backgroundImage);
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

void swplot::moveView(float dx, float dy)
{
    backgroundOffsetX += dx;
    backgroundOffsetY += dy;
    if (originX != notPlaced)
        originX += dx;
    if (originY != notPlaced)
        originY += dy;
}

void swplot::slotPlotTargetData(VRD5300_TargetList_t Targetdata)
{
    drawTargetLayer(Targetdata);
    composeCanvas();
}

void swplot::slotChangePointSize(double size)
{
    pointScale = size;
    redrawMarkers();
    composeCanvas();
}

void swplot::slotUpdateBlockageDetection(bool blockage)
{
    blockageDetected = blockage;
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
        backgroundImage = QPixmap(Path);
    }
    drawBackgroundLayer(true);
    composeCanvas();
}

bool swplot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->scrollArea && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        zoom = initialZoom;
        originX = float(size.width() / 2) / initialZoom;
        originY = float(size.height() - 50) / initialZoom;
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
    const float dx = lastMouseX != 0.0f ? (x - lastMouseX) / zoom : 0.0f;
    const float dy = lastMouseY != 0.0f ? (y - lastMouseY) / zoom : 0.0f;
    moveView(dx, dy);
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

    const float f = zoom;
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
    zoom = g;

    // Keep the point under the cursor where it is.
    moveView(x / g - x / f, y / g - y / f);
    fullRedraw();
}
