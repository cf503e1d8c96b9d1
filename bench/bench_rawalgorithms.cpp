// Host-side cost of one offline measurement and one IQ-imbalance evaluation
// (the exchange left out), with the FFT layer and with the same steps over a
// plain direct DFT, to show what the FFT layer buys.
#include "FskMeasurement.h"
#include "IQImbalance.h"
#include "SpectrumSteps.h"
#include "ToneRecord.h"
#include "sp_window.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace radarlink;

namespace {

// Direct DFT with a precomputed twiddle table, scaled by 1/256.
class DirectDft {
public:
    DirectDft()
        : twiddle_(kSpectrumPoints)
    {
        for (int n = 0; n < kSpectrumPoints; ++n) {
            const double a = -2.0 * kPi * n / kSpectrumPoints;
            twiddle_[n] = sp_fft_complex{float(std::cos(a)), float(std::sin(a))};
        }
    }
    void forward(ComplexBuffer& x) const
    {
        ComplexBuffer out(kSpectrumPoints);
        for (int k = 0; k < kSpectrumPoints; ++k) {
            float re = 0.0f, im = 0.0f;
            for (int n = 0; n < kSpectrumPoints; ++n) {
                const sp_fft_complex w = twiddle_[(k * n) % kSpectrumPoints];
                re += x[n].r * w.r - x[n].i * w.i;
                im += x[n].r * w.i + x[n].i * w.r;
            }
            out[k] = sp_fft_complex{re / kSpectrumPoints, im / kSpectrumPoints};
        }
        x.swap(out);
    }

private:
    ComplexBuffer twiddle_;
};

// The measurement's steps of block Fa, with the direct DFT as transform.
float measureWithDft(const DirectDft& dft, const VRD5300_RawData_t& record, unsigned bin)
{
    const BlockMeans mean = blockMeans(record.fa);
    ComplexBuffer s[3];
    for (ComplexBuffer& b : s)
        b.resize(kSpectrumPoints);
    for (int n = 0; n < kSpectrumPoints; ++n) {
        const float i = record.fa[n].real - mean.real, q = record.fa[n].imag - mean.imag;
        s[0][n] = {i, 0.0f};
        s[1][n] = {q, 0.0f};
        s[2][n] = {i, q};
    }
    float sum = 0.0f;
    for (ComplexBuffer& b : s) {
        dft.forward(b);
        const std::vector<float> level = levelSpectrum(powerSpectrum(b));
        float noise = 0.0f;
        noiseRankValue(level, &noise);
        const Peak p = findPeak(level, peakWindow(bin, kSpectrumPoints - 1), 0);
        sum += p.value + noise + phaseAt(b, p.bin);
    }
    return sum;
}

// The evaluation's twelve transforms and four level spectra with the direct DFT.
float evaluateWithDft(const DirectDft& dft, const VRD5300_RawData_t& record, unsigned bin)
{
    float sum = 0.0f;
    for (int block = 0; block < 2; ++block) {
        const VRD5300_RawSample_t* x = block == 0 ? record.fa : record.fb;
        const BlockMeans mean = blockMeans(x);
        ComplexBuffer s[6];
        for (ComplexBuffer& b : s)
            b.resize(kSpectrumPoints);
        for (int n = 0; n < kSpectrumPoints; ++n) {
            const float w = sp_window_hammingQ15At(n);
            const float i = x[n].real - mean.real, q = x[n].imag - mean.imag;
            s[0][n] = {i, 0.0f};
            s[1][n] = {q, 0.0f};
            s[2][n] = {i, 0.0f};
            s[3][n] = {q, 0.0f};
            s[4][n] = {w * i, w * q};
            s[5][n] = {w * i, w * q};
        }
        for (ComplexBuffer& b : s)
            dft.forward(b);
        for (int c = 4; c < 6; ++c) {
            const std::vector<float> power = powerSpectrum(s[c]);
            float noise = 0.0f;
            noiseRankValue(power, &noise);
            const Peak p = findPeak(levelSpectrum(power), peakWindow(bin, kSpectrumPoints - 1), 0);
            sum += p.value + noise;
        }
    }
    return sum;
}

template <typename F>
double microsecondsPerCall(int calls, F f)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        f();
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / calls;
}

volatile float g_sink = 0.0f;

} // namespace

int main()
{
    tonerecord::ToneBlock fa;
    fa.amplitude = 8000;
    fa.bin = 10;
    fa.ratio = 1.2;
    fa.phaseError = 0.1;
    fa.floorAmplitude = 40;
    const VRD5300_RawData_t record = tonerecord::toneRecord(fa);
    const IQCorrections corrections{{0.83f, 0.83f}, {-0.08f, -0.08f}};
    const DirectDft dft;

    // Both forms must agree before their times mean anything.
    VRD5300_FskAmpNoisePhase results[FskRecordCount];
    if (measureFskRecord(record, 10, results) != VRD5300_OK) {
        std::fprintf(stderr, "measurement failed\n");
        return 1;
    }
    const float fftSum = results[0].amplitude + results[0].noise + results[0].phase + results[1].amplitude
                       + results[1].noise + results[1].phase + results[2].amplitude + results[2].noise + results[2].phase;
    const float dftSum = measureWithDft(dft, record, 10);
    if (std::fabs(fftSum - dftSum) > 0.05f) {
        std::fprintf(stderr, "FFT and direct DFT disagree: %f vs %f\n", double(fftSum), double(dftSum));
        return 1;
    }

    const int fftCalls = 20000, dftCalls = 200;
    const double measureFft = microsecondsPerCall(fftCalls, [&] {
        measureFskRecord(record, 10, results);
        g_sink = g_sink + results[2].amplitude;
    });
    const double measureDft = microsecondsPerCall(dftCalls, [&] { g_sink = g_sink + measureWithDft(dft, record, 10); });
    VRD5300_IQImbalanceEvaluation_t evaluation;
    const double evaluateFft = microsecondsPerCall(fftCalls / 4, [&] {
        iqEvaluateRecord(record, 10, corrections, &evaluation);
        g_sink = g_sink + evaluation.peakLevel[0];
    });
    const double evaluateDft = microsecondsPerCall(dftCalls / 4, [&] { g_sink = g_sink + evaluateWithDft(dft, record, 10); });

    std::printf("raw-data algorithms, host side only (256 points, per call)\n");
    std::printf("  %-34s %10s %12s %8s\n", "", "FFT layer", "direct DFT", "gain");
    std::printf("  %-34s %8.1f us %10.1f us %7.0fx\n", "offline measurement (3 spectra)", measureFft, measureDft,
                measureDft / measureFft);
    std::printf("  %-34s %8.1f us %10.1f us %7.0fx\n", "IQ evaluation (12 spectra)", evaluateFft, evaluateDft,
                evaluateDft / evaluateFft);
    return 0;
}
