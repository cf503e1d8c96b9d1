#include "KSR_commands_Sd2_DC.h"

#include "commandAuxiliaryKSR.h"

KSR_Bytes KSR_commands_Sd2_DC::cmdGetRawData(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xDC}, DA, SA);
}
