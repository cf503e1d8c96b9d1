#ifndef KSR_COMMANDS_SD2_DC_H
#define KSR_COMMANDS_SD2_DC_H

#include "KSR_telegram.h"
#include "VRD5300.h"

// Requests of function code DC; every operation returns the whole telegram.
class KSR_commands_Sd2_DC {
public:
    KSR_commands_Sd2_DC() = default;
    static KSR_Bytes cmdGetRawData(uint8_t DA, uint8_t SA);
};

#endif
