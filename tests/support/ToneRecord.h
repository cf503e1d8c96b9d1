// Raw-data records carrying a chosen test tone per block, for the tests and
// benchmarks of the raw-data algorithms.
//
// A block with Q amplitude A, amplitude ratio r and phase error e holds
//   I[n] = r A cos(theta n),  Q[n] = A sin(theta n + e),  theta = 2 pi bin / 256,
// so an ideal block (r = 1, e = 0) is the complex exponential A exp(j theta n);
// a negative bin puts the tone at the negative frequency. A floor of 30
// equal tones of amplitude floorAmplitude (in I and in Q, at bins away from
// the tone) fixes the level that the sorted-rank noise estimate picks.
#ifndef TESTS_SUPPORT_TONERECORD_H
#define TESTS_SUPPORT_TONERECORD_H

#include "VRD5300.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tonerecord {

constexpr double kPi = 3.14159265358979323846;

struct ToneBlock {
    double amplitude = 0.0;
    double bin = 10.0;
    double ratio = 1.0;
    double phaseError = 0.0;
    double floorAmplitude = 0.0;
    double offsetI = 0.0;
    double offsetQ = 0.0;
};

inline int16_t toSample(double v)
{
    return static_cast<int16_t>(std::lround(std::min(32767.0, std::max(-32768.0, v))));
}

// The bins of the floor: 30 bins clear of the tone, its mirror and bin 0.
inline int floorBin(const ToneBlock& b, int index)
{
    const int k = ((static_cast<int>(std::lround(b.bin)) % 256) + 256) % 256;
    int found = -1;
    for (int m = 20; m < 128 && found < index; ++m) {
        const int dk = std::min(std::abs(m - k), std::abs(m - (256 - k)));
        if (dk > 3 && std::abs(m - k) % 3 == 0)
            ++found;
        if (found == index)
            return m;
    }
    return 20 + index;
}

inline void fillBlock(VRD5300_RawSample_t* out, const ToneBlock& b)
{
    const double theta = 2.0 * kPi * b.bin / 256.0;
    int floorBins[30];
    for (int j = 0; j < 30; ++j)
        floorBins[j] = floorBin(b, j);
    for (int n = 0; n < 256; ++n) {
        double i = b.offsetI + b.ratio * b.amplitude * std::cos(theta * n);
        double q = b.offsetQ + b.amplitude * std::sin(theta * n + b.phaseError);
        if (b.floorAmplitude != 0.0) {
            for (int j = 0; j < 30; ++j) {
                const double phi = 2.0 * kPi * floorBins[j] * n / 256.0;
                i += b.floorAmplitude * std::cos(phi + 0.37 * floorBins[j]);
                q += b.floorAmplitude * std::cos(phi + 1.91 * floorBins[j]);
            }
        }
        out[n].real = toSample(i);
        out[n].imag = toSample(q);
    }
}

inline VRD5300_RawData_t toneRecord(const ToneBlock& fa, const ToneBlock& fb, uint16_t count = 256)
{
    VRD5300_RawData_t r;
    std::memset(&r, 0, sizeof r);
    r.nrOfSamples = count;
    fillBlock(r.fa, fa);
    fillBlock(r.fb, fb);
    return r;
}

inline VRD5300_RawData_t toneRecord(const ToneBlock& both, uint16_t count = 256)
{
    return toneRecord(both, both, count);
}

} // namespace tonerecord

#endif
