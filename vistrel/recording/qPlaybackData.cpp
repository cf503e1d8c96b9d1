/*
 * Serves the frames of one loaded stream file by number, with the position kept in currentFrame: 0
 * before the first frame, then 1 to frameCount. chooseFile has the file checked through a
 * StreamFileReader and swaps it in only when that succeeds. The read methods share one path: they
 * pick a number, positionAt checks and stores it, and readFrame moves the video and copies the
 * payload without its time stamp. The frame operations and getters defined here take the mutex,
 * which is not recursive, so the private helpers expect it held and must not lock it again.
 */
#include "qPlaybackData.h"

#include "RecordingFiles.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <cstring>
#include <limits>
#include <memory>

namespace {

const char* const folderKey = "playback data dir";

QString versionText(uint16_t major, uint16_t minor)
{
    // The minor number is padded to three digits and a longer one is not cut: 2 and 7 give 2.007,
    // 2 and 1234 give 2.1234.
    return QString::number(major) + QLatin1Char('.') + QStringLiteral("%1").arg(minor, 3, 10, QLatin1Char('0'));
}

// A mean interval in whole milliseconds, truncated toward zero. The stamps of
// a damaged file may lie decades apart: a mean beyond an int is held at the
// bound on its side, never converted out of range.
int wholeMs(float ms)
{
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    // As a float the largest int rounds up to 2147483648, one more than an int holds, so equality
    // must be caught here too.
    if (ms >= float(most))
        return most;
    if (ms <= float(least))
        return least;
    return int(ms);
}

} // namespace

// The guard turns null when the video object is destroyed. A video whose class is no QObject
// leaves it null from the start and is then never used.
qPlaybackData::qPlaybackData(VideoPosition* video)
    : QThread(nullptr)
    , video(video)
    , videoGuard(dynamic_cast<QObject*>(video))
{
}

qPlaybackData::~qPlaybackData()
{
    QMutexLocker lock(&mutex);
    if (loaded) {
        if (VideoPosition* v = liveVideo())
            v->slotCloseFile();
    }
}

VideoPosition* qPlaybackData::liveVideo() const
{
    return videoGuard ? video : nullptr;
}

QString qPlaybackData::chooseFile(QString name)
{
    // The dialog runs before the lock: nothing waits on it meanwhile.
    if (name.isEmpty() || !QFileInfo(name).isFile())
        name = RecordingFiles::askOpenName(QStringLiteral("Choose playback file"), QStringLiteral("Logfiles (*.bin)"),
                                           QLatin1String(folderKey));
    else
        RecordingFiles::rememberFolderOf(QLatin1String(folderKey), name);

    QMutexLocker lock(&mutex);
    if (!slotLoadFile(name))
        return QString();
    // The video is opened last: the load has by now closed the previous one and passed on the new
    // pace and frame count.
    if (VideoPosition* v = liveVideo())
        v->slotOpenFile(name);
    return name;
}

bool qPlaybackData::slotLoadFile(QString name)
{
    // The file that plays now stays loaded until another one has passed
    // every check: a cancelled choice or a refused file changes nothing.
    loadProblem.clear();
    if (name.isEmpty()) {
        loadProblem = QStringLiteral("No file was chosen.");
        return false;
    }
    if (!QFileInfo(name).isFile()) {
        loadProblem = QFileInfo::exists(name) ? QStringLiteral("It is not a file.") : QStringLiteral("It does not exist.");
        return false;
    }
    auto candidate = std::make_unique<QFile>(name);
    // Every read seeks to its frame; a buffer of ours would only copy twice.
    if (!candidate->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        loadProblem = QStringLiteral("It cannot be opened: %1").arg(candidate->errorString());
        return false;
    }
    StreamFileReader checked;
    if (!checked.open(candidate.get())) {
        loadProblem = checked.problem();
        return false;
    }

    // A video left from the previous file must not follow this one.
    if (loaded) {
        if (VideoPosition* v = liveVideo())
            v->slotCloseFile();
    }
    // The move changes the owner of the QFile, not its address, so the device the reader was
    // opened on stays valid. The reader is replaced before the next assignment destroys the old
    // QFile.
    reader = checked;
    file = std::move(candidate);
    header = reader.header();
    frameStride = reader.stride();
    // Allocated only now that the frame size has passed every check.
    frameBuffer.assign(size_t(frameStride), 0);
    frameCount = uint32_t(reader.frameCount());
    cycleTimeMs = reader.medianIntervalMs();
    minIntervalMs = reader.minIntervalMs();
    maxIntervalMs = reader.maxIntervalMs();
    if (VideoPosition* v = liveVideo()) {
        // A median outside 1 to 5000 ms is replaced here: 0 ms gives the video 98 ms.
        v->slotSetCycleTimeMs(playableCycleTime(wholeMs(cycleTimeMs)));
        v->slotSetNumberOfSensorFrames(int(frameCount));
    }
    // From position 0 the first readNextFrame delivers frame 1 and resets the tracks.
    currentFrame = 0;
    loaded = true;
    fileName = name;
    return true;
}

