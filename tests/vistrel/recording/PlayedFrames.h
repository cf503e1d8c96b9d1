// What a stream file plays, as the playback reader reads it: the numbers
// that TestStreams payloads and the tests' records carry in their first two
// bytes, in order.
#pragma once

#include "qPlaybackData.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

// Empty when the file does not load, or ends in a cut frame.
inline QList<int> playedFrames(const QString& path, uint32_t frameSize = 328)
{
    qPlaybackData reader(nullptr);
    QList<int> frames;
    if (reader.chooseFile(path) != path || reader.getCutBytes() != 0)
        return frames;
    QByteArray buffer(int(frameSize), '\0');
    uint32_t size = frameSize;
    while (reader.readNextFrame(buffer.data(), &size) == 0)
        frames << qFromLittleEndian<uint16_t>(buffer.constData());
    return frames;
}
