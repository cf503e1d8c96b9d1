#ifndef KSR_COMMANDS_SD2_DE_H
#define KSR_COMMANDS_SD2_DE_H

#include "KSR_telegram.h"
#include "VRD5300.h"

// Requests of function code DE; every operation returns the whole telegram.
class KSR_commands_Sd2_DE {
public:
    KSR_commands_Sd2_DE() = default;
    static KSR_Bytes cmdGoToBootMode(uint8_t DA, uint8_t SA);
};

#endif
