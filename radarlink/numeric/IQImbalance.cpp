#include "IQImbalance.h"

#include "SpectrumSteps.h"
#include "sp_window.h"

#include <cmath>

namespace radarlink {

namespace {

// The automatic search of the calibration covers the non-negative half.
constexpr int kCalibrationAutoLast = kSpectrumPoints / 2;

const VRD5300_RawSample_t* blockOf(const VRD5300_RawData_t& record, int block)
{
    return block == IQBlockFa ? record.fa : record.fb;
}

ComplexBuffer realBuffer(const VRD5300_RawSample_t* samples, float mean, bool imaginaryPart)
{
    ComplexBuffer buffer(kSpectrumPoints);
    for (int n = 0; n < kSpectrumPoints; ++n)
        buffer[n] = sp_fft_complex{(imaginaryPart ? samples[n].imag : samples[n].real) - mean, 0.0f};
    return buffer;
}

} // namespace

VRD5300_Result_t iqCalibrationRound(const VRD5300_RawData_t& record, unsigned bin, IQRound* round)
{
    if (record.nrOfSamples != kSpectrumPoints)
        return VRD5300_ERR_CALIBRATION_FAILED;
    FftPlan plan(kSpectrumPoints);
    if (!plan.valid())
        return VRD5300_ERR_CALIBRATION_FAILED;

    // Per block: the I-only and the Q-only spectrum (index 2 block + part).
    ComplexBuffer parts[2 * IQBlockCount];
    for (int b = 0; b < IQBlockCount; ++b) {
        const BlockMeans mean = blockMeans(blockOf(record, b));
        parts[2 * b] = realBuffer(blockOf(record, b), mean.real, false);
        parts[2 * b + 1] = realBuffer(blockOf(record, b), mean.imag, true);
    }
    // The complex Fa spectrum only decides between a tone and its mirror, so
    // it stays unscaled.
    ComplexBuffer complexFa(kSpectrumPoints);
    for (int n = 0; n < kSpectrumPoints; ++n)
        complexFa[n] = sp_fft_complex{parts[0][n].r, parts[1][n].r};

    for (ComplexBuffer& part : parts) {
        if (!plan.forward(part, 1.0f / kSpectrumPoints))
            return VRD5300_ERR_CALIBRATION_FAILED;
    }
    if (!plan.forward(complexFa, 1.0f))
        return VRD5300_ERR_CALIBRATION_FAILED;

    const BinWindow window = peakWindow(bin, kCalibrationAutoLast);
    float noise[2 * IQBlockCount];
    Peak peak[2 * IQBlockCount];
    for (int s = 0; s < 2 * IQBlockCount; ++s) {
        const std::vector<float> power = powerSpectrum(parts[s]);
        if (!noiseRankValue(power, &noise[s]))
            return VRD5300_ERR_CALIBRATION_FAILED;
        peak[s] = findPeak(power, window, clampBin(window.first));
        if (peak[s].bin != peak[0].bin)
            return VRD5300_ERR_CALIBRATION_FAILED;
    }

    int k = peak[0].bin;
    const std::vector<float> complexPower = powerSpectrum(complexFa);
    if (complexPower[mirrorBin(k)] > complexPower[k]) {
        // The tone lies at the negative frequency: only an automatic search
        // may follow it there.
        if (bin != 0)
            return VRD5300_ERR_CALIBRATION_FAILED;
        k = mirrorBin(k);
    }

    for (int s = 0; s < 2 * IQBlockCount; ++s) {
        const double snr = 10.0 * std::log10(static_cast<double>(peak[s].value) / noise[s]);
        if (!(snr > kIQMinimumSignalToNoiseDb))
            return VRD5300_ERR_CALIBRATION_FAILED;
    }

    for (int b = 0; b < IQBlockCount; ++b) {
        round->amplitudeRatio[b] = std::sqrt(static_cast<double>(peak[2 * b].value))
                                   / std::sqrt(static_cast<double>(peak[2 * b + 1].value));
        round->phaseDifference[b] = wrapPhaseDifference(
            static_cast<double>(phaseAt(parts[2 * b + 1], k)) - phaseAt(parts[2 * b], k));
    }
    return VRD5300_OK;
}

namespace {

// Spectra of the evaluation; the windowed complex ones are measured.
enum EvalSpectrum {
    EvalI1, EvalQ1, EvalI2, EvalQ2,                        // uncorrected, real only
    EvalCorrI1, EvalCorrQ1, EvalCorrI2, EvalCorrQ2,        // corrected, real only
    EvalWindowedFa, EvalWindowedCorrFa, EvalWindowedFb, EvalWindowedCorrFb,
    EvalSpectrumCount
};

// Record column c (Fa, Fa corrected, Fb, Fb corrected): its windowed complex
// spectrum, and its I-only and Q-only spectra.
constexpr int kColumnWindowed[4] = {EvalWindowedFa, EvalWindowedCorrFa, EvalWindowedFb, EvalWindowedCorrFb};
constexpr int kColumnI[4] = {EvalI1, EvalCorrI1, EvalI2, EvalCorrI2};
constexpr int kColumnQ[4] = {EvalQ1, EvalCorrQ1, EvalQ2, EvalCorrQ2};

} // namespace

VRD5300_Result_t iqEvaluateRecord(const VRD5300_RawData_t& record, unsigned bin,
                                  const IQCorrections& corrections,
                                  VRD5300_IQImbalanceEvaluation_t* result)
{
    if (record.nrOfSamples != kSpectrumPoints)
        return VRD5300_ERR_CALIBRATION_FAILED;
    FftPlan plan(kSpectrumPoints);
    if (!plan.valid())
        return VRD5300_ERR_CALIBRATION_FAILED;

    ComplexBuffer spectra[EvalSpectrumCount];
    for (ComplexBuffer& s : spectra)
        s.resize(kSpectrumPoints);
    for (int b = 0; b < IQBlockCount; ++b) {
        const VRD5300_RawSample_t* samples = blockOf(record, b);
        const BlockMeans mean = blockMeans(samples);
        const float e = corrections.e[b];
        const float p = corrections.p[b];
        for (int n = 0; n < kSpectrumPoints; ++n) {
            // The Q15 window value itself is the factor: levels include its gain.
            const float w = sp_window_hammingQ15At(n);
            const float i = samples[n].real - mean.real;
            const float q = samples[n].imag - mean.imag;
            const float ci = e * i;
            const float cq = p * i + q;
            spectra[b == IQBlockFa ? EvalI1 : EvalI2][n] = sp_fft_complex{i, 0.0f};
            spectra[b == IQBlockFa ? EvalQ1 : EvalQ2][n] = sp_fft_complex{q, 0.0f};
            spectra[b == IQBlockFa ? EvalCorrI1 : EvalCorrI2][n] = sp_fft_complex{ci, 0.0f};
            spectra[b == IQBlockFa ? EvalCorrQ1 : EvalCorrQ2][n] = sp_fft_complex{cq, 0.0f};
            spectra[b == IQBlockFa ? EvalWindowedFa : EvalWindowedFb][n] = sp_fft_complex{w * i, w * q};
            spectra[b == IQBlockFa ? EvalWindowedCorrFa : EvalWindowedCorrFb][n] = sp_fft_complex{w * ci, w * cq};
        }
    }
    for (ComplexBuffer& s : spectra) {
        if (!plan.forward(s, 1.0f / kSpectrumPoints))
            return VRD5300_ERR_CALIBRATION_FAILED;
    }

    const BinWindow window = peakWindow(bin, kSpectrumPoints - 1);
    std::vector<float> level[4];
    float noise[4];
    Peak peak[4];
    for (int c = 0; c < 4; ++c) {
        const std::vector<float> power = powerSpectrum(spectra[kColumnWindowed[c]]);
        float noisePower = 0.0f;
        if (!noiseRankValue(power, &noisePower))
            return VRD5300_ERR_CALIBRATION_FAILED;
        noise[c] = 10.0f * std::log10(noisePower);
        level[c] = levelSpectrum(power);
        peak[c] = findPeak(level[c], window, 0);
        if (peak[c].bin != peak[0].bin)
            return VRD5300_ERR_CALIBRATION_FAILED;
    }

    const int k = peak[0].bin;
    VRD5300_IQImbalanceEvaluation_t out;
    double difference[4];
    for (int c = 0; c < 4; ++c) {
        const std::vector<float> iPower = powerSpectrum(spectra[kColumnI[c]]);
        const std::vector<float> qPower = powerSpectrum(spectra[kColumnQ[c]]);
        out.amplitudeRatio[c] = std::sqrt(iPower[k]) / std::sqrt(qPower[k]);
        difference[c] = wrapPhaseDifference(static_cast<double>(phaseAt(spectra[kColumnQ[c]], k))
                                            - phaseAt(spectra[kColumnI[c]], k));
    }
    // A block's corrected difference follows the sign of its uncorrected one.
    for (int c = 0; c < 4; c += 2) {
        if (difference[c] < 0) {
            difference[c] = -difference[c];
            difference[c + 1] = -difference[c + 1];
        }
    }
    for (int c = 0; c < 4; ++c) {
        out.phaseError[c] = static_cast<float>((kPi / 2 - difference[c]) / (2 * kPi) * 360.0);
        out.imageLevel[c] = level[c][mirrorBin(k)] - peak[c].value;
        out.signalToNoise[c] = peak[c].value - noise[c];
        out.peakLevel[c] = peak[c].value;
        out.noiseLevel[c] = noise[c];
    }
    out.peakBin = static_cast<uint32_t>(k);
    *result = out;
    return VRD5300_OK;
}

VRD5300_Result_t iqCorrectionsFromRounds(const std::vector<IQRound>& rounds, IQCorrections* corrections)
{
    if (rounds.empty())
        return VRD5300_ERR_CALIBRATION_FAILED;
    double ratio[IQBlockCount] = {0.0, 0.0};
    double difference[IQBlockCount] = {0.0, 0.0};
    for (const IQRound& round : rounds) {
        for (int b = 0; b < IQBlockCount; ++b) {
            ratio[b] += round.amplitudeRatio[b];
            difference[b] += round.phaseDifference[b];
        }
    }
    for (int b = 0; b < IQBlockCount; ++b) {
        ratio[b] /= static_cast<double>(rounds.size());
        difference[b] /= static_cast<double>(rounds.size());
    }

    // The sign of the difference depends on which side of 0 Hz the tone is.
    if (difference[IQBlockFa] < 0 && difference[IQBlockFb] < 0) {
        difference[IQBlockFa] = -difference[IQBlockFa];
        difference[IQBlockFb] = -difference[IQBlockFb];
    }
    if (!(difference[IQBlockFa] > 0 && difference[IQBlockFb] > 0))
        return VRD5300_ERR_CALIBRATION_FAILED;

    IQCorrections out;
    for (int b = 0; b < IQBlockCount; ++b) {
        const double error = kPi / 2 - difference[b];
        if (!(std::fabs(error) <= kIQMaximumPhaseError))
            return VRD5300_ERR_CALIBRATION_FAILED;
        out.e[b] = static_cast<float>(std::cos(error) / ratio[b]);
        out.p[b] = static_cast<float>(-std::sin(error) / ratio[b]);
    }
    *corrections = out;
    return VRD5300_OK;
}

} // namespace radarlink
