#ifndef KSR_COMMANDS_SD2_D5_H
#define KSR_COMMANDS_SD2_D5_H

#include "KSR_telegram.h"
#include "VRD5300.h"

// Requests of function code D5; every operation returns the whole telegram.
class KSR_commands_Sd2_D5 {
public:
    KSR_commands_Sd2_D5() = default;
    static KSR_Bytes cmdSetVelocityLowerBound(float value, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetVelocityUpperBound(float value, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetRangeLowerBound(float value, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetRangeUpperBound(float value, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetSignalMagnitudeLowerBound(float value, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetSignalMagnitudeUpperBound(float value, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetDetectionThresholdBeta(float value, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetFalseAlarmSuppression(uint16_t value, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetFrequencyChannel(uint16_t value, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetParameterUI16(uint8_t location, ModuleEnum_u module, ParameterEnum_u parameter, uint16_t value, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetParameterF32(uint8_t location, ModuleEnum_u module, ParameterEnum_u parameter, float value, uint8_t DA, uint8_t SA);
};

#endif
