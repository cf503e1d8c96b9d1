/*
 * Keeps one picture of a recording on show by seeking a paused media player. Opening a recording
 * finds its companion avi, resets the position state and loads the video. A frame number then
 * becomes a time in ms and a seek, and the picture that results comes back through the grabber to
 * slotReceiveImage, which puts it on the label. Length and seekability arrive later by signal, and
 * each makes the current frame be positioned again. videoOpen gates both ends: without it, seeks
 * are refused and pictures dropped.
 */
#include "qVideoDecoder.h"
#include "CameraFrameGrabber.h"
#include "CompanionFile.h"
#include "videolabelclass.h"

#include <QDebug>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QMutexLocker>
#include <QUrl>

#include <cmath>

namespace {
// The recording video's nominal rate: one picture per recorded frame at 25/s.
constexpr double kNominalMsPerPicture = 1000.0 / 25.0;
}

namespace {
// The recording video has no sound. Without this the player opens the sound
// server first, and on a machine without one every load waits for it.
QMediaPlayer* silentPlayer(QObject* parent)
{
    if (!qEnvironmentVariableIsSet("QT_GSTREAMER_PLAYBIN_AUDIOSINK"))
        qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
    // The variable must be set before the player exists. It holds for the whole process, and a
    // sink already chosen in the environment is kept.
    return new QMediaPlayer(parent);
}
}  // namespace

qVideoDecoder::qVideoDecoder(int videoCycleTime)
    : QWidget(nullptr), player(silentPlayer(this)), displayLabel(new videolabelclass),
      grabber(new CameraFrameGrabber(this)), cycleTimeMs(videoCycleTime)
{
    player->setVideoOutput(grabber);
    connect(grabber, &CameraFrameGrabber::frameAvailable, this, &qVideoDecoder::slotReceiveImage);
    connect(player, &QMediaPlayer::durationChanged, this, &qVideoDecoder::durationChanged);
    // A position asked for while the video was still loading is taken again
    // once the player can seek.
    connect(player, &QMediaPlayer::seekableChanged, this, [this](bool seekable) {
        int frame;
        {
            QMutexLocker lock(&mutex);
            frame = videoOpen && seekable ? currentFrame : 0;
        }
        if (frame > 0)
            setPositionForFrame(frame);
    });
    connect(player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this, [this] {
        qDebug().noquote() << "video player error:" << player->errorString();
        {
            QMutexLocker lock(&mutex);
            // Closed this way, the video refuses further seeks until slotOpenFile runs again.
            videoOpen = false;
        }
        clearDisplay();
    });
}

qVideoDecoder::~qVideoDecoder()
{
    player->stop();
    // The QPointer is null when the dock has already destroyed the label, and deleting null does
    // nothing.
    delete displayLabel;
    // Deleted here, not left to the QObject parent, so that signals it still sends find the mutex
    // and the other members alive.
    delete player;
}

videolabelclass* qVideoDecoder::getVideoLabel()
{
    QMutexLocker lock(&mutex);
    return displayLabel;
}

bool qVideoDecoder::isVideoOpen()
{
    QMutexLocker lock(&mutex);
    return videoOpen;
}

QString qVideoDecoder::videoFile()
{
    QMutexLocker lock(&mutex);
    return videoOpen ? openedVideo : QString();
}

void qVideoDecoder::clearDisplay()
{
    if (displayLabel)
        displayLabel->clearPicture();
}

void qVideoDecoder::slotOpenFile(QString fileName)
{
    const QString video = companionFile(fileName, QStringLiteral("avi"));
    const bool present = QFileInfo(video).isFile();
    {
        QMutexLocker lock(&mutex);
        // Cleared before the player is touched, so that a late picture of the previous video is
        // dropped and its length is not used for the new one.
        videoOpen = false;
        videoDuration = 0;
        currentFrame = 0;
        openedVideo = present ? QFileInfo(video).absoluteFilePath() : QString();
    }
    // Nothing of an earlier recording stays on screen.
    clearDisplay();
    if (!present) {
        player->setMedia(QMediaContent());
        return;
    }
    player->setMedia(QUrl::fromLocalFile(QFileInfo(video).absoluteFilePath()));
    // Tells whether the player has a working backend, not whether the file could be loaded; a load
    // failure comes through the error handler.
    const bool available = player->isAvailable();
    {
        QMutexLocker lock(&mutex);
        videoOpen = available;
    }
    if (available) {
        // Leaves the player paused instead of stopped. videoOpen is already set, so the first
        // picture is not dropped.
        player->play();
        player->pause();
    }
}

void qVideoDecoder::slotCloseFile()
{
    {
        QMutexLocker lock(&mutex);
        videoOpen = false;
        videoDuration = 0;
        currentFrame = 0;
        openedVideo.clear();
    }
    player->stop();
    player->setMedia(QMediaContent());
    clearDisplay();
}

