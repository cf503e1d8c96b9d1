#include "KSR_commands_Sd2_D4.h"

#include "commandAuxiliaryKSR.h"

using Pack = commandAuxiliaryKSR;

KSR_Bytes KSR_commands_Sd2_D4::cmdGetVelocityLowerBound(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD4, 0x00, 0x00}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D4::cmdGetVelocityUpperBound(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD4, 0x00, 0x01}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D4::cmdGetRangeLowerBound(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD4, 0x00, 0x02}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D4::cmdGetRangeUpperBound(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD4, 0x00, 0x03}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D4::cmdGetSignalMagnitudeLowerBound(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD4, 0x00, 0x04}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D4::cmdGetSignalMagnitudeUpperBound(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD4, 0x00, 0x05}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D4::cmdGetDetectionThresholdBeta(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD4, 0x00, 0x06}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D4::cmdGetFalseAlarmSuppression(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD4, 0x00, 0x07}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D4::cmdGetFrequencyChannel(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD4, 0x00, 0x08}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D4::cmdGetParameterUI16(VRD5300_SaveLocation_t location, ModuleEnum_u module, ParameterEnum_u parameter, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD4, 0x08, 0xB0}, {KSR_Bytes{uint8_t(location)}, Pack::bitShift32To8(uint32_t(module)), Pack::bitShift32To8(uint32_t(parameter))}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D4::cmdGetParameterF32(VRD5300_SaveLocation_t location, ModuleEnum_u module, ParameterEnum_u parameter, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD4, 0x08, 0xB1}, {KSR_Bytes{uint8_t(location)}, Pack::bitShift32To8(uint32_t(module)), Pack::bitShift32To8(uint32_t(parameter))}, DA, SA);
}
