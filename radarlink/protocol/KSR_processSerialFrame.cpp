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

constexpr size_t SD2_HEADER = 4;  // 68 LE LE 68
constexpr size_t SD3_CODE_KNOWN = SD3_FUNCTION_CODE + 1;
constexpr size_t SD3_SHORT_END_KNOWN = SD3_SHORT_LENGTH;
constexpr size_t SD2_LONGEST = 255 + SD2_OVERHEAD;

}  // namespace

KSR_processSerialFrame::RequestKind KSR_processSerialFrame::kindOf(const KSR_Bytes& request)
{
    RequestKind kind;
    kind.rawLong = requestAnnounces(request, RAW_REQUEST);
    kind.rawShort = requestAnnounces(request, RAW_SHORT_REQUEST);
    return kind;
}

size_t KSR_processSerialFrame::longestAnswer(const KSR_Bytes& request)
{
    const RequestKind kind = kindOf(request);
    if (kind.rawLong)
        return RAW_LENGTH;
    // a target list may come as the long SD3 answer, anything as an SD2 one
    return std::max(SD2_LONGEST, kind.rawShort ? RAW_SHORT_LENGTH : TARGET_LIST_LENGTH);
}

size_t KSR_processSerialFrame::candidateLength(const uint8_t* c, size_t size, size_t start, RequestKind kind)
{
    const size_t have = size - start;
    const uint8_t* h = c + start;
    switch (h[0]) {
    case SD1:
        return SD1_LENGTH;
    case SD2:
        if (have < SD2_HEADER)
            return have >= 3 && h[SD2_LE] != h[SD2_LE_REPEAT] ? BROKEN : NEED_MORE;
        if (h[SD2_LE] != h[SD2_LE_REPEAT] || h[SD2_START_REPEAT] != SD2)
            return BROKEN;
        return size_t(h[SD2_LE]) + SD2_OVERHEAD;
    case SD3: {
        if (have < SD3_CODE_KNOWN)
            return NEED_MORE;
        const bool targetList = h[SD3_FUNCTION_CODE] == TARGET_LIST_CODE;
        if (!kind.rawLong && !kind.rawShort)
            return targetList ? TARGET_LIST_LENGTH : SD3_SHORT_LENGTH;
        // A short answer to a raw-data request ends at its seventh byte, before
        // the receiver learns the long length from the request.
        if (targetList)
            return kind.rawLong ? RAW_LENGTH : RAW_SHORT_LENGTH;
        if (have < SD3_SHORT_END_KNOWN)
            return NEED_MORE;
        if (h[SD3_SHORT_LENGTH - 1] == ED)
            return SD3_SHORT_LENGTH;
        return kind.rawLong ? RAW_LENGTH : RAW_SHORT_LENGTH;
    }
    default:
        return BROKEN;
    }
}

void KSR_processSerialFrame::extendSums(const KSR_Bytes& received, size_t count, KSR_Bytes* sums)
{
    if (sums->empty())
        sums->push_back(0);
    for (size_t i = sums->size() - 1; i < count; ++i)
        sums->push_back(uint8_t(sums->back() + received[i]));
}

bool KSR_processSerialFrame::accepted(const KSR_Bytes& r, const KSR_Bytes& sums, size_t start, size_t length,
                                      const KSR_Bytes& request)
{
    const size_t end = start + length;
    if (r[end - 1] != ED)
        return false;
    // the checksum covers DA to the byte before it (SD2), or byte 1 onwards (SD1, SD3)
    const size_t firstSummed = start + (r[start] == SD2 ? SD2_DA : SD3_FIRST_SUMMED);
    if (uint8_t(sums[end - 2] - sums[firstSummed]) != r[end - 2])
        return false;
    // the full checks, on the rare candidate that got this far
    const KSR_Bytes candidate(r.begin() + std::ptrdiff_t(start), r.begin() + std::ptrdiff_t(end));
    const int verdict = checkForCorrectAnswer(request, candidate);
    return checkFrame(candidate) && (verdict == 0 || verdict == 5);
}

KSR_Bytes KSR_processSerialFrame::processFrame(const KSR_Bytes& received, size_t count, const KSR_Bytes& request)
{
    count = std::min(count, received.size());
    m_accumulator.clear();
    const RequestKind kind = kindOf(request);
    KSR_Bytes sums;
    sums.reserve(count + 1);
    extendSums(received, count, &sums);
    for (size_t start = 0; start < count; ++start) {
        if (!isStartDelimiter(received[start]))
            continue;
        const size_t length = candidateLength(received.data(), count, start, kind);
        if (length == NEED_MORE)
            break;  // no later candidate can be complete either: each is at least this long
        if (length == BROKEN || start + length > count)
            continue;
        if (accepted(received, sums, start, length, request))
            return KSR_Bytes(received.begin() + std::ptrdiff_t(start),
                             received.begin() + std::ptrdiff_t(start + length));
    }
    return {};
}

void KSR_processSerialFrame::begin(const KSR_Bytes& request)
{
    m_request = request;
    m_kind = kindOf(request);
    m_sums.clear();
    m_next = 0;
    m_seen = 0;
    m_waitingByEnd.clear();
    m_waitingStarts.clear();
    m_found = false;
    m_answer.clear();
}

bool KSR_processSerialFrame::feed(const KSR_Bytes& received)
{
    const size_t size = received.size();
    if (m_found || size <= m_seen)
        return m_found;
    m_seen = size;
    extendSums(received, size, &m_sums);
    // Candidates whose last byte has come. They come by their end, but as in
    // a whole scan the one that starts first wins: a short telegram inside a
    // longer one that completes in the same chunk is not the answer.
    size_t answerStart = 0;
    size_t answerEnd = 0;
    while (!m_waitingByEnd.empty() && m_waitingByEnd.begin()->first <= size) {
        const auto [end, start] = *m_waitingByEnd.begin();
        if ((!m_found || start < answerStart) && accepted(received, m_sums, start, end - start, m_request)) {
            m_found = true;
            answerStart = start;
            answerEnd = end;
        }
        m_waitingStarts.erase(start);
        m_waitingByEnd.erase(m_waitingByEnd.begin());
    }
    // new candidates, all of which start after the waiting ones
    for (; m_next < size && !m_found; ++m_next) {
        if (!isStartDelimiter(received[m_next]))
            continue;
        const size_t length = candidateLength(received.data(), size, m_next, m_kind);
        if (length == NEED_MORE)
            break;  // its header is not in yet
        if (length == BROKEN)
            continue;
        if (m_next + length <= size) {
            if (accepted(received, m_sums, m_next, length, m_request)) {
                m_found = true;
                answerStart = m_next;
                answerEnd = m_next + length;
            }
        } else {
            m_waitingByEnd.emplace(m_next + length, m_next);
            m_waitingStarts.emplace(m_next, m_next + length);
        }
    }
    if (m_found)
        m_answer.assign(received.begin() + std::ptrdiff_t(answerStart), received.begin() + std::ptrdiff_t(answerEnd));
    return m_found;
}

KSR_Bytes KSR_processSerialFrame::takeAnswer()
{
    KSR_Bytes answer;
    answer.swap(m_answer);
    return answer;
}

size_t KSR_processSerialFrame::missingBytes() const
{
    return m_waitingStarts.empty() ? 0 : m_waitingStarts.begin()->second - m_seen;
}

void KSR_processSerialFrame::frameIncompatible()
{
    if (!m_accumulator.empty() && isStartDelimiter(m_accumulator.back()))
        m_accumulator.assign(1, m_accumulator.back());
    else
        m_accumulator.clear();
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
