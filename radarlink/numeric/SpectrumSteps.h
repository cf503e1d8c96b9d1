// The spectrum steps the raw-data algorithms share: block means, power and
// level spectra, the sorted-rank noise estimate, the peak search in a bin
// window, the mirror bin and phase differences.
#ifndef RADARLINK_SPECTRUMSTEPS_H
#define RADARLINK_SPECTRUMSTEPS_H

#include "FftPlan.h"
#include "VRD5300.h"

#include <vector>

namespace radarlink {

constexpr double kPi = 3.14159265358979323846;

// Every spectrum of the algorithms has this many points.
constexpr int kSpectrumPoints = VRD5300_MAX_RAW_SAMPLES;
// The noise level is the element of this rank (about the 80th percentile)
// of the ascending-sorted spectrum.
constexpr int kNoiseRank = 205;

struct BlockMeans {
    float real;
    float imag;
};

// Float sums of all 256 real and imaginary parts, divided by 256.
BlockMeans blockMeans(const VRD5300_RawSample_t* block);

// P[k] = re^2 + im^2.
std::vector<float> powerSpectrum(const ComplexBuffer& spectrum);
// 10 log10 of each value (a zero gives minus infinity).
std::vector<float> levelSpectrum(const std::vector<float>& power);
// The value of rank kNoiseRank among values sorted ascending (values are
// taken by copy); false when the sort refuses them.
bool noiseRankValue(std::vector<float> values, float* noise);

// Inclusive bin range of a peak search; empty when first > last.
struct BinWindow {
    int first;
    int last;
    bool empty() const { return first > last; }
};

// The window a requested bin selects: 0 searches bins 0 to autoLast, 1 bins
// 1 and 2, any other bin its neighbours bin - 1 to min(bin + 1, 255).
BinWindow peakWindow(unsigned bin, int autoLast);

struct Peak {
    int bin;     // startBin when no value beats 0
    float value; // 0 when no value beats 0
};

// The first strict maximum above 0 of values[first..last] (lowest bin on ties).
Peak findPeak(const std::vector<float>& values, BinWindow window, int startBin);

// The bin clamped to the spectrum, where a search that found nothing reads.
int clampBin(int bin);

// Bin 0 is its own mirror; bin k mirrors to 256 - k.
int mirrorBin(int k);

// atan2(imaginary, real) of the spectrum at bin k.
float phaseAt(const ComplexBuffer& spectrum, int k);

// A difference of two phases (each -pi to pi) brought into -pi to pi.
double wrapPhaseDifference(double difference);

} // namespace radarlink

#endif
