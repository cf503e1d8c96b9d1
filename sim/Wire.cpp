/*
 * Builds and reads telegram bytes, high byte first on any host. The put functions append, so the
 * order of calls is the order on the wire. The readers go through u8, which gives 0 outside the
 * array, so a short telegram reads as zeros.
 */
#include "Wire.h"

#include <cstring>

namespace Wire {

quint32 floatBits(float v)
{
    quint32 bits;
    // Copies the bits unchanged, which a cast would not do: 12.0 gives 0x41400000.
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

float bitsFloat(quint32 bits)
{
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void putU8(QByteArray& out, quint8 v) { out.append(char(v)); }

void putU16(QByteArray& out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

void putU32(QByteArray& out, quint32 v)
{
    putU16(out, quint16(v >> 16));
    putU16(out, quint16(v & 0xFFFF));
}

void putF32(QByteArray& out, float v)
{
    putU32(out, floatBits(v));
}

quint8 u8(const QByteArray& in, int pos)
{
    return pos >= 0 && pos < in.size() ? quint8(in[pos]) : 0;
}

quint16 u16(const QByteArray& in, int pos)
{
    return quint16(u8(in, pos) << 8 | u8(in, pos + 1));
}

quint32 u32(const QByteArray& in, int pos)
{
    return quint32(u16(in, pos)) << 16 | u16(in, pos + 2);
}

float f32(const QByteArray& in, int pos)
{
    return bitsFloat(u32(in, pos));
}

quint8 sum(const QByteArray& in, int from, int to)
{
    unsigned s = 0;
    for (int i = from; i <= to && i < in.size(); ++i)
        s += quint8(in[i]);
    return quint8(s & 0xFF);
}

QByteArray frameSd2(quint8 da, quint8 sa, const QByteArray& payload)
{
    QByteArray t;
    t.reserve(payload.size() + 6);
    // The length is one byte, so a payload may have at most 253 bytes.
    const quint8 le = quint8(payload.size() + 2);
    putU8(t, SD2);
    putU8(t, le);
    putU8(t, le);
    putU8(t, SD2);
    putU8(t, da);
    putU8(t, sa);
    t.append(payload);
    // Summed before the checksum is appended, skipping the four header bytes: 64 01 D6 01 04 adds
    // up to 0x140, stored as 40.
    putU8(t, sum(t, 4, t.size() - 1));
    putU8(t, ED);
    return t;
}

QByteArray frameSd3(quint8 da, quint8 sa, const QByteArray& payload)
{
    QByteArray t;
    t.reserve(payload.size() + 5);
    putU8(t, SD3);
    putU8(t, da);
    putU8(t, sa);
    t.append(payload);
    // Starts at 1 because this framing has a single start byte and no length.
    putU8(t, sum(t, 1, t.size() - 1));
    putU8(t, ED);
    return t;
}

}  // namespace Wire
