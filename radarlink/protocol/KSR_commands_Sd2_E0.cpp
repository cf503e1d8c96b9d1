#include "KSR_commands_Sd2_E0.h"

#include "commandAuxiliaryKSR.h"

KSR_Bytes KSR_commands_Sd2_E0::cmdGetRawData(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({KSR_telegram::RAW_REQUEST[0], KSR_telegram::RAW_REQUEST[1], KSR_telegram::RAW_REQUEST[2]}, DA, SA);
}