// A refused number leaves the position as it was. An accepted one is kept even when the read after
// it fails, so the next readNextFrame moves on past a frame that cannot be read.
bool qPlaybackData::positionAt(uint32_t number)
{
    if (!loaded || number < 1 || number > frameCount)
        return false;
    currentFrame = number;
    return true;
}

int qPlaybackData::readFrame(char* buffer, uint32_t* size, bool syncVideo)
{
    if (!loaded)
        return NoFileLoaded;
    if (syncVideo) {
        if (VideoPosition* v = liveVideo())
            v->setPositionForFrame(int(currentFrame));
    }
    if (!reader.readFrame(int(currentFrame), frameBuffer.data()))
        return FrameIncomplete;
    const uint32_t payload = header.info.frameSize;
    const char* from = frameBuffer.data() + StreamFileHeader::timeStampSize;
    // With a payload of 100 bytes, a buffer of 400 gets 100 and size becomes 100; a buffer of 60
    // gets the first 60 and size stays 60.
    if (*size > payload) {
        std::memcpy(buffer, from, payload);
        *size = payload;
    } else {
        std::memcpy(buffer, from, *size);
    }
    return FrameDelivered;
}

int qPlaybackData::readNextFrame(char* buffer, uint32_t* size)
{
    QMutexLocker lock(&mutex);
    if (!loaded)
        return InvalidFrame;
    uint32_t next = currentFrame + 1;
    // In a file of 3 frames, position 0 leads to frame 1 with a track reset and position 2 to
    // frame 3. At position 3 auto rewind starts again at 1, also with a reset; without it the
    // position stays at 3 and each further call reports the end again.
    if (currentFrame < frameCount) {
        if (next == 1)
            emit signalResetAllTracks();
    } else if (autoRewind) {
        emit signalResetAllTracks();
        next = 1;
    } else {
        emit signalPlaybackFileFinished(fileName);
        return EndOfFile;
    }
    if (!positionAt(next))
        return InvalidFrame;
    return readFrame(buffer, size, true);
}

int qPlaybackData::readPreviousFrame(char* buffer, uint32_t* size)
{
    QMutexLocker lock(&mutex);
    if (!loaded)
        return InvalidFrame;
    // At position 0 this wraps around to the largest uint32_t, but the branch below replaces it
    // with 1. At frame 1 the same branch delivers frame 1 once more.
    uint32_t previous = currentFrame - 1;
    if (currentFrame <= 1) {
        emit signalPlaybackFileRestart(fileName);
        previous = 1;
    }
    if (!positionAt(previous))
        return InvalidFrame;
    return readFrame(buffer, size, true);
}

int qPlaybackData::readSameFrame(char* buffer, uint32_t* size)
{
    QMutexLocker lock(&mutex);
    if (!loaded || currentFrame == 0 || !positionAt(currentFrame))
        return InvalidFrame;
    return readFrame(buffer, size, true);
}

int qPlaybackData::readFrameNr(uint32_t number, char* buffer, uint32_t* size, bool syncVideo)
{
    QMutexLocker lock(&mutex);
    if (!positionAt(number))
        return InvalidFrame;
    return readFrame(buffer, size, syncVideo);
}

void qPlaybackData::rewind()
{
    currentFrame = 0;
}

