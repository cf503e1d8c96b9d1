// Host-side steps of the IQ-imbalance calibration and evaluation: the
// measurement of one raw-data record, the corrections derived from the
// calibration rounds, and the evaluation of one record under corrections.
// The record steps throw std::bad_alloc when their buffers cannot be had.
#ifndef RADARLINK_IQIMBALANCE_H
#define RADARLINK_IQIMBALANCE_H

#include "VRD5300.h"

#include <vector>

namespace radarlink {

enum IQBlock { IQBlockFa = 0, IQBlockFb = 1, IQBlockCount = 2 };

constexpr int kIQCalibrationRounds = 10;
// Each of the four real spectra must carry the tone this far above its noise.
constexpr double kIQMinimumSignalToNoiseDb = 28.0;
// Largest accepted deviation of the I/Q phase difference from a quarter period (20 degrees).
constexpr double kIQMaximumPhaseError = 0.3490658601125081;

// What one calibration round measures, per block.
struct IQRound {
    double amplitudeRatio[IQBlockCount];  // |I| / |Q| at the tone
    double phaseDifference[IQBlockCount]; // phase Q - phase I, -pi to pi
};

// Per block: I' = E I, Q' = P I + Q.
struct IQCorrections {
    float e[IQBlockCount];
    float p[IQBlockCount];
};

// One round on one record; 36 when a check fails. bin 0 searches bins 0 to 128.
VRD5300_Result_t iqCalibrationRound(const VRD5300_RawData_t& record, unsigned bin, IQRound* round);

// Corrections from the mean of the rounds; 36 when the phase differences
// disagree in sign, are zero, or lie more than 20 degrees off a quarter period.
VRD5300_Result_t iqCorrectionsFromRounds(const std::vector<IQRound>& rounds, IQCorrections* corrections);

// Fills the evaluation of one record; 36 when a check fails (result untouched).
// bin 0 searches the whole spectrum.
VRD5300_Result_t iqEvaluateRecord(const VRD5300_RawData_t& record, unsigned bin,
                                  const IQCorrections& corrections,
                                  VRD5300_IQImbalanceEvaluation_t* result);

} // namespace radarlink

#endif
