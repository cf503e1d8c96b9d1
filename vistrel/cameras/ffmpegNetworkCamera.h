// Reads one network camera's RTSP stream through FFmpeg: opens the address,
// and on each capture decodes one picture and converts it to RGB24. Reading,
// decoding and converting happen without any lock; the lock is held only to
// swap in the newest picture, so that whoever shows or records it never
// waits on the network. A broken stream is reopened.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <mutex>

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct SwsContext;

class ffmpegNetworkCamera : public QObject
{
public:
    ffmpegNetworkCamera();
    ~ffmpegNetworkCamera() override;

    // Why the last opening failed, in the terms the user is told.
    enum Failure { NoFailure, Cancelled, RefusedLogin, NoAnswer, NoStreamThere, NoPicture };

    // The newest converted picture; `number` counts pictures from 1, so a
    // reader sees whether it is new; `takenMs` is steadyMs() when it came.
    struct Picture {
        QImage image;
        quint64 number = 0;
        qint64 takenMs = 0;
    };

    // The address carries the camera's credentials: it is kept in memory only.
    bool openStream(QString url);
    Failure failure() const { return lastFailure; }
    // True while the stream is usable (with or without a new picture).
    bool captureFrame();
    QSize getPictureSize() const;

    // Makes a blocked open, read or reconnect pause give up at once, and
    // every later capture return without touching the input.
    void requestAbort() { abortRequest = true; }
    bool abortRequested() const { return abortRequest; }
    bool isCaptureRunning() const { return captureRunning; }
    bool isOpened() const { return opened; }
    // The stream broke and the client is pausing before it reopens it.
    bool isReconnecting() const { return reconnecting; }

    // Any thread; never waits longer than a swap of two pictures.
    Picture newest() const;
    QImage copyPicture() const { return newest().image; }

private:
    enum Phase { Idle, Opening, StreamInfo, Reading };
    static int interruptCallback(void* opaque);
    void release();
    bool fail(const char* text);
    bool preparePicture(int width, int height, int pixelFormat);
    bool pauseUnlessAborted(int ms);
    void publish(const QImage& picture);
    Failure openFailure(int result) const;

    std::atomic<bool> opened {false};
    std::atomic<int> width {0};
    std::atomic<int> height {0};
    std::atomic<bool> abortRequest {false};
    std::atomic<bool> captureRunning {false};
    std::atomic<bool> reconnecting {false};
    Failure lastFailure = NoFailure;
    // Everything below up to `url` belongs to the thread that opens and
    // captures; only the newest picture is shared.
    AVFrame* rgbFrame = nullptr;
    AVFrame* decodedFrame = nullptr;
    unsigned char* rgbBuffer = nullptr;
    AVFormatContext* formatContext = nullptr;
    AVCodecContext* codecContext = nullptr;
    const AVCodec* codec = nullptr;
    SwsContext* swsContext = nullptr;
    int swsWidth = 0;
    int swsHeight = 0;
    int swsFormat = -1;
    int videoStreamIndex = -1;
    QString url;

    // This client's own deadlines (another client's open does not move them).
    std::atomic<int> phase {Idle};
    std::atomic<qint64> phaseStartMs {0};

    mutable std::mutex mutex;  // held only while `latest` is swapped or copied
    Picture latest;
};
