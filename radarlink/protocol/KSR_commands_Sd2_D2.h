#ifndef KSR_COMMANDS_SD2_D2_H
#define KSR_COMMANDS_SD2_D2_H

#include "KSR_telegram.h"
#include "VRD5300.h"

// Requests of function code D2; every operation returns the whole telegram.
class KSR_commands_Sd2_D2 {
public:
    KSR_commands_Sd2_D2() = default;
    static KSR_Bytes cmdGetSerialNumber(uint8_t DA, uint8_t SA);
};

#endif
