#include "KSR_commands_sd2_DF.h"

#include "commandAuxiliaryKSR.h"

KSR_Bytes KSR_commands_sd2_DF::cmdSetDefaultAppSetting(uint16_t productCode, uint8_t DA, uint8_t SA)
{
    (void)productCode; // the module takes no argument here
    return commandAuxiliaryKSR::buildRequest({0xDF, 0x00, 0x00}, DA, SA);
}

KSR_Bytes KSR_commands_sd2_DF::cmdEEPROM_WriteBufferToFlash(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xDF, 0x00, 0x0B}, DA, SA);
}

KSR_Bytes KSR_commands_sd2_DF::cmdSetDefaultEolSetting(uint16_t productCode, uint8_t DA, uint8_t SA)
{
    (void)productCode; // the module takes no argument here
    return commandAuxiliaryKSR::buildRequest({0xDF, 0x00, 0xE7}, DA, SA);
}
