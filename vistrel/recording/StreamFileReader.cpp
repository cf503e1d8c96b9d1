#include "StreamFileReader.h"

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

// Enough frames per read for a few megabytes, and at least one.
constexpr qint64 scanChunkBytes = 4 << 20;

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
    if (body < stride)
        return refuse(QStringLiteral("Its header gives a frame size of %1 bytes, more than the %2 bytes behind the header.")
                          .arg(frameSize)
                          .arg(body));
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

bool StreamFileReader::scanTimeStamps()
{
    const int perChunk = int(qBound<qint64>(1, scanChunkBytes / m_stride, m_frameCount));
    std::vector<char> chunk(size_t(perChunk) * size_t(m_stride));
    const bool cut = m_cutBytes != 0;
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
                return refuse(QStringLiteral("Its size does not fit its frame size of %1 bytes (%2 bytes are left "
                                             "over), and its time stamps do not look like a recording that was cut off.")
                                  .arg(frameSize())
                                  .arg(m_cutBytes));
            if (start + k == 1) {
                first = t;
            } else {
                const qint64 d = interval(previous, t);
                m_minIntervalMs = qMin(m_minIntervalMs, d);
                m_maxIntervalMs = qMax(m_maxIntervalMs, d);
            }
            previous = t;
        }
    }
    // The intervals add up to the span from the first to the last stamp.
    if (m_frameCount > 1)
        m_cycleTimeMs = float((static_cast<long double>(previous) - static_cast<long double>(first)) / (m_frameCount - 1));
    return true;
}

bool StreamFileReader::readFrame(int n, char* frame)
{
    if (!isOpen() || n < 1 || n > m_frameCount)
        return false;
    return m_device->seek(frameOffset(n, m_stride)) && m_device->read(frame, m_stride) == m_stride;
}
