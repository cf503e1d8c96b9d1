// The target plot: targets of one list drawn over range (m) and signal (dB),
// in three layers (background image, axes, targets) composed onto a canvas.
// It also holds the sensor settings block that the configuration dialog
// edits and the main window sends to and reads from the module.
#pragma once

#include "PlotView.h"
#include "VRD5300.h"
#include "targetlistmetatype.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <memory>

class QMouseEvent;
class QPainter;
class QWheelEvent;

namespace Ui {
class swplot;
}

class MarkerSprites;
class PlotTextCache;

typedef float float32_it;
typedef uint32_t uint32_it;

class swplot : public QWidget
{
    Q_OBJECT

    // First, as the settings block below refers into it.
    PlotView view;

public:
    explicit swplot(QWidget* parent = nullptr);
    ~swplot() override;

    // Marker size, fill colour and label colour of one target.
    static int signalClass(float signal);
    static int velocityClass(float velocity);
    double markerSizeFor(float signal) const;
    QColor fillColourFor(float velocity) const;
    static QColor textColourFor(float velocity);
    // The label of a marker: one decimal below 1 dB, none above.
    static QString signalText(float signal);

    void drawAxesLayer();
    void drawTargetLayer(const VRD5300_TargetList_t& list);
    void drawBackgroundLayer(bool reload);
    void composeCanvas();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The sensor settings block, read and written directly by the
    // configuration dialog and the main window.
    uint16_t freqChannel = 1;
    float& displayRange = view.displayRange;
    float minRange = 0.0f;
    float maxRange = 50.0f;
    float minVelocity = -7.8f;
    float maxVelocity = 7.8f;
    float minSignal = 0.0f;
    float maxSignal = 100.0f;
    uint16_t falseAlarmSuppression = 0;
    float thresholdBeta = 0.0f;

signals:
    void signalUpdateBackgroundRotationValue(float32_it angle);
    void signalSetEndOfSight(float32_it endOfSight);
    void signalNewTrackColor(QColor color, uint32_it id);
    void signalRemoveTrackColor(uint32_it id);
    void signalSetReadyForNextFrameFlag(bool state);
    void signalSetDataGrid(VRD5300_TargetList_t TargetList, QList<QColor> colors);

public slots:
    void slotPlotTargetData(VRD5300_TargetList_t Targetdata);
    void slotChangePointSize(double size);
    void slotUpdateBlockageDetection(bool blockage);
    void slotFpsCounter();
    void slotSetBackgroundImage(QString Path);
    // false greys the targets drawn last, to show that they are no longer
    // current; true, or the next list drawn, shows them as they are again.
    void slotSetDataCurrent(bool current);

private slots:
    void slotMouseDoubleClick(QMouseEvent* event);
    void slotMousePressed(QMouseEvent* event);
    void slotMouseMove(QMouseEvent* event);
    void slotMouseWheel(QWheelEvent* event);
    void slotMouseRelease(QMouseEvent* event);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TestSwplot;
    friend class TestSwplotHighDpi;
    friend class SwplotReplica;

    QSize layerSize() const;
    QSize canvasSize() const;
    // Device pixels per canvas pixel on the screen the canvas is shown on.
    qreal pixelRatio() const;
    // Makes the layer at the current layer size if needed and clears what
    // was drawn on it; false when the scroll area is too small to draw
    // anything.
    bool prepareLayer(std::unique_ptr<QPixmap>& layer, QVector<QRect>& ink);
    // The canvas is recomposed only where a layer changed since the last
    // composition.
    void markChanged(const QVector<QRect>& ink);
    void composeArea(QPainter& painter, const QRect& area, qreal ratio);
    void makeStaleTargetLayer();
    const QPixmap* shownTargetLayer() const;
    void redrawMarkers();
    void fullRedraw();

    std::unique_ptr<Ui::swplot> ui;
    std::unique_ptr<QPixmap> canvas;
    std::unique_ptr<QPixmap> backgroundLayer;
    std::unique_ptr<QPixmap> axesLayer;
    std::unique_ptr<QPixmap> targetLayer;
    float lastMouseX = 0.0f;
    float lastMouseY = 0.0f;
    bool redrawOnly = false;
    uint32_t frameCount = 0;
    QList<double> markerSizes;
    QList<QString> negativeColours;
    QList<QString> positiveColours;
    uint8_t resizeCount = 0;

    // Where each layer holds ink, in layer pixels: clearing a layer and
    // recomposing the canvas touch only these rectangles, not the whole
    // picture.
    QVector<QRect> backgroundInk;
    QVector<QRect> axesInk;
    QVector<QRect> targetInk;
    QVector<QRect> canvasChanged;
    std::unique_ptr<PlotTextCache> textCache;
    std::unique_ptr<MarkerSprites> sprites;
    bool dataCurrent = true;
    // The target layer in grey, shown instead of it while the data is not current.
    std::unique_ptr<QPixmap> staleTargetLayer;
};
