#ifndef KSR_COMMANDS_SD2_D4_H
#define KSR_COMMANDS_SD2_D4_H

#include "KSR_telegram.h"
#include "VRD5300.h"

// Requests of function code D4; every operation returns the whole telegram.
class KSR_commands_Sd2_D4 {
public:
    KSR_commands_Sd2_D4() = default;
    static KSR_Bytes cmdGetVelocityLowerBound(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetVelocityUpperBound(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetRangeLowerBound(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetRangeUpperBound(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetSignalMagnitudeLowerBound(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetSignalMagnitudeUpperBound(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetDetectionThresholdBeta(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetFalseAlarmSuppression(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetFrequencyChannel(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetParameterUI16(VRD5300_SaveLocation_t location, ModuleEnum_u module, ParameterEnum_u parameter, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetParameterF32(VRD5300_SaveLocation_t location, ModuleEnum_u module, ParameterEnum_u parameter, uint8_t DA, uint8_t SA);
};

#endif
