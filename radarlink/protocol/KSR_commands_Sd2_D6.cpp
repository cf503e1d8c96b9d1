#include "KSR_commands_Sd2_D6.h"

#include "commandAuxiliaryKSR.h"

KSR_Bytes KSR_commands_Sd2_D6::cmdGetFirmwareVersion(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD6, 0x01, 0x01}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D6::cmdGetHardwareVersion(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD6, 0x01, 0x03}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D6::cmdGetProductInfo(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD6, 0x01, 0x04}, DA, SA);
}
