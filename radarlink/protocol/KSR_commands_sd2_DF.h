#ifndef KSR_COMMANDS_SD2_DF_H
#define KSR_COMMANDS_SD2_DF_H

#include "KSR_telegram.h"
#include "VRD5300.h"

// Requests of function code DF; every operation returns the whole telegram.
class KSR_commands_sd2_DF {
public:
    KSR_commands_sd2_DF() = default;
    static KSR_Bytes cmdSetDefaultAppSetting(uint16_t productCode, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdEEPROM_WriteBufferToFlash(uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetDefaultEolSetting(uint16_t productCode, uint8_t DA, uint8_t SA);
};

#endif
