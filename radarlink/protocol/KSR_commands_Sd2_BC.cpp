#include "KSR_commands_Sd2_BC.h"

#include "commandAuxiliaryKSR.h"

KSR_Bytes KSR_commands_Sd2_BC::cmdResetSensor(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xBC, 0x00, 0x01}, DA, SA);
}
