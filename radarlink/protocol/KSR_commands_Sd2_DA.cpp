#include "KSR_commands_Sd2_DA.h"

#include "commandAuxiliaryKSR.h"

KSR_Bytes KSR_commands_Sd2_DA::cmdGetTargetList(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xDA}, DA, SA);
}
