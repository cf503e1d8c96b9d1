// Host-side cost of one offline measurement and one IQ-imbalance evaluation
// (the exchange left out), with the FFT layer and with the same steps over a
// plain direct DFT, to show what the FFT layer buys.
//
// What is timed: the library's call on one tone record in memory, warm (a
// batch of calls runs untimed first), as the mean of a batch of calls; each
// call makes its own FFT plan, as the library's calls do. Both forms run in
// every run, one after the other, so their ratio is taken side by side.
#include "BenchFigure.h"
#include "FskMeasurement.h"
#include "IQImbalance.h"
#include "SpectrumSteps.h"
#include "ToneRecord.h"
#include "sp_window.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace radarlink;

namespace {

// Direct DFT with a precomputed twiddle table, scaled by 1/256.
class DirectDft {
public:
    // One turn of 256 factors is enough, since the exponential repeats after it. The angles are
    // worked out in double and rounded to float only when stored.
    DirectDft()
        : twiddle_(kSpectrumPoints)
    {
        for (int n = 0; n < kSpectrumPoints; ++n) {
            const double a = -2.0 * kPi * n / kSpectrumPoints;
            twiddle_[n] = sp_fft_complex{float(std::cos(a)), float(std::sin(a))};
        }
    }
    // Replaces x, which must hold kSpectrumPoints values, by its spectrum, at the cost of 256 ×
    // 256 complex products. The results gather in a second buffer because each bin still needs the
    // whole input.
    void forward(ComplexBuffer& x) const
    {
        ComplexBuffer out(kSpectrumPoints);
        for (int k = 0; k < kSpectrumPoints; ++k) {
            float re = 0.0f, im = 0.0f;
            for (int n = 0; n < kSpectrumPoints; ++n) {
                // The product is wrapped back into the table: k = 3 and n = 100 give 300, and 300
                // % 256 = 44.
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
        // The phase is read at the bin where the peak was found, which need not be the bin asked
        // for. The sum gathers nine values, three per spectrum, and main() sets it against the
        // same nine from the library.
        sum += p.value + noise + phaseAt(b, p.bin);
    }
    return sum;
}

// What the evaluation reports of each column (Fa, Fa corrected, Fb, Fb
// corrected) that both forms are checked on.
struct ColumnLevels {
    float peak[4], noise[4], ratio[4];
};

// The evaluation's twelve transforms and four level spectra with the direct DFT.
ColumnLevels evaluateWithDft(const DirectDft& dft, const VRD5300_RawData_t& record, unsigned bin,
                             const IQCorrections& corrections)
{
    ComplexBuffer windowed[4], iPart[4], qPart[4];
    for (int c = 0; c < 4; ++c) {
        windowed[c].resize(kSpectrumPoints);
        iPart[c].resize(kSpectrumPoints);
        qPart[c].resize(kSpectrumPoints);
    }
    // Block 0 fills columns 0 and 1, block 1 columns 2 and 3; the even column is uncorrected, the
    // odd one corrected.
    for (int block = 0; block < 2; ++block) {
        const VRD5300_RawSample_t* x = block == 0 ? record.fa : record.fb;
        const BlockMeans mean = blockMeans(x);
        const float e = corrections.e[block], p = corrections.p[block];
        for (int n = 0; n < kSpectrumPoints; ++n) {
            const float w = sp_window_hammingQ15At(n);
            const float i = x[n].real - mean.real, q = x[n].imag - mean.imag;
            const float ci = e * i, cq = p * i + q;
            iPart[2 * block][n] = {i, 0.0f};
            qPart[2 * block][n] = {q, 0.0f};
            iPart[2 * block + 1][n] = {ci, 0.0f};
            qPart[2 * block + 1][n] = {cq, 0.0f};
            windowed[2 * block][n] = {w * i, w * q};
            windowed[2 * block + 1][n] = {w * ci, w * cq};
        }
    }
    for (int c = 0; c < 4; ++c) {
        dft.forward(windowed[c]);
        dft.forward(iPart[c]);
        dft.forward(qPart[c]);
    }
    ColumnLevels out {};
    // The peak bin of column 0 serves the ratios of all four columns, so that column has to be
    // handled first.
    int k = 0;
    for (int c = 0; c < 4; ++c) {
        const std::vector<float> power = powerSpectrum(windowed[c]);
        float noise = 0.0f;
        // The noise is picked from the power spectrum and turned into decibels below, whereas
        // measureWithDft() picks it from the level spectrum.
        noiseRankValue(power, &noise);
        const Peak p = findPeak(levelSpectrum(power), peakWindow(bin, kSpectrumPoints - 1), 0);
        if (c == 0)
            k = p.bin;
        out.peak[c] = p.value;
        out.noise[c] = 10.0f * std::log10(noise);
        out.ratio[c] = std::sqrt(powerSpectrum(iPart[c])[k]) / std::sqrt(powerSpectrum(qPart[c])[k]);
    }
    return out;
}

// The clock is read only before and after the whole batch, so its own cost is spread over the
// calls, which must number at least one. A batch of 400 that takes 100 ms gives 250 µs per call.
template <typename F>
double microsecondsPerCall(int calls, F f)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        f();
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / calls;
}

// Each timed call adds one of its results here; being volatile, the sum must really be written,
// which keeps the compiler from dropping the work as unused.
volatile float g_sink = 0.0f;

// A NaN on either side makes the comparison false and so counts as disagreement.
bool near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

} // namespace

// Runs both forms once on the same record and ends with 1, before any timing, if a call fails or
// the results differ. Then come an untimed batch of each form, the timed runs and the figures.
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
    // Built once, outside the timed batches, so the direct form's times do not include computing
    // its table.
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
    if (!near(fftSum, dftSum, 0.05f)) {
        std::fprintf(stderr, "measurement: FFT and direct DFT disagree: %f vs %f\n", double(fftSum), double(dftSum));
        return 1;
    }
    VRD5300_IQImbalanceEvaluation_t evaluation;
    if (iqEvaluateRecord(record, 10, corrections, &evaluation) != VRD5300_OK) {
        std::fprintf(stderr, "evaluation failed\n");
        return 1;
    }
    const ColumnLevels levels = evaluateWithDft(dft, record, 10, corrections);
    for (int c = 0; c < 4; ++c) {
        if (!near(evaluation.peakLevel[c], levels.peak[c], 0.05f) || !near(evaluation.noiseLevel[c], levels.noise[c], 0.05f)
            || !near(evaluation.amplitudeRatio[c], levels.ratio[c], 0.001f)) {
            std::fprintf(stderr, "evaluation, column %d: FFT and direct DFT disagree\n", c);
            return 1;
        }
    }

