#include "KSR_commands_Sd2_E0.h"

#include "commandAuxiliaryKSR.h"

KSR_Bytes KSR_commands_Sd2_E0::cmdGetRawData(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xE0, 0x00, 0x02}, DA, SA);
}
