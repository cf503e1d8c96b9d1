#include "StreamFileReader.h"

#include "CountedText.h"
#include "VRD5300.h"

#include <QIODevice>
#include <QtEndian>

#include <climits>

namespace {

// Start values of the interval bounds, kept by a file of one frame.
constexpr qint64 noMinInterval = 100000000;
constexpr qint64 noMaxInterval = -100000000;

// A recording's clock reads between these (2000-01-01 and 2200-01-01 UTC);
// a cut file whose time stamps leave them is not a cut recording but frames
// of another size than its header says.
constexpr qint64 earliestTimeStamp = 946684800000LL;
constexpr qint64 latestTimeStamp = 7258118400000LL;

// The strides of the records this viewer writes: a target list and raw data.
constexpr quint64 otherStrides[] = {sizeof(VRD5300_TargetList_t) + StreamFileHeader::timeStampSize,
                                    sizeof(VRD5300_RawData_t) + StreamFileHeader::timeStampSize};

// Enough frames per read for a few megabytes, and at least one.
constexpr qint64 scanChunkBytes = 4 << 20;

// Counts the intervals of a recording for their median in memory of its
// own, whatever the file holds: intervals of 0 to 65535 ms one by one, the
// others only as below or above.
class IntervalCounts
{
public:
    void add(qint64 ms)
    {
        ++m_total;
        if (ms < 0)
            ++m_below;
        else if (ms < qint64(m_counts.size()))
            ++m_counts[size_t(ms)];
    }
    // The median, or `otherwise` when it lies outside the counted range.
    float median(float otherwise) const
    {
        if (m_total == 0)
            return 0.0f;
        const qint64 lower = nth((m_total - 1) / 2);
        const qint64 upper = nth(m_total / 2);
        if (lower < 0 || upper < 0)
            return otherwise;
        return float(lower + upper) / 2.0f;
    }

private:
    // The interval at rank k (from 0), or -1 outside the counted range.
    qint64 nth(quint64 k) const
    {
        if (k < m_below)
            return -1;
        quint64 seen = m_below;
        for (size_t ms = 0; ms < m_counts.size(); ++ms) {
            seen += m_counts[ms];
            if (k < seen)
                return qint64(ms);
        }
        return -1;
    }

    std::vector<quint32> m_counts = std::vector<quint32>(65536, 0);
    quint64 m_below = 0;
    quint64 m_total = 0;
};

// to - from, saturated instead of overflowing for time stamps far apart.
qint64 interval(qint64 from, qint64 to)
{
    if (to >= from) {
        const quint64 d = quint64(to) - quint64(from);
        return d > quint64(LLONG_MAX) ? LLONG_MAX : qint64(d);
    }
    const quint64 d = quint64(from) - quint64(to);
    return d > quint64(LLONG_MAX) ? LLONG_MIN : -qint64(d);
}

} // namespace

qint64 StreamFileReader::frameOffset(int n, int stride)
{
    return StreamFileHeader::size + qint64(n - 1) * stride;
}

bool StreamFileReader::refuse(const QString& why)
{
    close();
    m_problem = why;
    return false;
}

void StreamFileReader::close()
{
    m_device = nullptr;
    m_status = Status::Closed;
    m_problem.clear();
    m_header = StreamFileHeader();
    m_stride = 0;
    m_frameCount = 0;
    m_cutBytes = 0;
    m_cycleTimeMs = 0.0f;
    m_medianIntervalMs = 0.0f;
    m_minIntervalMs = noMinInterval;
    m_maxIntervalMs = noMaxInterval;
}

