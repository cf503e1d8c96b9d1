// Runs the network camera: opens the stream client for the address the
// camera panel gives it and captures from it, both in a thread of its own,
// and owns the picture widget and the encoder of its recording video.
//
// An opening never holds up the GUI thread: it runs in the camera thread,
// can be cancelled at once, and its end is told by signalStreamOpened. Every
// teardown of the stream happens in the GUI thread, which owns the picture;
// the capture thread only asks for one.
#pragma once

#include "ffmpegNetworkCamera.h"
#include "qVideoEncoder.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>

class QTimer;
class ffmpegPicture;

class networkCamera : public QObject
{
    Q_OBJECT

public:
    explicit networkCamera(QObject* parent = nullptr);
    ~networkCamera() override;

    ffmpegPicture* pictureWidget() const { return picture; }
    // The address of the open stream, credentials included; empty after a
    // failed opening. Never to be shown, logged or stored.
    QString currentUrl() const { return url; }
    bool isStreaming() const { return streaming; }
    bool isOpening() const { return opening; }

    // The panel's "choose network camera..." entry: the camera manager, and
    // the opening of the stream of the camera chosen there. False when
    // nothing is opened (cancelled, nothing chosen, no RTSP address).
    bool openCameraManager();
    // The box that says a stream could not be opened, and why.
    static void tellCannotConnect(const QString& reason = QString());
    // What the user is told for a failed opening.
    static QString failureText(ffmpegNetworkCamera::Failure failure);
    // Only an RTSP address ever reaches FFmpeg.
    static bool isStreamAddress(const QString& streamUrl);
    void createVideoEncoder();

    // For how long, and in how many pictures, the video being recorded has
    // had no camera picture so far.
    struct CameraGap {
        qint64 ms = 0;
        int pictures = 0;
    };

signals:
    void signalTimerStop();
    void signalTimerStart();
    void signalSendImageSize(int width, int height);
    // The end of an opening (GUI thread): the stream is there, or why not.
    void signalStreamOpened(bool ok, QString reason);
    // The capture thread lost the stream with this number.
    void signalStreamLost(quint64 streamNumber);
    // The capture thread has a new picture.
    void signalNewPicture();
    // The camera thread has ended the opening it was asked for.
    void signalOpeningEnded();
    // Another thread asks the GUI thread to stop the stream.
    void signalStopAsked();

public slots:
    // Starts opening the stream in the camera thread; false when the address
    // is refused at once. The end comes with signalStreamOpened.
    bool slotInitNetworkStream(QString url);
    // Stops capturing and closes the stream; cancels an opening.
    void slotStopNetworkCamera();
    VideoStopResult slotStopEncoding(QString fileName, CameraGap* gap = nullptr);
    void slotEncode();

private slots:
    void slotSetupNetworkCamera();
    void slotCaptureFrame();
    // Camera thread: the opening wanted now, if any.
    void slotOpenWanted();

private:
    void onStreamLost(quint64 streamNumber);
    void finishOpening();
    void cancelOpening();
    QImage pictureToRecord();

    ffmpegNetworkCamera* stream = nullptr;  // written in the GUI thread under streamMutex
    ffmpegPicture* const picture;
    QString url;
    QString openingUrl;  // GUI thread
    qVideoEncoder* encoder = nullptr;
    QTimer* captureTimer = nullptr;
    QThread thread;
    QImage image;  // the picture of the last encode (acquisition thread)
    std::mutex encoderMutex;
    std::mutex streamMutex;  // held by a capture, and by the GUI thread while it replaces the stream
    std::atomic<bool> streaming {false};
    std::atomic<bool> opening {false};
    quint64 streamNumber = 0;  // counts openings, so a late loss report finds its own stream only

    // The opening in the camera thread: the one wanted (0: none) and its
    // address, the client it is opening, and how it ended: the client it
    // opened, until the GUI thread takes it, or why not. Handed between the
    // threads under this lock only (the queued calls carry nothing).
    std::mutex openingMutex;
    quint64 wantedOpening = 0;
    QString wantedUrl;
    quint64 startedOpening = 0;
    quint64 endedOpening = 0;
    ffmpegNetworkCamera::Failure endedFailure = ffmpegNetworkCamera::NoFailure;
    quint64 openingsStarted = 0;  // GUI thread
    ffmpegNetworkCamera* openingClient = nullptr;
    ffmpegNetworkCamera* openedClient = nullptr;

    // The newest picture of the stream for the recording video, handed over
    // by the capture thread.
    std::mutex newestMutex;
    ffmpegNetworkCamera::Picture newest;

    // Under encoderMutex: the pictures of the current video without camera.
    CameraGap gap;
    qint64 lastEncodeMs = 0;
    QImage lostPicture;      // made once for each last picture
    qint64 lostPictureOf = 0;  // cacheKey of the picture it was made of
};
