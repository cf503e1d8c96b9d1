/*
 * Converts between hex text and bytes and builds SD1, SD2 and SD3 telegrams with their checksums,
 * so that a test spells out only what matters to it.
 */
#pragma once
// Byte helpers shared by the library's tests.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace TestBytes {

// A string literal comes here and is parsed as hex; a QByteArray picks the overload below and is
// copied as it is.
inline std::vector<uint8_t> bytes(const char* hex)
{
    const QByteArray b = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
    return std::vector<uint8_t>(b.begin(), b.end());
}

inline std::vector<uint8_t> bytes(const QByteArray& b) { return std::vector<uint8_t>(b.begin(), b.end()); }

inline QString hex(const std::vector<uint8_t>& v)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size())).toHex(' ').toUpper());
}

inline QString hex(const QByteArray& b) { return QString::fromLatin1(b.toHex(' ').toUpper()); }

// SD2 request to device 100 from host 1 around a payload given in hex
inline QByteArray request(const char* payloadHex)
{
    const QByteArray p = QByteArray::fromHex(QByteArray(payloadHex).replace(' ', ""));
    QByteArray t;
    const char le = char(p.size() + 2);
    t.append(char(0x68)).append(le).append(le).append(char(0x68)).append(char(100)).append(char(1)).append(p);
    // The sum starts at DA, behind the four header bytes: D2 00 00 gives LE 5 and 64 + 01 + D2 =
    // 137, so the checksum is 37.
    unsigned sum = 0;
    for (int i = 4; i < t.size(); ++i)
        sum += quint8(t[i]);
    return t.append(char(sum & 0xFF)).append(char(0x16));
}

// SD3 answer: A2 DA SA payload FCS 16
inline QByteArray sd3(const QByteArray& payload)
{
    QByteArray t;
    t.append(char(0xA2)).append(char(1)).append(char(100)).append(payload);
    // SD3 has no length bytes, so DA already stands at index 1.
    unsigned sum = 0;
    for (int i = 1; i < t.size(); ++i)
        sum += quint8(t[i]);
    return t.append(char(sum & 0xFF)).append(char(0x16));
}

// Always six bytes without a payload; function code 0 gives the checksum 65.
inline QByteArray sd1(quint8 functionCode)
{
    QByteArray t;
    t.append(char(0x10)).append(char(1)).append(char(100)).append(char(functionCode));
    const unsigned sum = 1u + 100u + functionCode;
    return t.append(char(sum & 0xFF)).append(char(0x16));
}

}  // namespace TestBytes
