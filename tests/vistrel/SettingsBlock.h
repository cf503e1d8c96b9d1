// The plot's sensor settings block as one value, for tests that set it,
// read it back and compare it.
#pragma once

#include "swplot.h"

#include <cstdint>

// Copies nine settings out of a plot with of() and assigns the same nine back with applyTo(); the
// copy keeps no link to the plot. A further setting needs a place in the members, both copying
// methods, the comparison and defaultSettings().
struct SettingsBlock {
    float minRange, maxRange, minVelocity, maxVelocity, minSignal, maxSignal, thresholdBeta;
    uint16_t falseAlarmSuppression, freqChannel;

    static SettingsBlock of(const swplot& p)
    {
        // Filled by position, so the order must follow the declarations above; two swapped floats
        // would still compile.
        return {p.minRange, p.maxRange, p.minVelocity, p.maxVelocity, p.minSignal, p.maxSignal,
                p.thresholdBeta, p.falseAlarmSuppression, p.freqChannel};
    }
    void applyTo(swplot& p) const
    {
        p.minRange = minRange;
        p.maxRange = maxRange;
        p.minVelocity = minVelocity;
        p.maxVelocity = maxVelocity;
        p.minSignal = minSignal;
        p.maxSignal = maxSignal;
        p.thresholdBeta = thresholdBeta;
        p.falseAlarmSuppression = falseAlarmSuppression;
        p.freqChannel = freqChannel;
    }
    bool operator==(const SettingsBlock& o) const
    {
        // Floats compare exactly, without tolerance: a value rounded on its way counts as
        // different, and NaN never equals itself.
        return minRange == o.minRange && maxRange == o.maxRange && minVelocity == o.minVelocity
            && maxVelocity == o.maxVelocity && minSignal == o.minSignal && maxSignal == o.maxSignal
            && thresholdBeta == o.thresholdBeta && falseAlarmSuppression == o.falseAlarmSuppression
            && freqChannel == o.freqChannel;
    }
};

// The plot's start values.
inline SettingsBlock defaultSettings()
{
    // By position: range 0 to 50, velocity -7.8 to 7.8, signal 0 to 100, thresholdBeta 0,
    // falseAlarmSuppression 0, freqChannel 1.
    return {0.f, 50.f, -7.8f, 7.8f, 0.f, 100.f, 0.f, 0, 1};
}
