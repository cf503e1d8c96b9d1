#ifndef KSR_PROCESSSERIALFRAME_H
#define KSR_PROCESSSERIALFRAME_H

#include "KSR_telegram.h"

// Cuts the answer telegram for one request out of the bytes collected from
// the line.
class KSR_processSerialFrame {
public:
    // One accepted answer telegram, or an empty vector.
    KSR_Bytes processFrame(const KSR_Bytes& received, size_t count, const KSR_Bytes& request);

    static bool checkFrame(const KSR_Bytes& telegram);
    // 0 acceptable, 5 negative mark, 1 empty input, 2 too short
    static int checkForCorrectAnswer(const KSR_Bytes& request, const KSR_Bytes& answer);
    void frameIncompatible();

private:
    // Expected total length of the candidate as far as its header tells;
    // `final` is false while a later header byte may still change it.
    static size_t expectedLength(const KSR_Bytes& candidate, const KSR_Bytes& request, bool* final);

    KSR_Bytes m_accumulator;
};

#endif
