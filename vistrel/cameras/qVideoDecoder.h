// Plays a recording's video in step with its stream file: the player stands
// paused and is moved, frame by frame, to the picture recorded with the frame
// the reader is about to hand out.
#pragma once

#include "VideoPosition.h"
#include "videolabelclass.h"

#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class CameraFrameGrabber;
class QMediaPlayer;

class qVideoDecoder : public QWidget, public VideoPosition
{
    Q_OBJECT

public:
    explicit qVideoDecoder(int videoCycleTime);
    ~qVideoDecoder() override;

    // The display the main window puts into its camera dock.
    videolabelclass* getVideoLabel();

    bool setPositionForFrame(int frame) override;
    bool stepToFrame(int frame);

    // Where frame (from 1) is in the video, in ms: the middle of its picture,
    // shifted by the delay and kept inside the video.
    qint64 positionForFrame(int frame);
    double msPerPicture();
    bool isVideoOpen();
    QString videoFile();

signals:
    void signalDecodedImage(QPixmap image);
    void signalActualFrame(int frame);
    void signalMaxFrames(int frames);

public slots:
    void slotOpenFile(QString fileName) override;
    void slotCloseFile() override;
    void slotSetImageSize(QSize size);
    void slotMirrorHorizontal(bool mirror);
    void slotMirrorVertical(bool mirror);
    void slotVideoRewind();
    void durationChanged(qint64 duration);
    void slotSetCycleTimeMs(int videoCycleTime) override;
    void slotSetNumberOfSensorFrames(int frames) override;
    void slotSetVideoDelayInFrames(int frames) override;
    void slotReceiveImage(QImage Image);

private:
    void clearDisplay();
    qint64 positionLocked(int frame) const;
    double msPerPictureLocked() const;

    QMediaPlayer* player;
    QPointer<videolabelclass> displayLabel;  // the main window's dock holds it
    CameraFrameGrabber* grabber;
    bool videoOpen = false;
    QMutex mutex;  // the player calls back synchronously: never held across a player call
    QSize imageSize {-1, -1};
    bool mirrorHorizontal = false;
    bool mirrorVertical = false;
    int cycleTimeMs;              // the stream file's mean cycle; pictures come at 25/s whatever it is
    int numberOfSensorFrames = -1;
    int videoDelayFrames = 0;
    qint64 videoDuration = 0;     // ms; 0 until the player has told
    int currentFrame = 0;         // the frame positioned last; 0 for none
    QString openedVideo;
};
