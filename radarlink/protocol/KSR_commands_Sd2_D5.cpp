#include "KSR_commands_Sd2_D5.h"

#include "commandAuxiliaryKSR.h"

using Pack = commandAuxiliaryKSR;

KSR_Bytes KSR_commands_Sd2_D5::cmdSetVelocityLowerBound(float value, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD5, 0x00, 0x00}, {Pack::bitShiftFloat32To8(value)}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D5::cmdSetVelocityUpperBound(float value, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD5, 0x00, 0x01}, {Pack::bitShiftFloat32To8(value)}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D5::cmdSetRangeLowerBound(float value, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD5, 0x00, 0x02}, {Pack::bitShiftFloat32To8(value)}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D5::cmdSetRangeUpperBound(float value, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD5, 0x00, 0x03}, {Pack::bitShiftFloat32To8(value)}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D5::cmdSetSignalMagnitudeLowerBound(float value, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD5, 0x00, 0x04}, {Pack::bitShiftFloat32To8(value)}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D5::cmdSetSignalMagnitudeUpperBound(float value, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD5, 0x00, 0x05}, {Pack::bitShiftFloat32To8(value)}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D5::cmdSetDetectionThresholdBeta(float value, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD5, 0x00, 0x06}, {Pack::bitShiftFloat32To8(value)}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D5::cmdSetFalseAlarmSuppression(uint16_t value, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD5, 0x00, 0x07}, {Pack::bitShift16To8(value)}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D5::cmdSetFrequencyChannel(uint16_t value, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD5, 0x00, 0x08}, {Pack::bitShift16To8(value)}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D5::cmdSetParameterUI16(uint8_t location, ModuleEnum_u module, ParameterEnum_u parameter, uint16_t value, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD5, 0x08, 0xB0}, {KSR_Bytes{location}, Pack::bitShift32To8(uint32_t(module)), Pack::bitShift32To8(uint32_t(parameter)), Pack::bitShift16To8(value)}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D5::cmdSetParameterF32(uint8_t location, ModuleEnum_u module, ParameterEnum_u parameter, float value, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD5, 0x08, 0xB1}, {KSR_Bytes{location}, Pack::bitShift32To8(uint32_t(module)), Pack::bitShift32To8(uint32_t(parameter)), Pack::bitShiftFloat32To8(value)}, DA, SA);
}
