// What the recorder asks of the camera side: one picture for every frame it
// has stored, and the end of the video when the recording ends. The camera
// panel implements it; the recorder is complete and tested without it.
#pragma once

#include <QString>

class CameraSink
{
public:
    virtual ~CameraSink() = default;

    // A recording begins: its video is to grow beside its stream file,
    // under growingVideoTemplate(streamFile), where a reboot keeps it too.
    // Called in the GUI thread before the first picture is asked for.
    virtual void slotStartVideo(QString streamFile) = 0;

    // One picture for the frame just stored. Called in the acquisition
    // thread, after the recorder has released its own lock.
    virtual void slotEncode() = 0;

    // Finishes the video under fileName; an empty name discards it. Called in
    // the GUI thread. Returns the path of a video that could not be given
    // that name and was kept where it is, so that the user can be told;
    // empty when the video is where it was asked to be, or was discarded.
    virtual QString slotStopEncoder(QString fileName) = 0;

    // Why the video that slotStopEncoder has just finished may be short or
    // damaged (a full disk, a failed write); empty when it was written whole.
    virtual QString videoProblem() const { return QString(); }
};
