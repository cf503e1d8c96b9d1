#ifndef KSR_COMMANDS_SD2_D7_H
#define KSR_COMMANDS_SD2_D7_H

#include "KSR_telegram.h"
#include "VRD5300.h"

// Requests of function code D7; every operation returns the whole telegram.
class KSR_commands_Sd2_D7 {
public:
    KSR_commands_Sd2_D7() = default;
    static KSR_Bytes cmdSetHardwareVersion(uint16_t first, uint16_t second, uint16_t third, uint8_t DA, uint8_t SA);
};

#endif
