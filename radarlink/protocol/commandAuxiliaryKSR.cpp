#include "commandAuxiliaryKSR.h"

#include <cstring>

namespace {

KSR_Bytes packBigEndian(uint32_t value, size_t width)
{
    KSR_Bytes out(width);
    for (size_t i = 0; i < width; ++i)
        out[i] = uint8_t(value >> (8 * (width - 1 - i)));
    return out;
}

// 0 unless bytes pos .. pos+width-1 exist
uint32_t readBigEndian(const KSR_Bytes& telegram, size_t pos, size_t width)
{
    if (!commandAuxiliaryKSR::fieldFits(telegram, pos, width))
        return 0;
    return width == 2 ? commandAuxiliaryKSR::be16(&telegram[pos]) : commandAuxiliaryKSR::be32(&telegram[pos]);
}

}  // namespace

KSR_Bytes commandAuxiliaryKSR::bitShift16To8(uint16_t value) { return packBigEndian(value, 2); }
KSR_Bytes commandAuxiliaryKSR::bitShift16To8s(int16_t value) { return packBigEndian(uint16_t(value), 2); }
KSR_Bytes commandAuxiliaryKSR::bitShift32To8(uint32_t value) { return packBigEndian(value, 4); }
KSR_Bytes commandAuxiliaryKSR::bitShift32To8s(int32_t value) { return packBigEndian(uint32_t(value), 4); }

KSR_Bytes commandAuxiliaryKSR::bitShiftFloat32To8(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return packBigEndian(bits, 4);
}

uint16_t commandAuxiliaryKSR::reverseBitShift8To16(const KSR_Bytes& telegram, size_t pos)
{
    return uint16_t(readBigEndian(telegram, pos, 2));
}

int16_t commandAuxiliaryKSR::reverseBitShift8To16s(const KSR_Bytes& telegram, size_t pos)
{
    return int16_t(uint16_t(readBigEndian(telegram, pos, 2)));
}

uint32_t commandAuxiliaryKSR::reverseBitShift8To32(const KSR_Bytes& telegram, size_t pos)
{
    return readBigEndian(telegram, pos, 4);
}

int32_t commandAuxiliaryKSR::reverseBitShift8To32s(const KSR_Bytes& telegram, size_t pos)
{
    return int32_t(readBigEndian(telegram, pos, 4));
}

float commandAuxiliaryKSR::reverseBitShift8ToFloat32(const KSR_Bytes& telegram, size_t pos)
{
    return commandAuxiliaryKSR::fieldFits(telegram, pos, 4) ? beFloat(&telegram[pos]) : 0.0f;
}

float commandAuxiliaryKSR::beFloat(const uint8_t* p)
{
    const uint32_t bits = be32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool commandAuxiliaryKSR::fieldInside(const KSR_Bytes& telegram, size_t pos, size_t width)
{
    // the last two bytes are the checksum and the end delimiter
    return telegram.size() >= 2 && pos + width <= telegram.size() - 2;
}

uint8_t commandAuxiliaryKSR::sum(const KSR_Bytes& telegram, size_t first, size_t endExclusive)
{
    uint32_t s = 0;
    for (size_t i = first; i < endExclusive; ++i)
        s += telegram[i];
    return uint8_t(s);
}

uint8_t commandAuxiliaryKSR::calcChecksum_SD1(const KSR_Bytes& telegram) { return calcChecksum_SD3(telegram); }

uint8_t commandAuxiliaryKSR::calcChecksum_SD2(const KSR_Bytes& telegram)
{
    if (telegram.size() <= 6)
        return 0;
    return sum(telegram, KSR_telegram::SD2_DA, telegram.size() - 2);
}

uint8_t commandAuxiliaryKSR::calcChecksum_SD3(const KSR_Bytes& telegram)
{
    if (telegram.size() <= 3)
        return 0;
    return sum(telegram, KSR_telegram::SD3_FIRST_SUMMED, telegram.size() - 2);
}

KSR_Bytes commandAuxiliaryKSR::buildRS232Command_SD2(KSR_Bytes payload, uint8_t DA, uint8_t SA)
{
    const uint8_t le = uint8_t(payload.size() + 2);
    KSR_Bytes t;
    t.reserve(payload.size() + KSR_telegram::SD2_REQUEST_OVERHEAD);
    t.insert(t.end(), {KSR_telegram::SD2, le, le, KSR_telegram::SD2, DA, SA});
    t.insert(t.end(), payload.begin(), payload.end());
    t.push_back(0);
    t.push_back(KSR_telegram::ED);
    t[t.size() - 2] = calcChecksum_SD2(t);
    return t;
}

KSR_Bytes commandAuxiliaryKSR::buildRS232Command_SD3(KSR_Bytes payload, uint8_t DA, uint8_t SA)
{
    KSR_Bytes t;
    t.reserve(payload.size() + 5);
    t.insert(t.end(), {KSR_telegram::SD3, DA, SA});
    t.insert(t.end(), payload.begin(), payload.end());
    t.push_back(0);
    t.push_back(KSR_telegram::ED);
    t[t.size() - 2] = calcChecksum_SD3(t);
    return t;
}

KSR_Bytes commandAuxiliaryKSR::payload(std::initializer_list<uint8_t> codes, std::initializer_list<KSR_Bytes> fields)
{
    KSR_Bytes p(codes);
    for (const KSR_Bytes& f : fields)
        p.insert(p.end(), f.begin(), f.end());
    return p;
}

KSR_Bytes commandAuxiliaryKSR::buildRequest(std::initializer_list<uint8_t> codes, std::initializer_list<KSR_Bytes> fields,
                                            uint8_t DA, uint8_t SA)
{
    return buildRS232Command_SD2(payload(codes, fields), DA, SA);
}

KSR_Bytes commandAuxiliaryKSR::buildRequest(std::initializer_list<uint8_t> codes, uint8_t DA, uint8_t SA)
{
    return buildRS232Command_SD2(payload(codes), DA, SA);
}
