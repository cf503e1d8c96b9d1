// Where the acquisition worker hands every record it has read while a
// recording runs. The worker knows nothing of files: the recorder implements
// this, and the worker's tests attach a fake.
#pragma once

#include <QString>

class FrameRecorder
{
public:
    virtual ~FrameRecorder() = default;

    // Stores one record of nrOfBytes bytes; false when it was not stored.
    // Called in the acquisition thread, inside the worker's cycle lock; the
    // bytes are copied before the call returns.
    virtual bool saveFrame(const char* pStartData, uint nrOfBytes) = 0;

    // Why the last frame was not stored, for the status bar (the system's
    // reason for a failed write); empty when there is nothing to say.
    virtual QString failureText() const { return QString(); }
};
