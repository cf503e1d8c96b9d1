#include "KSR_commands_Sd2_D7.h"

#include "commandAuxiliaryKSR.h"

using Pack = commandAuxiliaryKSR;

KSR_Bytes KSR_commands_Sd2_D7::cmdSetHardwareVersion(uint16_t first, uint16_t second, uint16_t third, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD7, 0x01, 0x03}, {Pack::bitShift16To8(first), Pack::bitShift16To8(second), Pack::bitShift16To8(third)}, DA, SA);
}
