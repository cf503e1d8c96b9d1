#include "FskMeasurement.h"

#include "SpectrumSteps.h"

namespace radarlink {

VRD5300_Result_t measureFskRecord(const VRD5300_RawData_t& record, unsigned bin,
                                  VRD5300_FskAmpNoisePhase results[FskRecordCount])
{
    if (record.nrOfSamples != kSpectrumPoints)
        return VRD5300_ERR_CALIBRATION_FAILED;
    FftPlan plan(kSpectrumPoints);
    if (!plan.valid())
        return VRD5300_ERR_CALIBRATION_FAILED;

    const BlockMeans mean = blockMeans(record.fa);
    ComplexBuffer spectra[FskRecordCount];
    for (ComplexBuffer& s : spectra)
        s.resize(kSpectrumPoints);
    for (int n = 0; n < kSpectrumPoints; ++n) {
        const float i = record.fa[n].real - mean.real;
        const float q = record.fa[n].imag - mean.imag;
        spectra[FskIOnly][n] = sp_fft_complex{i, 0.0f};
        spectra[FskQOnly][n] = sp_fft_complex{q, 0.0f};
        spectra[FskComplex][n] = sp_fft_complex{i, q};
    }

    const BinWindow window = peakWindow(bin, kSpectrumPoints - 1);
    // With no level above 0 dB (a flat block, or no bin in the window) the
    // result reads at the window's first bin, kept inside the spectrum.
    const int fallbackBin = clampBin(window.first);

    VRD5300_FskAmpNoisePhase measured[FskRecordCount];
    for (int r = 0; r < FskRecordCount; ++r) {
        if (!plan.forward(spectra[r], 1.0f / kSpectrumPoints))
            return VRD5300_ERR_CALIBRATION_FAILED;
        const std::vector<float> level = levelSpectrum(powerSpectrum(spectra[r]));
        float noise = 0.0f;
        if (!noiseRankValue(level, &noise))
            return VRD5300_ERR_CALIBRATION_FAILED;
        const Peak peak = findPeak(level, window, fallbackBin);
        measured[r].peakBin = static_cast<uint16_t>(peak.bin);
        measured[r].amplitude = peak.value;
        measured[r].noise = noise;
        measured[r].phase = phaseAt(spectra[r], peak.bin);
    }
    for (int r = 0; r < FskRecordCount; ++r)
        results[r] = measured[r];
    return VRD5300_OK;
}

} // namespace radarlink
