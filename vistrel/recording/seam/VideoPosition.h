// What the stream-file reader asks of the video played beside a recording:
// the recording's pace and length, which video to open or close, and which
// picture belongs to the frame about to be read. The video decoder
// implements it; the reader is complete and tested without it.
#pragma once

#include <QString>

class VideoPosition
{
public:
    virtual ~VideoPosition() = default;

    // Mean interval between the stream file's frames, in ms.
    virtual void slotSetCycleTimeMs(int videoCycleTime) = 0;
    // Number of frames in the stream file.
    virtual void slotSetNumberOfSensorFrames(int frames) = 0;
    // Opens the video that belongs to the stream file fileName (companionFile).
    virtual void slotOpenFile(QString fileName) = 0;
    // No video from now on: a stream file without one, or playback ended.
    virtual void slotCloseFile() = 0;
    // Moves the video to the picture recorded with frame (from 1); false
    // when no video is open.
    virtual bool setPositionForFrame(int frame) = 0;
    // Shifts every later position by a number of stream-file frames.
    virtual void slotSetVideoDelayInFrames(int frames) = 0;
};
