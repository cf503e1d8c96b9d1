// The stream file: a 168-byte header, then frames of an 8-byte time stamp
// and one sensor record each, back to back. Every field is little-endian on
// every host; the records themselves lie in the payload byte for byte.
#pragma once

#include <QByteArray>

#include <cstdint>

// What the header says about the recording, carried between the main window,
// the recorder and the reader. The header holds it field by field.
struct PlaybackSystemInfo {
    uint32_t infoWord1 = 0;
    uint32_t infoWord2 = 0;
    uint32_t infoWord3 = 0;
    uint32_t productCode = 0;
    uint16_t fwVersionMajor = 0;
    uint16_t fwVersionFixed = 0;
    uint16_t fwVersionMinor = 0;
    uint16_t rfeVersionMajor = 0;
    uint16_t rfeVersionFixed = 0;
    uint16_t rfeVersionMinor = 0;
    uint16_t dspVersionMajor = 0;
    uint16_t dspVersionFixed = 0;
    uint16_t dspVersionMinor = 0;
    uint16_t appVersionMajor = 0;
    uint16_t appVersionFixed = 0;
    uint16_t appVersionMinor = 0;
    uint64_t serialNumber = 0;
    // Payload bytes of every frame in the file.
    uint32_t frameSize = 0;
    uint32_t reserved[20] = {};

    // What this viewer records: the VRD5300 module's frames of `frameSize`
    // bytes, info words 1, 3 and 27, everything else 0.
    static PlaybackSystemInfo forViewerRecording(uint32_t frameSize);
};
static_assert(sizeof(PlaybackSystemInfo) == 136, "PlaybackSystemInfo layout");

struct StreamFileHeader {
    static constexpr int size = 168;
    static constexpr int timeStampSize = 8;
    static constexpr uint32_t magicAValue = 0xCA55A11Au;
    static constexpr uint32_t magicBValue = 0xBADC0DEDu;
    // The product whose frames are target lists of this viewer's module.
    static constexpr uint32_t vrd5300ProductCode = 5300;

    uint32_t magicA = 0;
    uint32_t magicB = 0;
    uint32_t fixedWord1 = 0;
    uint32_t fixedWord2 = 0;
    uint32_t fixedWord3 = 0;
    PlaybackSystemInfo info;
    uint32_t endMagicA = 0;
    uint32_t endMagicB = 0;

    // The header a new recording starts with.
    static StreamFileHeader forRecording(const PlaybackSystemInfo& info);
    // The 168 bytes as they go into the file.
    QByteArray toBytes() const;
    // Reads the 168 bytes at `bytes`; checks nothing.
    static StreamFileHeader fromBytes(const char* bytes);
    bool magicValid() const;
};