bool StreamFileReader::open(QIODevice* device)
{
    close();
    if (!device || !device->isOpen())
        return refuse(QStringLiteral("It cannot be opened."));
    m_device = device;

    const qint64 size = device->size();
    if (size < StreamFileHeader::size)
        return refuse(QStringLiteral("It is shorter than a stream-file header (%1 of %2 bytes).")
                          .arg(size)
                          .arg(StreamFileHeader::size));
    char bytes[StreamFileHeader::size];
    if (!device->seek(0) || device->read(bytes, sizeof bytes) != qint64(sizeof bytes))
        return refuse(QStringLiteral("Its header cannot be read: %1").arg(device->errorString()));
    m_header = StreamFileHeader::fromBytes(bytes);
    if (!m_header.magicValid())
        return refuse(QStringLiteral("Its header is damaged: a magic word is wrong."));

    // 64-bit unsigned from here on: nothing the header says can overflow.
    const quint64 frameSize = m_header.info.frameSize;
    const quint64 body = quint64(size) - StreamFileHeader::size;
    if (frameSize == 0)
        return refuse(QStringLiteral("Its header gives a frame size of 0 bytes."));
    if (frameSize > maxFrameSize)
        return refuse(QStringLiteral("Its header gives a frame size of %1 bytes, more than the %2 bytes a frame may hold.")
                          .arg(frameSize)
                          .arg(maxFrameSize));
    const quint64 stride = frameSize + StreamFileHeader::timeStampSize;
    if (body == 0)
        return refuse(QStringLiteral("It holds a header but no frame."));
    if (body < stride) {
        if (firstFrameCut(body))
            return refuse(QStringLiteral("Its first frame was cut off after %1 of its %2: it holds no whole frame.")
                              .arg(counted(qint64(body), "byte", "bytes"), counted(qint64(stride), "byte", "bytes")));
        return refuse(QStringLiteral("Its header gives a frame size of %1, more than the %2 behind the header.")
                          .arg(counted(qint64(frameSize), "byte", "bytes"), counted(qint64(body), "byte", "bytes")));
    }
    const quint64 frames = body / stride;
    if (frames > quint64(INT_MAX))
        return refuse(QStringLiteral("It holds more than %1 frames.").arg(INT_MAX));

    m_stride = int(stride);
    m_frameCount = int(frames);
    m_cutBytes = qint64(body % stride);
    if (!scanTimeStamps())
        return false;
    m_status = m_cutBytes ? Status::Cut : Status::Complete;
    return true;
}

bool StreamFileReader::firstFrameCut(quint64 body)
{
    // Too short even for a time stamp: nothing but the start of a frame.
    if (body < quint64(StreamFileHeader::timeStampSize))
        return true;
    // A recording cut off within its first frame begins with a time stamp of
    // a recording's clock, and holds no second one where frames of this
    // viewer's records would place it (which says the header is wrong).
    std::vector<char> bytes(size_t(qMin<quint64>(body, otherStrides[1] + StreamFileHeader::timeStampSize)));
    if (m_device->read(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        return false;
    const qint64 first = qFromLittleEndian<qint64>(bytes.data());
    if (first < earliestTimeStamp || first >= latestTimeStamp)
        return false;
    for (const quint64 other : otherStrides) {
        if (other + StreamFileHeader::timeStampSize > bytes.size())
            continue;
        const qint64 next = qFromLittleEndian<qint64>(bytes.data() + other);
        if (next >= first && next - first < 86400000)
            return false;
    }
    return true;
}

bool StreamFileReader::scanTimeStamps()
{
    const int perChunk = int(qBound<qint64>(1, scanChunkBytes / m_stride, m_frameCount));
    std::vector<char> chunk(size_t(perChunk) * size_t(m_stride));
    const bool cut = m_cutBytes != 0;
    IntervalCounts intervals;
    qint64 first = 0;
    qint64 previous = 0;
    for (int start = 1; start <= m_frameCount; start += perChunk) {
        const int count = qMin(perChunk, m_frameCount - start + 1);
        // The last frame's payload is not needed, only its time stamp.
        const qint64 want = qint64(count - 1) * m_stride + StreamFileHeader::timeStampSize;
        if (!m_device->seek(frameOffset(start, m_stride)) || m_device->read(chunk.data(), want) != want)
            return refuse(QStringLiteral("It cannot be read: %1").arg(m_device->errorString()));
        for (int k = 0; k < count; ++k) {
            const qint64 t = qFromLittleEndian<qint64>(chunk.data() + size_t(k) * size_t(m_stride));
            if (cut && (t < earliestTimeStamp || t >= latestTimeStamp))
                return refuse(QStringLiteral("Its size does not fit its frame size of %1 (%2 left over), and its "
                                             "time stamps do not look like a recording that was cut off.")
                                  .arg(counted(frameSize(), "byte", "bytes"), counted(m_cutBytes, "byte", "bytes")));
            if (start + k == 1) {
                first = t;
            } else {
                const qint64 d = interval(previous, t);
                m_minIntervalMs = qMin(m_minIntervalMs, d);
                m_maxIntervalMs = qMax(m_maxIntervalMs, d);
                intervals.add(d);
            }
            previous = t;
        }
    }
    // The intervals add up to the span from the first to the last stamp.
    if (m_frameCount > 1)
        m_cycleTimeMs = float((static_cast<long double>(previous) - static_cast<long double>(first)) / (m_frameCount - 1));
    // Beyond a minute between most frames the mean is as good a pace.
    m_medianIntervalMs = intervals.median(m_cycleTimeMs);
    return true;
}

bool StreamFileReader::readFrame(int n, char* frame)
{
    if (!isOpen() || n < 1 || n > m_frameCount)
        return false;
    return m_device->seek(frameOffset(n, m_stride)) && m_device->read(frame, m_stride) == m_stride;
}
