// Checks a stream file and hands out its frames by number. Nothing in the
// header is trusted: every size is checked against the file before anything
// is allocated, and every read goes to the frame's absolute offset. A file
// whose last frame was cut off (a crash while recording) keeps its whole
// frames. No Qt meta-objects here, so the checks run on any QIODevice.
#pragma once

#include "StreamFileHeader.h"

#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

class StreamFileReader
{
public:
    // The largest payload a frame may have (a raw-data record is 2056 bytes).
    static constexpr uint32_t maxFrameSize = 1u << 20;

    enum class Status {
        Closed,   // nothing opened, or the last open was refused
        Complete, // exactly a header and whole frames
        Cut,      // whole frames, then the start of one more
    };

    // Checks the stream file on `device` (open for reading, random access;
    // owned by the caller, who keeps it open while frames are read). False
    // when the file is refused; problem() then says why.
    bool open(QIODevice* device);
    void close();

    Status status() const { return m_status; }
    bool isOpen() const { return m_status != Status::Closed; }
    QString problem() const { return m_problem; }

    const StreamFileHeader& header() const { return m_header; }
    uint32_t frameSize() const { return m_header.info.frameSize; }
    // Bytes from the start of one frame to the next: time stamp and payload.
    int stride() const { return m_stride; }
    int frameCount() const { return m_frameCount; }
    // Bytes of the cut frame at the end; 0 for a complete file.
    qint64 cutBytes() const { return m_cutBytes; }

    // Mean, smallest and largest interval between consecutive time stamps.
    // With one frame: 0, and the two bounds keep their start values.
    float cycleTimeMs() const { return m_cycleTimeMs; }
    // The median interval: the recording's pace, which a pause (a module
    // reconnected) or a clock that was set does not change. 0 with one frame.
    float medianIntervalMs() const { return m_medianIntervalMs; }
    qint64 minIntervalMs() const { return m_minIntervalMs; }
    qint64 maxIntervalMs() const { return m_maxIntervalMs; }

    // Reads frame n (from 1), time stamp and payload, stride() bytes into
    // `frame`. False for a number outside the file or a short read.
    bool readFrame(int n, char* frame);

    static qint64 frameOffset(int n, int stride);

private:
    bool refuse(const QString& why);
    bool scanTimeStamps();
    // Whether a body shorter than one frame is the start of a first frame.
    bool firstFrameCut(quint64 body);

    QIODevice* m_device = nullptr;
    Status m_status = Status::Closed;
    QString m_problem;
    StreamFileHeader m_header;
    int m_stride = 0;
    int m_frameCount = 0;
    qint64 m_cutBytes = 0;
    float m_cycleTimeMs = 0.0f;
    float m_medianIntervalMs = 0.0f;
    qint64 m_minIntervalMs = 0;
    qint64 m_maxIntervalMs = 0;
};
