// Fuzz target of the frame processor: the first input byte picks the request
// that was sent, the rest is what came back on the line. Whatever is accepted
// must be a whole, valid telegram that really was in the input.
#include "KSR_processSerialFrame.h"
#include "commandAuxiliaryKSR.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const KSR_Bytes requests[] = {
        commandAuxiliaryKSR::buildRequest({0xD6, 0x01, 0x04}, 100, 1),  // a getter
        commandAuxiliaryKSR::buildRequest({0xDA}, 100, 1),              // target list
        commandAuxiliaryKSR::buildRequest({0xE0, 0x00, 0x02}, 100, 1),  // raw data
        commandAuxiliaryKSR::buildRequest({0xE0, 0x00, 0x03}, 100, 1),  // short raw data
    };
    const KSR_Bytes& request = requests[data[0] % 4];
    const KSR_Bytes received(data + 1, data + size);
    KSR_processSerialFrame processor;
    const KSR_Bytes answer = processor.processFrame(received, received.size(), request);
    if (answer.empty())
        return 0;
    const bool inInput = std::search(received.begin(), received.end(), answer.begin(), answer.end()) != received.end();
    const int verdict = KSR_processSerialFrame::checkForCorrectAnswer(request, answer);
    if (!inInput || answer.back() != 0x16 || !KSR_processSerialFrame::checkFrame(answer) || (verdict != 0 && verdict != 5))
        std::abort();
    return 0;
}
