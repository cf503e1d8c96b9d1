// Fuzz target of the frame processor: the first input byte picks the request
// that was sent, the second how the rest arrives in chunks, the rest is what
// came back on the line. Whatever is accepted must be a whole, valid telegram
// that really was in the input, the same one that a plain byte-by-byte
// re-scan finds (the reference below, kept deliberately naive), and the
// chunked scan must say "complete" exactly when the whole scan finds one, and
// hand over the same telegram.
#include "KSR_processSerialFrame.h"
#include "commandAuxiliaryKSR.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The receive rules spelled out the slow way: one accumulator, grown byte by
// byte, restarted one byte after its start whenever a candidate fails.
size_t referenceLength(const KSR_Bytes& c, const KSR_Bytes& request, bool* final)
{
    const bool rawLong = request.size() >= 9 && request[6] == 0xE0 && request[7] == 0x00 && request[8] == 0x02;
    const bool rawShort = request.size() >= 9 && request[6] == 0xE0 && request[7] == 0x00 && request[8] == 0x03;
    *final = true;
    if (c[0] == 0x10)
        return 6;
    if (c[0] == 0x68)
        return size_t(c[1]) + 6;
    if ((rawLong || rawShort) && c.size() >= 8)
        return rawLong ? 2064 : 20;
    if (rawLong || rawShort)
        *final = false;
    if (c.size() >= 6 && c[3] == 0xDA)
        return 334;
    if (c.size() < 6)
        *final = false;
    return 7;
}

KSR_Bytes referenceScan(const KSR_Bytes& received, const KSR_Bytes& request)
{
    auto isStart = [](uint8_t b) { return b == 0x10 || b == 0x68 || b == 0xA2; };
    KSR_Bytes acc;
    size_t start = 0;
    for (size_t i = 0;;) {
        if (i >= received.size()) {
            if (acc.empty())
                return {};
            acc.clear();
            i = start + 1;
            continue;
        }
        const uint8_t b = received[i];
        if (acc.empty()) {
            if (isStart(b)) {
                acc.push_back(b);
                start = i;
            }
            ++i;
            continue;
        }
        acc.push_back(b);
        if (acc[0] == 0x68 && ((acc.size() == 3 && acc[1] != acc[2]) || (acc.size() == 4 && acc[3] != 0x68))) {
            acc.clear();
            i = start + 1;
            continue;
        }
        if (acc[0] == 0x68 && acc.size() < 3) {
            ++i;
            continue;
        }
        bool final = true;
        const size_t expected = referenceLength(acc, request, &final);
        if (b == 0x16 && acc.size() == expected) {
            const int verdict = KSR_processSerialFrame::checkForCorrectAnswer(request, acc);
            if (KSR_processSerialFrame::checkFrame(acc) && (verdict == 0 || verdict == 5))
                return acc;
            acc.clear();
            i = start + 1;
            continue;
        }
        if (final && acc.size() >= expected) {
            acc.clear();
            i = start + 1;
            continue;
        }
        ++i;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const KSR_Bytes requests[] = {
        commandAuxiliaryKSR::buildRequest({0xD6, 0x01, 0x04}, 100, 1),  // a getter
        commandAuxiliaryKSR::buildRequest({0xDA}, 100, 1),              // target list
        commandAuxiliaryKSR::buildRequest({0xE0, 0x00, 0x02}, 100, 1),  // raw data
        commandAuxiliaryKSR::buildRequest({0xE0, 0x00, 0x03}, 100, 1),  // short raw data
    };
    const KSR_Bytes& request = requests[data[0] % 4];
    const size_t chunk = 1 + data[1] % 64;
    const KSR_Bytes received(data + 2, data + size);
    KSR_processSerialFrame processor;
    const KSR_Bytes answer = processor.processFrame(received, received.size(), request);
    // the naive scan is quadratic on long junk: compare with it on inputs of a sane size
    if (received.size() <= 1024 && answer != referenceScan(received, request))
        std::abort();
    if (!answer.empty()) {
        const bool inInput =
            std::search(received.begin(), received.end(), answer.begin(), answer.end()) != received.end();
        const int verdict = KSR_processSerialFrame::checkForCorrectAnswer(request, answer);
        if (!inInput || answer.back() != 0x16 || !KSR_processSerialFrame::checkFrame(answer)
            || (verdict != 0 && verdict != 5))
            std::abort();
    }
    // the same bytes in chunks: complete exactly when the prefix holds an answer
    KSR_processSerialFrame incremental;
    incremental.begin(request);
    KSR_Bytes prefix;
    bool found = false;
    for (size_t at = 0; at < received.size() && !found; at += chunk) {
        prefix.insert(prefix.end(), received.begin() + std::ptrdiff_t(at),
                      received.begin() + std::ptrdiff_t(std::min(received.size(), at + chunk)));
        found = incremental.feed(prefix);
        if (prefix.size() <= 600 && found == processor.processFrame(prefix, prefix.size(), request).empty())
            std::abort();
    }
    if (found != !answer.empty())
        std::abort();
    // and what it hands over is what the whole scan finds in those bytes
    if (incremental.takeAnswer() != processor.processFrame(prefix, prefix.size(), request))
        std::abort();
    return 0;
}
