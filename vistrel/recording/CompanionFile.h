// The one rule that names the files kept beside a stream file (its video,
// its parameter snapshot): the same path with the last suffix of the file
// name replaced, so trip.2024.bin goes with trip.2024.avi. Folder names are
// never touched, whatever dots they hold.
#pragma once

#include <QString>

inline QString companionFile(const QString& streamFile, const QString& suffix)
{
    const int slash = qMax(streamFile.lastIndexOf(QLatin1Char('/')), streamFile.lastIndexOf(QLatin1Char('\\')));
    const QString folder = streamFile.left(slash + 1);
    const QString name = streamFile.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && name.mid(dot + 1).compare(suffix, Qt::CaseInsensitive) == 0)
        return streamFile;
    const QString base = dot > 0 ? name.left(dot) : name;
    return folder + base + QLatin1Char('.') + suffix;
}

// A stream file named like a video (trip.avi) would have its own name as
// its video's, and the video written over it when the recording ends: such a
// name keeps what the user typed and gets ".bin" after it (trip.avi.bin,
// whose video is trip.avi.avi).
inline QString streamFileName(const QString& chosen)
{
    const QString video = companionFile(chosen, QStringLiteral("avi"));
    return video == chosen ? chosen + QStringLiteral(".bin") : chosen;
}
