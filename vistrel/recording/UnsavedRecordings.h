// Recordings left in the folder of unsaved recordings by a viewer that ended
// without saving them (a signal, a crash, a power loss), and the offer to
// save or discard them at the next start. A stream file that a running
// viewer is still recording is marked in use and never offered.
#pragma once

#include "VideoRewrite.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QLockFile;

class UnsavedRecordings
{
public:
    // What a recording left behind holds.
    struct Left {
        QString streamFile;
        // Its video: the one it was closed with, else the one that grew last;
        // empty when it has none.
        QString video;
        // The video grew until the recording was cut off: it lacks its index.
        bool videoCut = false;
        // Further videos of it (a camera changed during the recording).
        QStringList otherVideos;
        int wholeFrames = 0;
        // The header and the whole frames; a cut frame after them is not kept.
        qint64 wholeBytes = 0;
        qint64 cutBytes = 0;
        uint32_t productCode = 0;
        qint64 firstTimeStamp = 0;
        qint64 lastTimeStamp = 0;
        // Why it cannot be played; empty when it can.
        QString problem;
        // Its recording ended before a frame was whole.
        bool holdsNothing = false;
    };

    // Marks streamFile as being recorded by this process for as long as the
    // result lives; null when it cannot be marked.
    static std::unique_ptr<QLockFile> markInUse(const QString& streamFile);

    // Offers every recording left behind, one after the other: "Save As...",
    // "Discard", or "Later", which keeps it for the next start. Recordings
    // that ended before their first frame was whole are removed without a
    // word. A video cut off with its recording is saved through `rewrite`.
    static void offer(const VideoRewrite& rewrite = VideoRewrite());

    static Left inspect(const QString& streamFile);
    // Moves its whole frames to target and its video beside it, a cut one
    // written again through `rewrite` where it is given. False when the
    // stream file could not be moved (`why` says why); it is then left as it
    // was.
    static bool save(const Left& left, const QString& target, QString* why,
                     const VideoRewrite& rewrite = VideoRewrite());
    static void discard(const Left& left);
    // The text of the offer.
    static QString description(const Left& left);
};
