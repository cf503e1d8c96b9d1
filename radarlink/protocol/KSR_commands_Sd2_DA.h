#ifndef KSR_COMMANDS_SD2_DA_H
#define KSR_COMMANDS_SD2_DA_H

#include "KSR_telegram.h"
#include "VRD5300.h"

// Requests of function code DA; every operation returns the whole telegram.
class KSR_commands_Sd2_DA {
public:
    KSR_commands_Sd2_DA() = default;
    static KSR_Bytes cmdGetTargetList(uint8_t DA, uint8_t SA);
};

#endif
