// Runs the network camera: opens the stream client for the address the
// camera panel gives it, captures from it on a 15 ms timer in a thread of
// its own, and owns the picture widget and the encoder of its recording video.
//
// Opening and every teardown of the stream happen in the GUI thread, which
// owns the picture; the capture thread only asks for a teardown.
#pragma once

#include "qVideoEncoder.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>

class QTimer;
class ffmpegNetworkCamera;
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

    // The panel's "choose network camera..." entry: the camera manager, and
    // the stream of the camera chosen there.
    bool openCameraManager();
    // The box that says a stream could not be opened.
    static void tellCannotConnect();
    // Only an RTSP address ever reaches FFmpeg.
    static bool isStreamAddress(const QString& streamUrl);
    void createVideoEncoder();

signals:
    void signalTimerStop();
    void signalTimerStart();
    void signalSendImageSize(int width, int height);
    // The capture thread lost the stream with this number.
    void signalStreamLost(quint64 streamNumber);

public slots:
    bool slotInitNetworkStream(QString url);
    void slotStopNetworkCamera();
    VideoStopResult slotStopEncoding(QString fileName);
    void slotEncode();

private slots:
    void slotSetupNetworkCamera();
    void slotCaptureFrame();

private:
    void onStreamLost(quint64 streamNumber);

    ffmpegNetworkCamera* stream = nullptr;  // written in the GUI thread under streamMutex
    ffmpegPicture* const picture;
    QString url;
    qVideoEncoder* encoder = nullptr;
    QTimer* captureTimer = nullptr;
    QThread thread;
    QImage image;  // the picture of the last encode (acquisition thread)
    std::mutex encoderMutex;
    std::mutex streamMutex;  // held by a capture, and by the GUI thread while it replaces the stream
    std::atomic<bool> streaming {false};
    quint64 streamNumber = 0;  // counts openings, so a late loss report finds its own stream only
};
