// Fuzz target of the stream-file reader: any bytes as a stream file. What
// it accepts must be whole frames behind a valid header that fit the file
// exactly (with at most one cut frame after them), every frame it hands out
// must be the bytes at its place, and nothing it reads may go beyond them.
#include "PlaybackFrame.h"
#include "StreamFileReader.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    QByteArray file = QByteArray::fromRawData(bytes, int(size));
    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);

    // The header reads back as it was, but for the two unused gaps.
    if (size >= size_t(StreamFileHeader::size)) {
        QByteArray again = StreamFileHeader::fromBytes(bytes).toBytes();
        QByteArray original(bytes, StreamFileHeader::size);
        for (int gap : {60, 164})
            std::memset(original.data() + gap, 0, 4);
        if (again != original)
            std::abort();
    }

    StreamFileReader reader;
    if (!reader.open(&device)) {
        if (reader.problem().isEmpty() || reader.isOpen() || reader.frameCount() != 0)
            std::abort();
        return 0;
    }
    const qint64 stride = reader.stride();
    const qint64 whole = StreamFileHeader::size + qint64(reader.frameCount()) * stride;
    if (reader.frameCount() < 1 || reader.frameSize() == 0 || reader.frameSize() > StreamFileReader::maxFrameSize
        || stride != qint64(reader.frameSize()) + StreamFileHeader::timeStampSize || reader.cutBytes() < 0
        || reader.cutBytes() >= stride || whole + reader.cutBytes() != qint64(size)
        || (reader.cutBytes() == 0) != (reader.status() == StreamFileReader::Status::Complete))
        std::abort();

    std::vector<char> frame(static_cast<size_t>(stride));
    const int n = reader.frameCount();
    for (int k : {1, n, (n + 1) / 2, n - 1}) {
        if (k < 1)
            continue;
        if (!reader.readFrame(k, frame.data())
            || std::memcmp(frame.data(), bytes + StreamFileReader::frameOffset(k, int(stride)), frame.size()) != 0)
            std::abort();
        VRD5300_TargetList_t list;
        if (targetListFromPayload(frame.data() + StreamFileHeader::timeStampSize, reader.frameSize(), &list)
            && list.nrOfTargets > VRD5300_MAX_TARGETS)
            std::abort();
    }
    if (reader.readFrame(0, frame.data()) || reader.readFrame(n + 1, frame.data()))
        std::abort();
    if (reader.frameCount() > 1 && reader.minIntervalMs() > reader.maxIntervalMs())
        std::abort();
    return 0;
}