    // Calls per batch: about 0.1 s each.
    constexpr int runs = 5;
    // At about 0.1 s per batch, 3000 calls stand for some 33 µs each and 120 calls for some 830
    // µs; a slower form gets fewer calls.
    constexpr int measureFftCalls = 3000, measureDftCalls = 400, evaluateFftCalls = 2000, evaluateDftCalls = 120;
    const auto measureFft = [&] {
        measureFskRecord(record, 10, results);
        g_sink = g_sink + results[2].amplitude;
    };
    const auto measureDft = [&] { g_sink = g_sink + measureWithDft(dft, record, 10); };
    const auto evaluateFft = [&] {
        iqEvaluateRecord(record, 10, corrections, &evaluation);
        g_sink = g_sink + evaluation.peakLevel[0];
    };
    const auto evaluateDft = [&] { g_sink = g_sink + evaluateWithDft(dft, record, 10, corrections).peak[0]; };
    microsecondsPerCall(measureFftCalls, measureFft);
    microsecondsPerCall(measureDftCalls, measureDft);
    microsecondsPerCall(evaluateFftCalls, evaluateFft);
    microsecondsPerCall(evaluateDftCalls, evaluateDft);

    std::printf("raw-data algorithms, host side only (256 points, per call, warm), %d runs\n", runs);
    std::vector<double> mFft, mDft, eFft, eDft;
    for (int r = 1; r <= runs; ++r) {
        // The two forms of one task run back to back, and each run adds one value to every vector,
        // so equal indices belong to the same run, as the ratios below require.
        mFft.push_back(microsecondsPerCall(measureFftCalls, measureFft));
        mDft.push_back(microsecondsPerCall(measureDftCalls, measureDft));
        eFft.push_back(microsecondsPerCall(evaluateFftCalls, evaluateFft));
        eDft.push_back(microsecondsPerCall(evaluateDftCalls, evaluateDft));
        std::printf("run %d: offline measurement %.1f us (direct DFT %.1f us), IQ evaluation %.1f us (direct DFT %.1f us)\n",
                    r, mFft.back(), mDft.back(), eFft.back(), eDft.back());
    }
    const char* dftForm = "the same steps over a direct DFT";
    // The direct DFT is the floor here, so a ratio below 1 means the FFT layer is faster: 33 µs
    // against 250 µs is reported as 0.13.
    BenchFigure{"offline FSK measurement, host side only (3 spectra of 256 points, their noise, peak and phase), "
                "FFT layer: time per call, warm, mean of " + std::to_string(measureFftCalls),
                "µs", mFft, {{dftForm, mFft, mDft}}}
        .report();
    // The text refers to the figure just before it, so this report has to follow directly.
    BenchFigure{"the same over a direct DFT, mean of " + std::to_string(measureDftCalls), "µs", mDft}.report();
    BenchFigure{"IQ-imbalance evaluation, host side only (12 spectra of 256 points, 4 level spectra and their noise), "
                "FFT layer: time per call, warm, mean of " + std::to_string(evaluateFftCalls),
                "µs", eFft, {{dftForm, eFft, eDft}}}
        .report();
    BenchFigure{"the same over a direct DFT, mean of " + std::to_string(evaluateDftCalls), "µs", eDft}.report();
    return 0;
}
