#include "StreamFileHeader.h"

#include <QtEndian>

#include <array>
#include <utility>

namespace {

// Offsets of the fields in the 168 header bytes.
enum Offset : int {
    oMagicA = 0,
    oMagicB = 4,
    oFixedWord1 = 8,
    oFixedWord2 = 12,
    oFixedWord3 = 16,
    oInfoWord1 = 20,
    oInfoWord2 = 24,
    oInfoWord3 = 28,
    oProductCode = 32,
    oVersionWords = 36, // twelve 16-bit words
    oSerialNumber = 64,
    oFrameSize = 72,
    oReserved = 76, // twenty 32-bit words
    oEndMagicA = 156,
    oEndMagicB = 160,
};

// The twelve version words in file order.
template<typename Info> std::array<decltype(&std::declval<Info&>().fwVersionMajor), 12> versionWords(Info& i)
{
    return {&i.fwVersionMajor,  &i.fwVersionFixed,  &i.fwVersionMinor,  &i.rfeVersionMajor,
            &i.rfeVersionFixed, &i.rfeVersionMinor, &i.dspVersionMajor, &i.dspVersionFixed,
            &i.dspVersionMinor, &i.appVersionMajor, &i.appVersionFixed, &i.appVersionMinor};
}

template<typename T> void put(uchar* bytes, int offset, T value)
{
    qToLittleEndian<T>(value, bytes + offset);
}

template<typename T> T get(const uchar* bytes, int offset)
{
    return qFromLittleEndian<T>(bytes + offset);
}

} // namespace

PlaybackSystemInfo PlaybackSystemInfo::forViewerRecording(uint32_t frameSize)
{
    PlaybackSystemInfo info;
    info.infoWord1 = 1;
    info.infoWord2 = 3;
    info.infoWord3 = 27;
    info.productCode = StreamFileHeader::vrd5300ProductCode;
    info.frameSize = frameSize;
    return info;
}

StreamFileHeader StreamFileHeader::forRecording(const PlaybackSystemInfo& info)
{
    StreamFileHeader h;
    h.magicA = h.endMagicA = magicAValue;
    h.magicB = h.endMagicB = magicBValue;
    h.fixedWord1 = 1;
    h.fixedWord2 = 3;
    h.fixedWord3 = 0;
    h.info = info;
    return h;
}

QByteArray StreamFileHeader::toBytes() const
{
    QByteArray out(size, '\0');
    auto* b = reinterpret_cast<uchar*>(out.data());
    put<uint32_t>(b, oMagicA, magicA);
    put<uint32_t>(b, oMagicB, magicB);
    put<uint32_t>(b, oFixedWord1, fixedWord1);
    put<uint32_t>(b, oFixedWord2, fixedWord2);
    put<uint32_t>(b, oFixedWord3, fixedWord3);
    put<uint32_t>(b, oInfoWord1, info.infoWord1);
    put<uint32_t>(b, oInfoWord2, info.infoWord2);
    put<uint32_t>(b, oInfoWord3, info.infoWord3);
    put<uint32_t>(b, oProductCode, info.productCode);
    const auto words = versionWords(info);
    for (int n = 0; n < 12; ++n)
        put<uint16_t>(b, oVersionWords + 2 * n, *words[n]);
    put<uint64_t>(b, oSerialNumber, info.serialNumber);
    put<uint32_t>(b, oFrameSize, info.frameSize);
    for (int n = 0; n < 20; ++n)
        put<uint32_t>(b, oReserved + 4 * n, info.reserved[n]);
    put<uint32_t>(b, oEndMagicA, endMagicA);
    put<uint32_t>(b, oEndMagicB, endMagicB);
    return out;
}

StreamFileHeader StreamFileHeader::fromBytes(const char* bytes)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes);
    StreamFileHeader h;
    h.magicA = get<uint32_t>(b, oMagicA);
    h.magicB = get<uint32_t>(b, oMagicB);
    h.fixedWord1 = get<uint32_t>(b, oFixedWord1);
    h.fixedWord2 = get<uint32_t>(b, oFixedWord2);
    h.fixedWord3 = get<uint32_t>(b, oFixedWord3);
    h.info.infoWord1 = get<uint32_t>(b, oInfoWord1);
    h.info.infoWord2 = get<uint32_t>(b, oInfoWord2);
    h.info.infoWord3 = get<uint32_t>(b, oInfoWord3);
    h.info.productCode = get<uint32_t>(b, oProductCode);
    const auto words = versionWords(h.info);
    for (int n = 0; n < 12; ++n)
        *words[n] = get<uint16_t>(b, oVersionWords + 2 * n);
    h.info.serialNumber = get<uint64_t>(b, oSerialNumber);
    h.info.frameSize = get<uint32_t>(b, oFrameSize);
    for (int n = 0; n < 20; ++n)
        h.info.reserved[n] = get<uint32_t>(b, oReserved + 4 * n);
    h.endMagicA = get<uint32_t>(b, oEndMagicA);
    h.endMagicB = get<uint32_t>(b, oEndMagicB);
    return h;
}

bool StreamFileHeader::magicValid() const
{
    return magicA == magicAValue && magicB == magicBValue && endMagicA == magicAValue && endMagicB == magicBValue;
}