void qVideoDecoder::slotSetImageSize(QSize size)
{
    QMutexLocker lock(&mutex);
    imageSize = size;
}

void qVideoDecoder::slotMirrorHorizontal(bool mirror)
{
    mirrorHorizontal = mirror;
}

void qVideoDecoder::slotMirrorVertical(bool mirror)
{
    mirrorVertical = mirror;
}

void qVideoDecoder::slotVideoRewind()
{
    setPositionForFrame(1);
}

double qVideoDecoder::msPerPictureLocked() const
{
    // A video of 10000 ms for 200 sensor frames gives 50 ms a picture, whatever its nominal rate.
    // Until both numbers are known, 40 ms is used.
    if (videoDuration > 0 && numberOfSensorFrames > 0)
        return double(videoDuration) / numberOfSensorFrames;
    return kNominalMsPerPicture;
}

double qVideoDecoder::msPerPicture()
{
    QMutexLocker lock(&mutex);
    return msPerPictureLocked();
}

qint64 qVideoDecoder::positionLocked(int frame) const
{
    const double ms = msPerPictureLocked();
    // At 50 ms a picture, frame 3 without delay is at 2 * 50 + 25 = 125 ms; a delay of 2 frames
    // makes it 225 ms. A negative delay can lead below zero, which is raised to 0 below.
    qint64 position = qint64((frame - 1) * ms + ms / 2 + videoDelayFrames * ms);
    // A seek to the very end presents nothing: the last picture starts before it.
    if (videoDuration > 0 && position > videoDuration - 1)
        position = videoDuration - 1;
    if (position < 0)
        position = 0;
    return position;
}

qint64 qVideoDecoder::positionForFrame(int frame)
{
    QMutexLocker lock(&mutex);
    return positionLocked(frame);
}

void qVideoDecoder::durationChanged(qint64 duration)
{
    if (duration <= 0)
        return;
    int frame;
    double ms;
    {
        QMutexLocker lock(&mutex);
        videoDuration = duration;
        ms = msPerPictureLocked();
        frame = videoOpen ? currentFrame : 0;
    }
    // Without a sensor frame count this is the length at 40 ms a picture: 10000 ms give 250.
    emit signalMaxFrames(int(std::lround(duration / ms)));
    // Positions asked for before the length was known were estimates.
    if (frame > 0)
        setPositionForFrame(frame);
}

bool qVideoDecoder::setPositionForFrame(int frame)
{
    qint64 position;
    {
        QMutexLocker lock(&mutex);
        if (!videoOpen)
            return false;
        // Remembered before the seek, so that a later length, seekable or delay change can repeat
        // it. True means only that the video is open, not that the picture has arrived.
        currentFrame = frame;
        position = positionLocked(frame);
    }
    player->setPosition(position);
    return true;
}

bool qVideoDecoder::stepToFrame(int frame)
{
    {
        QMutexLocker lock(&mutex);
        if (!videoOpen)
            return false;
        // -1 stands for an unknown length, which sets no upper limit. With 250 pictures, frame 250
        // passes and 251 exceeds 250.5, which closes the video; the half matches the rounding in
        // durationChanged.
        const double frames = videoDuration > 0 ? videoDuration / msPerPictureLocked() : -1;
        if (frame <= 0 || (frames >= 0 && frame > frames + 0.5)) {
            videoOpen = false;
            return false;
        }
    }
    return setPositionForFrame(frame);
}

void qVideoDecoder::slotSetCycleTimeMs(int videoCycleTime)
{
    QMutexLocker lock(&mutex);
    cycleTimeMs = videoCycleTime;
}

void qVideoDecoder::slotSetNumberOfSensorFrames(int frames)
{
    QMutexLocker lock(&mutex);
    numberOfSensorFrames = frames;
}

void qVideoDecoder::slotSetVideoDelayInFrames(int frames)
{
    int frame;
    {
        QMutexLocker lock(&mutex);
        videoDelayFrames = frames;
        frame = videoOpen ? currentFrame : 0;
    }
    // Shows the current frame again with the new shift at once; with no frame positioned yet, the
    // delay waits for the next seek.
    if (frame > 0)
        setPositionForFrame(frame);
}

void qVideoDecoder::slotReceiveImage(QImage Image)
{
    {
        QMutexLocker lock(&mutex);
        if (!videoOpen)
            return;  // a late picture of a video that was closed
    }
    if (Image.isNull() || !displayLabel)
        return;
    displayLabel->image = Image.convertToFormat(QImage::Format_RGB888);
    displayLabel->pixmap = QPixmap::fromImage(displayLabel->image);
    displayLabel->showPicture();
}
