#ifndef KSR_PROCESSSERIALFRAME_H
#define KSR_PROCESSSERIALFRAME_H

#include "KSR_telegram.h"

// Cuts the answer telegram for one request out of the bytes collected from
// the line.
class KSR_processSerialFrame {
public:
    // One accepted answer telegram, or an empty vector.
    KSR_Bytes processFrame(const KSR_Bytes& received, size_t count, const KSR_Bytes& request);

    // Bytes still missing from the first candidate telegram in `received`, as
    // far as its header tells (0 when nothing is known yet).
    static size_t missingBytes(const KSR_Bytes& received, const KSR_Bytes& request);

    static bool checkFrame(const KSR_Bytes& telegram);
    // 0 acceptable, 5 negative mark, 1 empty input, 2 too short
    static int checkForCorrectAnswer(const KSR_Bytes& request, const KSR_Bytes& answer);
    void frameIncompatible();

private:
    // Expected total length of the candidate as far as its header tells;
    // `final` is false while a later header byte may still change it.
    struct RequestKind {
        bool rawLong = false;   // E0 00 02: 2064-byte SD3 answer
        bool rawShort = false;  // E0 00 03: 20-byte SD3 answer
    };
    static RequestKind kindOf(const KSR_Bytes& request);
    static size_t expectedLength(const uint8_t* candidate, size_t size, RequestKind kind, bool* final);

    KSR_Bytes m_accumulator;
};

#endif
