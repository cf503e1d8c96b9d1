#ifndef KSR_COMMANDS_SD2_D1_H
#define KSR_COMMANDS_SD2_D1_H

#include "KSR_telegram.h"
#include "VRD5300.h"

// Requests of function code D1; every operation returns the whole telegram.
class KSR_commands_Sd2_D1 {
public:
    KSR_commands_Sd2_D1() = default;
    // The CW frequency travels in kHz, truncated; false when the product
    // is not finite or does not fit a 64-bit integer.
    static bool frequencyCodeFits(float frequency);
    static uint32_t frequencyCode(float frequency);
    static KSR_Bytes cmdStartAcquisition(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdStopAcquisition(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdReadDSPTemperature(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetTxAntenna(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetTxAntenna(uint8_t value, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdMimoMeasureAmplitudeNoisePhase(uint16_t bin, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetFrequency(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdReadMMICTemperature(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdFrequencyRegulationEnable(uint8_t enable, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetCwFrequency(float frequency, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetBlockageLevel(uint8_t DA, uint8_t SA);
};

#endif
