// Byte layouts of the module's telegrams: delimiters, answer lengths and the
// positions of every answer field the library reads. Nothing else in the
// library spells out a telegram position.
#ifndef KSR_TELEGRAM_H
#define KSR_TELEGRAM_H

#include <cstddef>
#include <cstdint>
#include <vector>

using KSR_Bytes = std::vector<uint8_t>;

namespace KSR_telegram {

constexpr uint8_t SD1 = 0x10;
constexpr uint8_t SD2 = 0x68;
constexpr uint8_t SD3 = 0xA2;
constexpr uint8_t ED = 0x16;
constexpr uint8_t NEGATIVE_MARK = 0xFD;

inline bool isStartDelimiter(uint8_t b) { return b == SD1 || b == SD2 || b == SD3; }

// SD2: 68 LE LE 68 DA SA payload FCS 16, LE = payload + 2
constexpr size_t SD2_LE = 1;
constexpr size_t SD2_LE_REPEAT = 2;
constexpr size_t SD2_START_REPEAT = 3;
constexpr size_t SD2_DA = 4;
constexpr size_t SD2_PAYLOAD = 6;
constexpr size_t SD2_OVERHEAD = 6;          // total length = LE + 6
constexpr size_t SD2_REQUEST_OVERHEAD = 8;  // total length = payload + 8
constexpr size_t SD2_MAX_PAYLOAD = 253;

// SD3: A2 DA SA payload FCS 16; SD1: 10 h h FC FCS 16
constexpr size_t SD3_FIRST_SUMMED = 1;
constexpr size_t SD3_FUNCTION_CODE = 3;
constexpr size_t SD1_LENGTH = 6;
constexpr size_t SD3_SHORT_LENGTH = 7;

// The negative mark: byte 6 of an SD2 answer, byte 3 of an SD1/SD3 answer.
constexpr size_t NEGATIVE_MARK_SD2 = 6;
constexpr size_t NEGATIVE_MARK_SD13 = 3;

// Every accepted answer of the common road has at least this many bytes.
constexpr size_t MIN_ANSWER = 7;

// First field of an answer to a D1..DF request.
constexpr size_t FIELD = 7;
constexpr size_t FIELD2 = 9;
constexpr size_t FIELD3 = 11;
constexpr size_t FIELD4 = 13;
constexpr size_t FIELD5 = 15;
constexpr size_t FIELD6 = 17;
constexpr size_t FIELD7 = 19;
constexpr size_t FIELD8 = 21;
constexpr size_t TX_ANTENNA = 9;
// measurement: bin at 7-8, amplitude 9-12, noise 13-16, phase 17-20
constexpr size_t MEASURE_BIN = 7;
constexpr size_t MEASURE_AMPLITUDE = 9;
constexpr size_t MEASURE_NOISE = 13;
constexpr size_t MEASURE_PHASE = 17;
// frequency status: 9-12 kHz, 13-14, 15-16, 17-18, 19-20, 21
constexpr size_t FREQ_KHZ = 9;
constexpr size_t FREQ_SECOND = 13;
constexpr size_t FREQ_THIRD = 15;
constexpr size_t FREQ_WORD1 = 17;
constexpr size_t FREQ_WORD2 = 19;
constexpr size_t FREQ_BYTE = 21;

// Target-list answer (SD3)
constexpr uint8_t TARGET_LIST_CODE = 0xDA;
constexpr size_t TARGET_LIST_LENGTH = 334;
constexpr size_t TARGET_COUNT = 4;
constexpr size_t TARGET_STATUS1 = 6;
constexpr size_t TARGET_STATUS2 = 8;
constexpr size_t TARGET_STATUS3 = 10;
constexpr size_t TARGET_SLOTS = 12;
constexpr size_t TARGET_SLOT_SIZE = 16;
constexpr size_t TARGET_HEADER_AT = 6;  // receiver learns 334 at this size

// Raw-data answer (SD3)
constexpr size_t RAW_LENGTH = 2064;
constexpr size_t RAW_COUNT = 6;
constexpr size_t RAW_HEADER_WORD = 8;
constexpr size_t RAW_SAMPLES = 14;
constexpr size_t RAW_PAIR_SIZE = 4;
constexpr uint16_t RAW_MAX_HEADER_WORD = 2;
constexpr size_t RAW_HEADER_AT = 8;  // receiver learns the raw lengths at this size
constexpr size_t RAW_SHORT_LENGTH = 20;
// request bytes 6..8 that announce the long raw answers
constexpr uint8_t RAW_REQUEST[3] = {0xE0, 0x00, 0x02};
constexpr uint8_t RAW_SHORT_REQUEST[3] = {0xE0, 0x00, 0x03};

}  // namespace KSR_telegram

#endif