// Unlike rewindFile, this also announces the restart. After either one the next readNextFrame
// delivers frame 1.
int qPlaybackData::restartFile()
{
    QMutexLocker lock(&mutex);
    if (!loaded)
        return EndOfFile;
    rewind();
    emit signalPlaybackFileRestart(fileName);
    return 0;
}

bool qPlaybackData::rewindFile()
{
    QMutexLocker lock(&mutex);
    if (!loaded)
        return false;
    rewind();
    return true;
}

// Only moves the position, without reading: after seekFrame(5), readSameFrame delivers frame 5 and
// readNextFrame frame 6.
bool qPlaybackData::seekFrame(uint32_t number)
{
    QMutexLocker lock(&mutex);
    return positionAt(number);
}

PlaybackSystemInfo qPlaybackData::getSystemInformation()
{
    QMutexLocker lock(&mutex);
    if (!loaded)
        return PlaybackSystemInfo();
    const PlaybackSystemInfo info = header.info;
    // The versions go out for these two product codes only, in the order fw, app, dsp, rfe; the
    // track reset below follows for any loaded file.
    if (info.productCode == 7140 || info.productCode == 6420)
        emit signalUpdateSystemInformation(QString::number(info.productCode),
                                           versionText(info.fwVersionMajor, info.fwVersionMinor),
                                           versionText(info.appVersionMajor, info.appVersionMinor),
                                           versionText(info.dspVersionMajor, info.dspVersionMinor),
                                           versionText(info.rfeVersionMajor, info.rfeVersionMinor));
    emit signalResetAllTracks();
    return info;
}

int qPlaybackData::getFrameCount()
{
    QMutexLocker lock(&mutex);
    return loaded ? int(frameCount) : -1;
}

int qPlaybackData::getCurrentFrame()
{
    QMutexLocker lock(&mutex);
    return loaded ? int(currentFrame) : -1;
}

int qPlaybackData::getCycleTime()
{
    QMutexLocker lock(&mutex);
    return loaded ? wholeMs(cycleTimeMs) : -1;
}

int qPlaybackData::getMinInterval()
{
    QMutexLocker lock(&mutex);
    return loaded ? int(uint32_t(uint64_t(minIntervalMs))) : -1;
}

int qPlaybackData::getMaxInterval()
{
    QMutexLocker lock(&mutex);
    return loaded ? int(uint32_t(uint64_t(maxIntervalMs))) : -1;
}

int qPlaybackData::getProductCode()
{
    QMutexLocker lock(&mutex);
    return loaded ? int(header.info.productCode) : -1;
}

int64_t qPlaybackData::getSerialNumber()
{
    QMutexLocker lock(&mutex);
    return loaded ? int64_t(header.info.serialNumber) : -1;
}

bool qPlaybackData::getFirmwareVersion(int* major, int* fixed, int* minor)
{
    QMutexLocker lock(&mutex);
    if (!loaded)
        return false;
    if (major)
        *major = header.info.fwVersionMajor;
    if (fixed)
        *fixed = header.info.fwVersionFixed;
    if (minor)
        *minor = header.info.fwVersionMinor;
    return true;
}

int qPlaybackData::setVideoDelayMs(int delayMs)
{
    QMutexLocker lock(&mutex);
    VideoPosition* v = liveVideo();
    if (!loaded || !v)
        return NoVideo;
    // The same pace the video was given at load.
    const double cycle = cycleTimePlayable(wholeMs(cycleTimeMs)) ? double(cycleTimeMs) : double(defaultCycleTimeMs);
    // The division drops the fraction: 500 ms at a cycle of 98 ms is 5.1, so 5 frames. The
    // fallback above also keeps a cycle of 0 out of the divisor.
    v->slotSetVideoDelayInFrames(int(delayMs / cycle));
    return 0;
}

qint64 qPlaybackData::getCutBytes()
{
    QMutexLocker lock(&mutex);
    return loaded ? reader.cutBytes() : 0;
}

// The text tells of the last attempt, not of the file that plays: after a refused choice it is set
// although the earlier file is still loaded.
QString qPlaybackData::getLoadProblem()
{
    QMutexLocker lock(&mutex);
    return loadProblem;
}
