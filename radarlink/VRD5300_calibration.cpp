// The four raw-data measurement and calibration entry points. They take no
// lock of their own: every exchange goes through an exported command, which
// locks the handle for that exchange alone.
#include "VRD5300.h"

#include "BlockageReference.h"
#include "FskMeasurement.h"
#include "IQImbalance.h"
#include "ResultGuard.h"

#include <cmath>
#include <vector>

namespace {

// Parameter commands of the calibrations wait this long for the module.
constexpr uint32_t kParameterTimeoutMs = 1000;
// A raw-data read of the IQ algorithms is tried again this many times.
constexpr int kRawDataRetries = 100;
// Largest accepted difference between a written and a read-back correction.
constexpr float kReadBackTolerance = 0.0001f;

// Makes one attempt and then up to `retries` more, and returns the last result. Every code but
// VRD5300_OK is tried again, without a pause between attempts. With kRawDataRetries that is at
// most 101 reads, so with a silent module and a time-out of 500 ms the caller can be held for
// about 50 s.
VRD5300_Result_t readRawData(VRD5300Handle* handle, VRD5300_RawData_t* record, uint8_t deviceAddress,
                             uint32_t timeoutMs, int retries)
{
    VRD5300_Result_t result = VRD5300_getRawData(handle, record, deviceAddress, timeoutMs);
    for (int retry = 0; result != VRD5300_OK && retry < retries; ++retry)
        result = VRD5300_getRawData(handle, record, deviceAddress, timeoutMs);
    return result;
}

// What escapes the steps (buffers that cannot be had) counts as a
// measurement that could not be made.
template <typename Steps>
VRD5300_Result_t guarded(Steps steps)
{
    // A code returned by the steps passes through as it is; only an exception is turned into
    // CALIBRATION_FAILED.
    return guardedResult(VRD5300_ERR_CALIBRATION_FAILED, steps);
}

// Writes all four corrections, reads them back, compares them and only then sets the calibrated
// flag, so the flag is not set for values that failed the comparison. There is no undo: if the
// third write fails, the first two corrections are already replaced in the module.
VRD5300_Result_t writeIQCorrections(VRD5300Handle* handle, const radarlink::IQCorrections& c,
                                    uint8_t deviceAddress)
{
    // ids, values and readBack are matched by index alone: E and P of F1, then E and P of F2. A
    // change of order has to be made in both lists.
    const ParameterEnum_u ids[4] = {PARAM_IQ_IMBALANCE_CORR_VALUE_E_F1, PARAM_IQ_IMBALANCE_CORR_VALUE_P_F1,
                                    PARAM_IQ_IMBALANCE_CORR_VALUE_E_F2, PARAM_IQ_IMBALANCE_CORR_VALUE_P_F2};
    const float values[4] = {c.e[radarlink::IQBlockFa], c.p[radarlink::IQBlockFa],
                             c.e[radarlink::IQBlockFb], c.p[radarlink::IQBlockFb]};
    for (int i = 0; i < 4; ++i) {
        const VRD5300_Result_t r = VRD5300_setParameterF32(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING,
                                                           ids[i], values[i], deviceAddress, kParameterTimeoutMs);
        if (r != VRD5300_OK)
            return r;
    }
    float readBack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Reading starts after the last write, so a correction that a later write disturbed is found
    // as well.
    for (int i = 0; i < 4; ++i) {
        const VRD5300_Result_t r = VRD5300_getParameterF32(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING,
                                                           ids[i], &readBack[i], deviceAddress, kParameterTimeoutMs);
        if (r != VRD5300_OK)
            return r;
    }
    for (int i = 0; i < 4; ++i) {
        // The negated <= also rejects NaN, for which every comparison is false; a plain > would
        // let it pass. For a written 0.5, a read-back of 0.50005 is accepted and 0.5002 is not.
        if (!(std::fabs(readBack[i] - values[i]) <= kReadBackTolerance))
            return VRD5300_ERR_CALIBRATION_FAILED;
    }
    return VRD5300_setParameterUI16(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING,
                                    PARAM_IQ_IMBALANCE_CALIBRATED, 1, deviceAddress, kParameterTimeoutMs);
}

} // namespace

