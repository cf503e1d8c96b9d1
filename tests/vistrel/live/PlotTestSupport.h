// Test helpers for the target plot: target lists, and the picture another
// plot draws from nothing for the same view and markers. The plot redraws
// and recomposes only what changed; after any sequence of lists and view
// changes its picture must equal that one.
#pragma once

#include "labelclass.h"
#include "swplot.h"

#include <QImage>
#include <QTest>

#include <cmath>
#include <initializer_list>

inline VRD5300_Target_t target(float range, float velocity, float signal)
{
    return VRD5300_Target_t {range, velocity, signal, 0.0f};
}

inline VRD5300_TargetList_t listOf(std::initializer_list<VRD5300_Target_t> targets)
{
    VRD5300_TargetList_t list {};
    for (const auto& t : targets)
        list.targets[list.nrOfTargets++] = t;
    return list;
}

// Targets spread over the chart, moving from step to step.
inline VRD5300_TargetList_t moving(int step, int count = VRD5300_MAX_TARGETS)
{
    VRD5300_TargetList_t list {};
    list.nrOfTargets = uint16_t(count);
    for (int i = 0; i < count; ++i) {
        const float phase = float(step) * 0.35f + float(i);
        list.targets[i] = target(std::fmod(1.0f + 2.3f * i + 0.7f * step, 52.0f), 3.2f * std::sin(phase),
                                 -10.0f + 5.0f * i + 5.0f * std::cos(phase));
    }
    return list;
}

const QRgb plotBackground = qRgb(250, 250, 250);

class SwplotReplica
{
public:
    // Whether the plot shows its targets as current (for the plot's users' tests).
    static bool dataCurrent(const swplot& plot) { return plot.dataCurrent; }

    static QImage drawnAfresh(const swplot& like)
    {
        swplot fresh;
        fresh.resize(like.size());
        fresh.show();
        if (!QTest::qWaitForWindowExposed(&fresh))
            return QImage();
        fresh.view = like.view;
        // Showing drew the first placement; start again from empty pixmaps.
        fresh.canvas.reset();
        fresh.backgroundLayer.reset();
        fresh.axesLayer.reset();
        fresh.targetLayer.reset();
        fresh.drawBackgroundLayer(false);
        fresh.drawAxesLayer();
        fresh.redrawOnly = true;
        fresh.drawTargetLayer(VRD5300_TargetList_t {});
        if (!like.dataCurrent)
            fresh.slotSetDataCurrent(false);
        fresh.composeCanvas();
        return fresh.findChild<labelclass*>(QStringLiteral("label"))->pixmap(Qt::ReturnByValue).toImage();
    }
};
