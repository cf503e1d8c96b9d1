// The two frame decoders; their callers guarantee the answer's length.
#include "VRD5300.h"
#include "KSR_telegram.h"
#include "commandAuxiliaryKSR.h"

using namespace KSR_telegram;
using Pack = commandAuxiliaryKSR;

extern "C" VRD5300_API_LINUX VRD5300_Result_t VRD5300_decodeTargetFrame(const uint8_t* answer, VRD5300_TargetList_t* list)
{
    if (!answer || !list)
        return VRD5300_ERR_INVALID_ARGUMENT;
    // The start byte is checked before any field is read, because the offsets below do not apply
    // to a frame that begins with SD2.
    if (answer[0] == SD2)
        return VRD5300_ERR_WRONG_FRAME_TYPE;
    const uint16_t count = Pack::be16(answer + TARGET_COUNT);
    // Checked before the list is touched: a count of 21 is refused and leaves the list as it was,
    // and the loop below stays inside targets.
    if (count > VRD5300_MAX_TARGETS)
        return VRD5300_ERR_NEGATIVE_ANSWER;
    list->nrOfTargets = count;
    list->headerWord1 = Pack::be16(answer + TARGET_STATUS1);
    list->blockageFlag = Pack::be16(answer + TARGET_STATUS2);
    list->headerWord3 = Pack::be16(answer + TARGET_STATUS3);
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* slot = answer + TARGET_SLOTS + TARGET_SLOT_SIZE * i;
        VRD5300_Target_t& target = list->targets[i];
        target.range = Pack::beFloat(slot);
        target.velocity = Pack::beFloat(slot + 4);
        target.signal = Pack::beFloat(slot + 8);
        target.timeOfArrival = Pack::beFloat(slot + 12);
    }
    return VRD5300_OK;
}

extern "C" VRD5300_API_LINUX VRD5300_Result_t VRD5300_decodeRawFrame(const uint8_t* answer, VRD5300_RawData_t* data)
{
    if (!answer || !data)
        return VRD5300_ERR_INVALID_ARGUMENT;
    const uint16_t n = Pack::be16(answer + RAW_COUNT);
    const uint16_t headerWord = Pack::be16(answer + RAW_HEADER_WORD);
    // A count of 256 still fits the arrays, 257 does not.
    if (n > VRD5300_MAX_RAW_SAMPLES || headerWord > RAW_MAX_HEADER_WORD)
        return VRD5300_ERR_RAW_DATA_FORMAT;
    data->headerWord = headerWord;
    data->reserved1 = 0;
    data->nrOfSamples = n;
    data->reserved2 = 0;
    const uint8_t* fa = answer + RAW_SAMPLES;
    // The blocks are not interleaved: n Fa pairs come first, then n Fb pairs, so the start of Fb
    // moves with n. With n = 100 it lies 100 pairs after Fa.
    const uint8_t* fb = fa + RAW_PAIR_SIZE * n;
    for (uint16_t i = 0; i < n; ++i) {
        // The cast restores the sign: 0xFFFB becomes -5.
        data->fa[i].real = int16_t(Pack::be16(fa + RAW_PAIR_SIZE * i));
        data->fa[i].imag = int16_t(Pack::be16(fa + RAW_PAIR_SIZE * i + 2));
        data->fb[i].real = int16_t(Pack::be16(fb + RAW_PAIR_SIZE * i));
        data->fb[i].imag = int16_t(Pack::be16(fb + RAW_PAIR_SIZE * i + 2));
    }
    return VRD5300_OK;
}