extern "C" {

VRD5300_API VRD5300_Result_t VRD5300_measureFskAmplitudeNoisePhaseOffline(
    VRD5300Handle* handle, uint16_t bin, VRD5300_FskAmpNoisePhase* iOnlyOut, VRD5300_FskAmpNoisePhase* qOnlyOut,
    VRD5300_FskAmpNoisePhase* complexOut, uint8_t deviceAddress, uint32_t timeoutMs)
{
    if (!handle || !iOnlyOut || !qOnlyOut || !complexOut)
        return VRD5300_ERR_INVALID_ARGUMENT;
    // The return statements in the lambda must all have the type VRD5300_Result_t, because its
    // return type is deduced from them.
    return guarded([&] {
        VRD5300_RawData_t record;
        // With 0 retries a single failed read ends the measurement, unlike in the two IQ
        // functions.
        const VRD5300_Result_t read = readRawData(handle, &record, deviceAddress, timeoutMs, 0);
        if (read != VRD5300_OK)
            return read;
        // All three results come from the same record. They are collected here first, so a failed
        // measurement leaves the caller's three structures untouched.
        VRD5300_FskAmpNoisePhase results[radarlink::FskRecordCount];
        const VRD5300_Result_t measured = radarlink::measureFskRecord(record, bin, results);
        if (measured != VRD5300_OK)
            return measured;
        *iOnlyOut = results[radarlink::FskIOnly];
        *qOnlyOut = results[radarlink::FskQOnly];
        *complexOut = results[radarlink::FskComplex];
        return VRD5300_OK;
    });
}

VRD5300_API VRD5300_Result_t VRD5300_calibrateIQImbalance(VRD5300Handle* handle, uint16_t bin, float* corrE_F1Out,
                                                          float* corrP_F1Out, float* corrE_F2Out, float* corrP_F2Out,
                                                          uint8_t deviceAddress, uint32_t timeoutMs)
{
    if (!handle || !corrE_F1Out || !corrP_F1Out || !corrE_F2Out || !corrP_F2Out)
        return VRD5300_ERR_INVALID_ARGUMENT;
    // Measures all rounds, derives one set of corrections from them and only then writes to the
    // module. An error in any round therefore ends the call with the module's parameters
    // unchanged.
    return guarded([&] {
        std::vector<radarlink::IQRound> rounds(radarlink::kIQCalibrationRounds);
        for (radarlink::IQRound& round : rounds) {
            VRD5300_RawData_t record;
            // The retries count per round: each round takes a new record and has its own 101
            // attempts.
            const VRD5300_Result_t read = readRawData(handle, &record, deviceAddress, timeoutMs, kRawDataRetries);
            if (read != VRD5300_OK)
                return read;
            const VRD5300_Result_t measured = radarlink::iqCalibrationRound(record, bin, &round);
            if (measured != VRD5300_OK)
                return measured;
        }
        radarlink::IQCorrections corrections;
        const VRD5300_Result_t derived = radarlink::iqCorrectionsFromRounds(rounds, &corrections);
        if (derived != VRD5300_OK)
            return derived;
        // The module of the caller's address gets the corrections (not a fixed
        // address: another module on the same line keeps its own).
        const VRD5300_Result_t written = writeIQCorrections(handle, corrections, deviceAddress);
        // On an error here the outputs stay unwritten although the module may already hold some of
        // the new corrections. Unwritten outputs are no sign that the module is unchanged.
        if (written != VRD5300_OK)
            return written;
        *corrE_F1Out = corrections.e[radarlink::IQBlockFa];
        *corrP_F1Out = corrections.p[radarlink::IQBlockFa];
        *corrE_F2Out = corrections.e[radarlink::IQBlockFb];
        *corrP_F2Out = corrections.p[radarlink::IQBlockFb];
        return VRD5300_OK;
    });
}

VRD5300_API VRD5300_Result_t VRD5300_evaluateIQImbalance(VRD5300Handle* handle, uint16_t bin, float corrE_F1,
                                                         float corrP_F1, float corrE_F2, float corrP_F2,
                                                         VRD5300_IQImbalanceEvaluation_t* resultOut,
                                                         uint8_t deviceAddress, uint32_t timeoutMs)
{
    if (!handle || !resultOut)
        return VRD5300_ERR_INVALID_ARGUMENT;
    // Writes no parameter: the corrections come from the caller and are applied to a fresh record,
    // so values can be tried out without storing them.
    return guarded([&] {
        VRD5300_RawData_t record;
        const VRD5300_Result_t read = readRawData(handle, &record, deviceAddress, timeoutMs, kRawDataRetries);
        if (read != VRD5300_OK)
            return read;
        // F1 in the argument names is block Fa and F2 is block Fb, the same pairing that the
        // calibration uses for its outputs.
        radarlink::IQCorrections corrections;
        corrections.e[radarlink::IQBlockFa] = corrE_F1;
        corrections.p[radarlink::IQBlockFa] = corrP_F1;
        corrections.e[radarlink::IQBlockFb] = corrE_F2;
        corrections.p[radarlink::IQBlockFb] = corrP_F2;
        // resultOut is passed straight on, with no local copy in between, so its contents after an
        // error depend on iqEvaluateRecord.
        return radarlink::iqEvaluateRecord(record, bin, corrections, resultOut);
    });
}

VRD5300_API VRD5300_Result_t VRD5300_calibrateBlockageStaticReferences(VRD5300Handle* handle, int16_t* refIOut,
                                                                       int16_t* refQOut, uint8_t deviceAddress,
                                                                       uint32_t timeoutMs)
{
    if (!handle || !refIOut || !refQOut)
        return VRD5300_ERR_INVALID_ARGUMENT;
    return guarded([&] {
        VRD5300_RawData_t record;
        const VRD5300_Result_t read = readRawData(handle, &record, deviceAddress, timeoutMs, 0);
        if (read != VRD5300_OK)
            return read;
        int16_t refI = 0;
        int16_t refQ = 0;
        const VRD5300_Result_t measured = radarlink::blockageReferences(record, &refI, &refQ);
        if (measured != VRD5300_OK)
            return measured;
        // Signed references travel as their 16-bit pattern.
        const uint16_t written[2] = {static_cast<uint16_t>(refI), static_cast<uint16_t>(refQ)};
        const ParameterEnum_u ids[2] = {PARAM_BLOCKAGE_STATIC_REF_I, PARAM_BLOCKAGE_STATIC_REF_Q};
        for (int i = 0; i < 2; ++i) {
            const VRD5300_Result_t r = VRD5300_setParameterUI16(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING,
                                                                ids[i], written[i], deviceAddress, kParameterTimeoutMs);
            if (r != VRD5300_OK)
                return r;
        }
        uint16_t readBack[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const VRD5300_Result_t r = VRD5300_getParameterUI16(handle, VRD5300_SAVE_LOCATION_EEPROM, MODULE_ENGINEERING,
                                                                ids[i], &readBack[i], deviceAddress, kParameterTimeoutMs);
            if (r != VRD5300_OK)
                return r;
        }
        // Integers must come back exactly, so no tolerance is used here. The unsigned patterns are
        // compared: -5 is written as 65531 and has to be read as 65531. No calibrated flag is set
        // afterwards.
        if (readBack[0] != written[0] || readBack[1] != written[1])
            return VRD5300_ERR_CALIBRATION_FAILED;
        *refIOut = refI;
        *refQOut = refQ;
        return VRD5300_OK;
    });
}

} // extern "C"
