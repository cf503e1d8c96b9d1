#ifndef KSR_PROCESSSERIALFRAME_H
#define KSR_PROCESSSERIALFRAME_H

#include "KSR_telegram.h"

#include <map>

// Cuts the answer telegram for one request out of the bytes collected from
// the line.
//
// Every start delimiter begins a candidate whose length its first header
// bytes fix; a candidate is accepted when its last byte is the end delimiter,
// its checksum holds and it is an answer at all. The first candidate (by
// start) that is accepted wins, so a stray delimiter in front of the answer
// cannot swallow it. Checksums come from running sums, so each byte is looked
// at a bounded number of times, however much junk the line carries.
class KSR_processSerialFrame {
public:
    // One accepted answer telegram, or an empty vector.
    KSR_Bytes processFrame(const KSR_Bytes& received, size_t count, const KSR_Bytes& request);

    // The same while the bytes arrive: begin() with the request, then feed()
    // after each chunk appended to `received` (always the same, growing
    // vector). Only bytes not seen before are scanned. True once an
    // acceptable answer is complete; it is then the one that processFrame()
    // finds in the bytes fed so far.
    void begin(const KSR_Bytes& request);
    bool feed(const KSR_Bytes& received);
    // Hands over the answer that feed() found (empty when it found none).
    KSR_Bytes takeAnswer();
    // Bytes still missing from the first candidate that may yet complete (0
    // when none is waiting).
    size_t missingBytes() const;

    // The longest answer that the request can get.
    static size_t longestAnswer(const KSR_Bytes& request);

    static bool checkFrame(const KSR_Bytes& telegram);
    // 0 acceptable, 5 negative mark, 1 empty input, 2 too short
    static int checkForCorrectAnswer(const KSR_Bytes& request, const KSR_Bytes& answer);
    void frameIncompatible();

private:
    struct RequestKind {
        bool rawLong = false;   // E0 00 02: 2064-byte SD3 answer
        bool rawShort = false;  // E0 00 03: 20-byte SD3 answer
    };
    static RequestKind kindOf(const KSR_Bytes& request);
    // Length of the candidate that starts at `start`, as its header fixes it;
    // NEED_MORE while the header is incomplete, BROKEN for a broken header.
    static constexpr size_t NEED_MORE = 0;
    static constexpr size_t BROKEN = size_t(-1);
    static size_t candidateLength(const uint8_t* bytes, size_t size, size_t start, RequestKind kind);
    // Whether the complete candidate is an acceptable answer; `sums[i]` is
    // the sum of bytes 0 .. i-1 modulo 256.
    static bool accepted(const KSR_Bytes& received, const KSR_Bytes& sums, size_t start, size_t length,
                         const KSR_Bytes& request);
    static void extendSums(const KSR_Bytes& received, size_t count, KSR_Bytes* sums);

    KSR_Bytes m_accumulator;

    // state of the incremental scan
    KSR_Bytes m_request;
    RequestKind m_kind;
    KSR_Bytes m_sums;
    size_t m_next = 0;  // first position not yet looked at as a start
    size_t m_seen = 0;  // bytes fed so far
    // candidates still missing bytes, by end and by start
    std::multimap<size_t, size_t> m_waitingByEnd;  // end -> start
    std::map<size_t, size_t> m_waitingStarts;      // start -> end
    bool m_found = false;
    KSR_Bytes m_answer;
};

#endif
