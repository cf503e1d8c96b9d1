#pragma once
// Byte-level building blocks of the module's telegrams: big-endian fields,
// the additive checksum and the two answer framings the firmware sends.
#include <QByteArray>
#include <cstdint>

namespace Wire {

constexpr quint8 SD1 = 0x10;
constexpr quint8 SD2 = 0x68;
constexpr quint8 SD3 = 0xA2;
constexpr quint8 ED = 0x16;
constexpr quint8 NEGATIVE = 0xFD;

// A float's IEEE-754 bit pattern and back.
quint32 floatBits(float v);
float bitsFloat(quint32 bits);

void putU8(QByteArray& out, quint8 v);
void putU16(QByteArray& out, quint16 v);
void putU32(QByteArray& out, quint32 v);
void putF32(QByteArray& out, float v);

quint8 u8(const QByteArray& in, int pos);
quint16 u16(const QByteArray& in, int pos);
quint32 u32(const QByteArray& in, int pos);
float f32(const QByteArray& in, int pos);

// 8-bit sum of in[from .. to] inclusive.
quint8 sum(const QByteArray& in, int from, int to);

// 68 L L 68 DA SA payload FCS 16, L = payload + 2.
QByteArray frameSd2(quint8 da, quint8 sa, const QByteArray& payload);
// A2 DA SA payload FCS 16.
QByteArray frameSd3(quint8 da, quint8 sa, const QByteArray& payload);

// Position of the checksum byte of a complete telegram.
inline int checksumPos(const QByteArray& t) { return t.size() - 2; }

}  // namespace Wire
