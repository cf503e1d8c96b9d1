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

// The playback chooser lists "*.bin": a name whose last suffix is anything
// else (trip.2024, or trip.avi, which would also be its own video's name)
// keeps what the user typed and gets ".bin" after it (trip.2024.bin, whose
// video is trip.2024.avi).
inline QString streamFileName(const QString& chosen)
{
    return companionFile(chosen, QStringLiteral("bin")) == chosen ? chosen : chosen + QStringLiteral(".bin");
}

// While it is recorded, the video grows beside its stream file under the
// video's name with "-" and six characters of its own before the suffix:
// two cameras of one recording never share a file, and a recording left
// behind is found with its video. The pattern has the form of
// QTemporaryFile's templates.
inline QString growingVideoTemplate(const QString& streamFile)
{
    QString video = companionFile(streamFile, QStringLiteral("avi"));
    video.chop(4);
    return video + QStringLiteral("-XXXXXX.avi");
}

inline bool isGrowingVideoOf(const QString& streamFile, const QString& path)
{
    const QString pattern = growingVideoTemplate(streamFile);
    const int fixed = pattern.size() - 10; // the part before "XXXXXX.avi"
    return path.size() == pattern.size() && path.startsWith(pattern.left(fixed))
           && path.endsWith(QLatin1String(".avi")) && !path.mid(fixed, 6).contains(QLatin1Char('/'));
}
