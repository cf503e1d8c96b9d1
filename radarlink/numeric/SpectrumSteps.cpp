#include "SpectrumSteps.h"

#include "sa_quicksort.h"

#include <algorithm>
#include <cmath>

namespace radarlink {

BlockMeans blockMeans(const VRD5300_RawSample_t* block)
{
    float sumReal = 0.0f;
    float sumImag = 0.0f;
    for (int i = 0; i < kSpectrumPoints; ++i) {
        sumReal += block[i].real;
        sumImag += block[i].imag;
    }
    return BlockMeans{sumReal / kSpectrumPoints, sumImag / kSpectrumPoints};
}

std::vector<float> powerSpectrum(const ComplexBuffer& spectrum)
{
    std::vector<float> power(spectrum.size());
    sp_fft_getAmplitudeSquare(spectrum.data(), power.data(), static_cast<uint32_t>(spectrum.size()));
    return power;
}

std::vector<float> levelSpectrum(const std::vector<float>& power)
{
    std::vector<float> level(power.size());
    for (size_t k = 0; k < power.size(); ++k)
        level[k] = 10.0f * std::log10(power[k]);
    return level;
}

bool noiseRankValue(std::vector<float> values, float* noise)
{
    if (values.size() <= static_cast<size_t>(kNoiseRank))
        return false;
    if (sa_quicksort_execute(values.data(), static_cast<int32_t>(values.size())) != 0)
        return false;
    *noise = values[kNoiseRank];
    return true;
}

BinWindow peakWindow(unsigned bin, int autoLast)
{
    if (bin == 0)
        return BinWindow{0, autoLast};
    if (bin == 1)
        return BinWindow{1, 2};
    const int first = static_cast<int>(bin) - 1;
    const int last = std::min(static_cast<int>(bin) + 1, kSpectrumPoints - 1);
    return BinWindow{first, last};
}

Peak findPeak(const std::vector<float>& values, BinWindow window, int startBin)
{
    Peak peak{startBin, 0.0f};
    for (int m = window.first; m <= window.last && m < static_cast<int>(values.size()); ++m) {
        if (values[m] > peak.value) {
            peak.value = values[m];
            peak.bin = m;
        }
    }
    return peak;
}

int clampBin(int bin)
{
    return std::min(std::max(bin, 0), kSpectrumPoints - 1);
}

int mirrorBin(int k)
{
    return k == 0 ? 0 : kSpectrumPoints - k;
}

float phaseAt(const ComplexBuffer& spectrum, int k)
{
    return std::atan2(spectrum[k].i, spectrum[k].r);
}

double wrapPhaseDifference(double difference)
{
    if (difference > kPi)
        return difference - 2.0 * kPi;
    if (difference < -kPi)
        return difference + 2.0 * kPi;
    return difference;
}

} // namespace radarlink
