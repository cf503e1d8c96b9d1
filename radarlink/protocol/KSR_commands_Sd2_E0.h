#ifndef KSR_COMMANDS_SD2_E0_H
#define KSR_COMMANDS_SD2_E0_H

#include "KSR_telegram.h"
#include "VRD5300.h"

// Requests of function code E0; every operation returns the whole telegram.
class KSR_commands_Sd2_E0 {
public:
    KSR_commands_Sd2_E0() = default;
    static KSR_Bytes cmdGetRawData(uint8_t DA, uint8_t SA);
};

#endif
