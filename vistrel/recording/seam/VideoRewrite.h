// What saving a recording left behind asks of the camera side: the video
// that grew until the recording was cut off (a kill, a crash, a power loss
// ends it without the index by which a player finds its pictures), written
// again whole. The camera side provides it; the recording side is complete
// and tested without it, and then saves such a video as it was left.
#pragma once

#include <QString>

#include <functional>

// Writes the video `from` again as `to`, replacing a file of that name only
// once the new one is whole; `from` stays as it is. False, with `why`, when
// it could not be read or written.
using VideoRewrite = std::function<bool(const QString& from, const QString& to, QString* why)>;
