#include "KSR_processSerialFrame.h"

#include "commandAuxiliaryKSR.h"

#include <algorithm>
#include <cstring>

using namespace KSR_telegram;

namespace {

bool requestAnnounces(const KSR_Bytes& request, const uint8_t (&codes)[3])
{
    return request.size() >= SD2_PAYLOAD + 3 && std::memcmp(&request[SD2_PAYLOAD], codes, 3) == 0;
}

}  // namespace

KSR_processSerialFrame::RequestKind KSR_processSerialFrame::kindOf(const KSR_Bytes& request)
{
    RequestKind kind;
    kind.rawLong = requestAnnounces(request, RAW_REQUEST);
    kind.rawShort = requestAnnounces(request, RAW_SHORT_REQUEST);
    return kind;
}

size_t KSR_processSerialFrame::expectedLength(const uint8_t* c, size_t size, RequestKind kind, bool* final)
{
    *final = true;
    switch (c[0]) {
    case SD1:
        return SD1_LENGTH;
    case SD2:
        return size_t(c[SD2_LE]) + SD2_OVERHEAD;
    default: {  // SD3: the length follows from the request and the function code
        const bool rawRequest = kind.rawLong || kind.rawShort;
        if (rawRequest && size < RAW_HEADER_AT)
            *final = false;
        else if (rawRequest)
            return kind.rawLong ? RAW_LENGTH : RAW_SHORT_LENGTH;
        if (size >= TARGET_HEADER_AT && c[SD3_FUNCTION_CODE] == TARGET_LIST_CODE)
            return TARGET_LIST_LENGTH;
        if (size < TARGET_HEADER_AT)
            *final = false;
        return SD3_SHORT_LENGTH;
    }
    }
}

void KSR_processSerialFrame::frameIncompatible()
{
    if (!m_accumulator.empty() && isStartDelimiter(m_accumulator.back()))
        m_accumulator.assign(1, m_accumulator.back());
    else
        m_accumulator.clear();
}

KSR_Bytes KSR_processSerialFrame::processFrame(const KSR_Bytes& received, size_t count, const KSR_Bytes& request)
{
    count = std::min(count, received.size());
    const RequestKind kind = kindOf(request);
    m_accumulator.clear();
    size_t candidateStart = 0;
    size_t i = 0;
    for (;;) {
        if (i >= count) {
            // A candidate that ran out of bytes may have started on a stray
            // delimiter in front of the real answer: look again after it.
            if (m_accumulator.empty())
                break;
            m_accumulator.clear();
            i = candidateStart + 1;
            continue;
        }
        const uint8_t b = received[i];
        if (m_accumulator.empty()) {
            if (isStartDelimiter(b)) {
                m_accumulator.push_back(b);
                candidateStart = i;
            }
            ++i;
            continue;
        }
        m_accumulator.push_back(b);
        const size_t size = m_accumulator.size();
        if (m_accumulator[0] == SD2) {
            const bool badLength = size == 3 && m_accumulator[SD2_LE] != m_accumulator[SD2_LE_REPEAT];
            const bool badStart = size == 4 && m_accumulator[SD2_START_REPEAT] != SD2;
            if (badLength || badStart) {
                // a broken header; a delimiter inside it may start the real answer
                m_accumulator.clear();
                i = candidateStart + 1;
                continue;
            }
            if (size < 3) {
                ++i;
                continue;
            }
        }
        bool final = true;
        const size_t expected = expectedLength(m_accumulator.data(), size, kind, &final);
        if (b == ED && size == expected) {
            KSR_Bytes candidate;
            candidate.swap(m_accumulator);
            if (checkFrame(candidate)) {
                const int verdict = checkForCorrectAnswer(request, candidate);
                if (verdict == 0 || verdict == 5)
                    return candidate;
            }
            // A stray delimiter in front of the answer can end on the answer's
            // own bytes: look again right after its start byte.
            i = candidateStart + 1;
            continue;
        }
        if (final && size >= expected) {
            // cannot complete any more: drop it and resume after its start byte
            m_accumulator.clear();
            i = candidateStart + 1;
            continue;
        }
        ++i;
    }
    m_accumulator.clear();
    return {};
}

size_t KSR_processSerialFrame::missingBytes(const KSR_Bytes& received, const KSR_Bytes& request)
{
    const auto start = std::find_if(received.begin(), received.end(), isStartDelimiter);
    const size_t have = size_t(received.end() - start);
    if (have < 3)
        return 0;
    bool final = true;
    const size_t expected = expectedLength(&*start, std::min<size_t>(have, RAW_HEADER_AT), kindOf(request), &final);
    return expected > have ? expected - have : 0;
}

bool KSR_processSerialFrame::checkFrame(const KSR_Bytes& t)
{
    if (t.size() < 2)
        return false;
    const uint8_t fcs = t[t.size() - 2];
    switch (t[0]) {
    case SD2:
        return t.size() >= 4 && t[SD2_START_REPEAT] == SD2 && t[SD2_LE] == t[SD2_LE_REPEAT]
            && t.size() == size_t(t[SD2_LE]) + SD2_OVERHEAD && fcs == commandAuxiliaryKSR::calcChecksum_SD2(t);
    case SD3:
        return fcs == commandAuxiliaryKSR::calcChecksum_SD3(t);
    case SD1:
        return fcs == commandAuxiliaryKSR::calcChecksum_SD1(t);
    default:
        return false;
    }
}

int KSR_processSerialFrame::checkForCorrectAnswer(const KSR_Bytes& request, const KSR_Bytes& answer)
{
    if (request.empty() || answer.empty())
        return 1;
    const size_t markAt = answer[0] == SD2 ? NEGATIVE_MARK_SD2 : NEGATIVE_MARK_SD13;
    if (answer.size() <= markAt)
        return 2;
    return answer[markAt] == NEGATIVE_MARK ? 5 : 0;
}
