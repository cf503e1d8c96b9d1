// Stream files for the tests, written byte by byte from the file layout
// itself and not with the product's header code, so that a misreading of
// the layout on either side shows.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>
#include <QtEndian>

#include <cstdint>
#include <functional>

namespace TestStreams {

// 2024-05-03 12:00:00 UTC: time stamps of a plausible recording.
constexpr qint64 startTime = 1714737600000LL;

template<typename T> void put(QByteArray& bytes, int offset, T value)
{
    qToLittleEndian<T>(value, bytes.data() + offset);
}

struct Header {
    uint32_t frameSize = 328;
    uint32_t productCode = 5300;
    uint16_t versions[12] = {};
    uint64_t serialNumber = 0;
    uint32_t reserved0 = 0;
};

inline QByteArray header(const Header& h)
{
    QByteArray b(168, '\0');
    put<uint32_t>(b, 0, 0xCA55A11Au);
    put<uint32_t>(b, 4, 0xBADC0DEDu);
    put<uint32_t>(b, 8, 1);
    put<uint32_t>(b, 12, 3);
    put<uint32_t>(b, 20, 1);
    put<uint32_t>(b, 24, 3);
    put<uint32_t>(b, 28, 27);
    put<uint32_t>(b, 32, h.productCode);
    for (int n = 0; n < 12; ++n)
        put<uint16_t>(b, 36 + 2 * n, h.versions[n]);
    put<uint64_t>(b, 64, h.serialNumber);
    put<uint32_t>(b, 72, h.frameSize);
    put<uint32_t>(b, 76, h.reserved0);
    put<uint32_t>(b, 156, 0xCA55A11Au);
    put<uint32_t>(b, 160, 0xBADC0DEDu);
    return b;
}

inline QByteArray header(uint32_t frameSize, uint32_t productCode = 5300)
{
    Header h;
    h.frameSize = frameSize;
    h.productCode = productCode;
    return header(h);
}

// The payload of frame k (from 1): its number in the first two bytes, then
// a byte pattern of the frame.
inline QByteArray payload(int k, uint32_t size)
{
    QByteArray p(int(size), '\0');
    for (int i = 0; i < p.size(); ++i)
        p[i] = char((k * 7 + i) & 0xFF);
    if (size >= 2)
        put<uint16_t>(p, 0, uint16_t(k));
    return p;
}

inline QByteArray frame(qint64 timeStamp, const QByteArray& payload)
{
    QByteArray f(8, '\0');
    put<qint64>(f, 0, timeStamp);
    return f + payload;
}

// A file of `frames` frames, 100 ms apart unless `times` gives the stamps.
inline QByteArray file(const Header& h, int frames, const QVector<qint64>& times = {},
                       const std::function<QByteArray(int)>& payloadOf = {})
{
    QByteArray bytes = header(h);
    for (int k = 1; k <= frames; ++k) {
        const qint64 t = times.isEmpty() ? startTime + 100 * (k - 1) : times[k - 1];
        bytes += frame(t, payloadOf ? payloadOf(k) : payload(k, h.frameSize));
    }
    return bytes;
}

inline QByteArray file(uint32_t frameSize, int frames, const QVector<qint64>& times = {})
{
    Header h;
    h.frameSize = frameSize;
    return file(h, frames, times);
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace TestStreams
