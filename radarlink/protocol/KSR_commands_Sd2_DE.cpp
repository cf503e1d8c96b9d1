#include "KSR_commands_Sd2_DE.h"

#include "commandAuxiliaryKSR.h"

KSR_Bytes KSR_commands_Sd2_DE::cmdGoToBootMode(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xDE, 0xFF, 0xFF}, DA, SA);
}
