#ifndef KSR_COMMANDS_SD2_BC_H
#define KSR_COMMANDS_SD2_BC_H

#include "KSR_telegram.h"
#include "VRD5300.h"

// Requests of function code BC; every operation returns the whole telegram.
class KSR_commands_Sd2_BC {
public:
    KSR_commands_Sd2_BC() = default;
    static KSR_Bytes cmdResetSensor(uint8_t DA, uint8_t SA);
};

#endif
