#include "KSR_commands_Sd2_D3.h"

#include "commandAuxiliaryKSR.h"

using Pack = commandAuxiliaryKSR;

KSR_Bytes KSR_commands_Sd2_D3::cmdSetSerialNumber(uint32_t serial, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD3, 0x00, 0x00}, {Pack::bitShift32To8(serial)}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D3::cmdSetDeviceAddress(uint8_t newAddress, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD3, 0x00, 0x01}, {KSR_Bytes{0x00, newAddress}}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D3::cmdSetSerialNumberHardware(uint32_t serial, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD3, 0x00, 0x15}, {Pack::bitShift32To8(serial)}, DA, SA);
}
