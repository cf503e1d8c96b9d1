// Reads one network camera's RTSP stream through FFmpeg: opens the address,
// and on each capture decodes one picture into an RGB24 buffer of its own,
// from which the picture widget copies it. A broken stream is reopened.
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

    // The address carries the camera's credentials: it is kept in memory only.
    bool openStream(QString url);
    // True while the stream is usable (with or without a new picture).
    bool captureFrame();
    QSize getPictureSize() const;

    // Makes a blocked open, read or reconnect pause give up at once, and
    // every later capture return without touching the input.
    void requestAbort() { abortRequest = true; }
    bool abortRequested() const { return abortRequest; }
    bool isCaptureRunning() const { return captureRunning; }
    bool isOpened() const { return opened; }

    // A copy of the latest picture; null when there is none yet or the
    // capture holds the buffer longer than timeoutMs.
    QImage copyPicture(int timeoutMs);

    // Held during a capture, and while the picture is copied out.
    std::mutex mutex;

private:
    enum Phase { Idle, Opening, StreamInfo, Reading };
    static int interruptCallback(void* opaque);
    void release();
    bool fail(const char* text);
    bool preparePicture(int width, int height, int pixelFormat);
    bool pauseUnlessAborted(int ms);

    std::atomic<bool> opened {false};
    std::atomic<int> width {0};
    std::atomic<int> height {0};
    std::atomic<bool> abortRequest {false};
    std::atomic<bool> captureRunning {false};
    AVFrame* rgbFrame = nullptr;
    AVFrame* decodedFrame = nullptr;
    unsigned char* rgbBuffer = nullptr;
    bool pictureReady = false;  // the buffer holds a converted picture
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
};
