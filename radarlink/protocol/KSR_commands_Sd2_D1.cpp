#include "KSR_commands_Sd2_D1.h"

#include "commandAuxiliaryKSR.h"

#include <cmath>

using Pack = commandAuxiliaryKSR;

bool KSR_commands_Sd2_D1::frequencyCodeFits(float frequency)
{
    // in double: the float nearest to 24.15 must give 24149999
    const double product = double(frequency) * 1000000.0;
    return std::isfinite(product) && product > -9223372036854775808.0 && product < 9223372036854775808.0;
}

uint32_t KSR_commands_Sd2_D1::frequencyCode(float frequency)
{
    if (!frequencyCodeFits(frequency))
        return 0;
    return uint32_t(uint64_t(int64_t(double(frequency) * 1000000.0)));
}

KSR_Bytes KSR_commands_Sd2_D1::cmdStartAcquisition(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD1, 0x00, 0x00}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D1::cmdStopAcquisition(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD1, 0x00, 0x01}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D1::cmdReadDSPTemperature(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD1, 0x01, 0x09}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D1::cmdGetTxAntenna(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD1, 0xED, 0x22}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D1::cmdSetTxAntenna(uint8_t value, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD1, 0xED, 0x23}, {KSR_Bytes{value}}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D1::cmdMimoMeasureAmplitudeNoisePhase(uint16_t bin, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD1, 0xED, 0x3B}, {Pack::bitShift16To8(bin)}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D1::cmdGetFrequency(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD1, 0xED, 0x8D}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D1::cmdReadMMICTemperature(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD1, 0xED, 0x90}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D1::cmdFrequencyRegulationEnable(uint8_t enable, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD1, 0xED, 0x91}, {KSR_Bytes{enable}}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D1::cmdSetCwFrequency(float frequency, uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD1, 0xED, 0x92}, {Pack::bitShift32To8(frequencyCode(frequency))}, DA, SA);
}

KSR_Bytes KSR_commands_Sd2_D1::cmdGetBlockageLevel(uint8_t DA, uint8_t SA)
{
    return commandAuxiliaryKSR::buildRequest({0xD1, 0xED, 0x93}, DA, SA);
}
