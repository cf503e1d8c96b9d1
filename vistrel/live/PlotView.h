// Everything the plot's picture depends on apart from the size it is drawn
// at: where the chart lies and at which zoom, the scales, the background
// image, the markers of the last list and how they are drawn. A plot given
// a copy draws the same picture from nothing.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QVector>

struct PlotMarker {
    double x = 0.0;      // range x pixelsPerMetre
    double y = 0.0;      // signal x pixelsPerDb
    QColor textColour;
    QColor fillColour;
    double size = 0.0;
    float signal = 0.0f; // shown as the label
};

struct PlotView {
    // An origin coordinate that was never placed.
    static constexpr float notPlaced = -9999.0f;

    // A chart point at unzoomed (u, v) from the origin is drawn at
    // ((originX + u) x zoom, (originY - v) x zoom).
    float zoom = 1.0f;
    float originX = notPlaced;
    float originY = notPlaced;
    float pixelsPerMetre = 12.0f;
    float pixelsPerDb = 1.4f;
    // Length of the range axis and largest range drawn, m.
    float displayRange = 50.0f;
    float signalAxisMin = 0.0f;
    float signalAxisMax = 100.0f;

    // The background image's top left corner, unzoomed pixels.
    float backgroundOffsetX = 0.0f;
    float backgroundOffsetY = 0.0f;
    QPixmap backgroundImage;

    // Marker and label size factor.
    double pointScale = 1.0;
    bool blockageDetected = false;
    // The markers of the last list drawn, at most 5000.
    QVector<PlotMarker> markers;

    bool originPlaced() const { return originX != notPlaced && originY != notPlaced; }
    // Pans the chart and its background; an origin not yet placed stays so.
    void move(float dx, float dy)
    {
        backgroundOffsetX += dx;
        backgroundOffsetY += dy;
        if (originX != notPlaced)
            originX += dx;
        if (originY != notPlaced)
            originY += dy;
    }
};
