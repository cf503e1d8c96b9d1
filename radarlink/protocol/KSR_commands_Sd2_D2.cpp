#include "KSR_commands_Sd2_D2.h"

#include "commandAuxiliaryKSR.h"

KSR_Bytes KSR_commands_Sd2_D2::cmdGetSerialNumber(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD2, 0x00, 0x00}, DA, SA);
}
