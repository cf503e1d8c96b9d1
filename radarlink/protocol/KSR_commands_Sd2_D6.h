#ifndef KSR_COMMANDS_SD2_D6_H
#define KSR_COMMANDS_SD2_D6_H

#include "KSR_telegram.h"
#include "VRD5300.h"

// Requests of function code D6; every operation returns the whole telegram.
class KSR_commands_Sd2_D6 {
public:
    KSR_commands_Sd2_D6() = default;
    static KSR_Bytes cmdGetFirmwareVersion(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetHardwareVersion(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdGetProductInfo(uint8_t DA, uint8_t SA);
};

#endif
