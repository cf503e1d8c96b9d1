// In-process stand-in of the library's exchange for the algorithm tests: it
// defines the raw-data and parameter entry points the algorithms call, hands
// out queued records, keeps a parameter store and logs every call.
#ifndef TESTS_RADARLINK_FAKEEXCHANGE_H
#define TESTS_RADARLINK_FAKEEXCHANGE_H

#include "VRD5300.h"

#include <QStringList>

#include <deque>
#include <map>

struct FakeExchange {
    static FakeExchange& instance();
    void reset();

    // Records handed out one per raw-data read; the last one repeats.
    std::deque<VRD5300_RawData_t> records;
    // The next this many raw-data reads fail with rawFailure.
    int failingRawReads = 0;
    VRD5300_Result_t rawFailure = VRD5300_ERR_NO_VALID_ANSWER;

    // Parameter store: F32 as their bit pattern, UI16 as the value.
    std::map<uint32_t, uint32_t> store;
    // The module keeps a written F32 value changed by this much.
    std::map<uint32_t, float> alterF32;
    // The module keeps this UI16 value instead of a written one.
    std::map<uint32_t, uint16_t> alterUI16;
    // Writing this parameter is answered with the given code.
    std::map<uint32_t, VRD5300_Result_t> failingWrites;

    int rawReads = 0;
    // "raw <address> <timeout>", "setF32 <id> <value> <address> <timeout>",
    // "getF32 <id> <address> <timeout>", "setUI16 ...", "getUI16 ..."; raw reads are not listed.
    QStringList parameterCalls;
    QStringList rawCalls;
};

#endif
