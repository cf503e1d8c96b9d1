#ifndef KSR_COMMANDS_SD2_D3_H
#define KSR_COMMANDS_SD2_D3_H

#include "KSR_telegram.h"
#include "VRD5300.h"

// Requests of function code D3; every operation returns the whole telegram.
class KSR_commands_Sd2_D3 {
public:
    KSR_commands_Sd2_D3() = default;
    static KSR_Bytes cmdSetSerialNumber(uint32_t serial, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetDeviceAddress(uint8_t newAddress, uint8_t DA, uint8_t SA);
    static KSR_Bytes cmdSetSerialNumberHardware(uint32_t serial, uint8_t DA, uint8_t SA);
};

#endif
