#ifndef COMMANDAUXILIARYKSR_H
#define COMMANDAUXILIARYKSR_H

#include "KSR_telegram.h"

// Framing, checksums and big-endian packing of telegram fields.
class commandAuxiliaryKSR {
public:
    static KSR_Bytes bitShift16To8(uint16_t value);
    static KSR_Bytes bitShift16To8s(int16_t value);
    static KSR_Bytes bitShift32To8(uint32_t value);
    static KSR_Bytes bitShift32To8s(int32_t value);
    static KSR_Bytes bitShiftFloat32To8(float value);

    // Read big-endian from pos; 0 when the telegram is too short.
    static uint16_t reverseBitShift8To16(const KSR_Bytes& telegram, size_t pos);
    static int16_t reverseBitShift8To16s(const KSR_Bytes& telegram, size_t pos);
    static uint32_t reverseBitShift8To32(const KSR_Bytes& telegram, size_t pos);
    static int32_t reverseBitShift8To32s(const KSR_Bytes& telegram, size_t pos);
    static float reverseBitShift8ToFloat32(const KSR_Bytes& telegram, size_t pos);

    // Big-endian reads from raw bytes; the caller guarantees the length.
    static uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
    static uint32_t be32(const uint8_t* p) { return (uint32_t(be16(p)) << 16) | be16(p + 2); }
    static float beFloat(const uint8_t* p);

    // True when bytes pos .. pos+width-1 exist.
    static bool fieldFits(const KSR_Bytes& telegram, size_t pos, size_t width)
    {
        return pos < telegram.size() && telegram.size() - pos >= width;
    }
    // True when bytes pos .. pos+width-1 lie before the answer's checksum byte.
    static bool fieldInside(const KSR_Bytes& telegram, size_t pos, size_t width);

    static uint8_t calcChecksum_SD1(const KSR_Bytes& telegram);
    static uint8_t calcChecksum_SD2(const KSR_Bytes& telegram);
    static uint8_t calcChecksum_SD3(const KSR_Bytes& telegram);

    static KSR_Bytes buildRS232Command_SD2(KSR_Bytes payload, uint8_t DA, uint8_t SA);
    static KSR_Bytes buildRS232Command_SD3(KSR_Bytes payload, uint8_t DA, uint8_t SA);

    // codes followed by the packed argument fields
    static KSR_Bytes payload(std::initializer_list<uint8_t> codes, std::initializer_list<KSR_Bytes> fields = {});
    // an SD2 request of the function code and sub-codes, then the fields
    static KSR_Bytes buildRequest(std::initializer_list<uint8_t> codes, std::initializer_list<KSR_Bytes> fields, uint8_t DA, uint8_t SA);
    static KSR_Bytes buildRequest(std::initializer_list<uint8_t> codes, uint8_t DA, uint8_t SA);

private:
    static uint8_t sum(const KSR_Bytes& telegram, size_t first, size_t endExclusive);
};

#endif
