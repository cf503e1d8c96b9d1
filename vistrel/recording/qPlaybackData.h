// Opens a recorded stream file, measures its pace from the time stamps and
// hands out the payload of any frame by number: the next, the previous, the
// same again or a given one. Before each frame it moves the recording video
// to the matching picture. It never runs as a thread of its own.
#pragma once

#include "StreamFileHeader.h"
#include "StreamFileReader.h"
#include "VideoPosition.h"

#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QThread>

#include <cstdint>
#include <memory>
#include <vector>

class qPlaybackData : public QThread
{
    Q_OBJECT

public:
    // Result codes of the frame operations.
    enum : int {
        FrameDelivered = 0,
        NoFileLoaded = 1,
        EndOfFile = 2,
        FrameIncomplete = 5,
        InvalidFrame = 6,
        NoVideo = 7,
    };

    // `video` may be null (playback without video); it is not owned and is
    // used only while it exists.
    explicit qPlaybackData(VideoPosition* video);
    ~qPlaybackData() override;

    // Loads fileName, or a file the user chooses when it is empty or does
    // not exist. Returns the loaded file, or empty; then the file loaded
    // before stays loaded.
    QString chooseFile(QString fileName);

    // `size`: in, the buffer's bytes; out, the bytes copied when the frame
    // is shorter than the buffer.
    int readNextFrame(char* buffer, uint32_t* size);
    int readPreviousFrame(char* buffer, uint32_t* size);
    int readSameFrame(char* buffer, uint32_t* size);
    int readFrameNr(uint32_t number, char* buffer, uint32_t* size, bool syncVideo);
    int restartFile();

    PlaybackSystemInfo getSystemInformation();
    int getFrameCount();
    int getCurrentFrame();
    int getCycleTime();
    int getMinInterval();
    int getMaxInterval();
    int getProductCode();
    int64_t getSerialNumber();
    bool getFirmwareVersion(int* major, int* fixed, int* minor);
    QString getFileName() const { return fileName; }
    int setVideoDelayMs(int delayMs);
    bool seekFrame(uint32_t number);
    bool rewindFile();

    // Bytes of a cut last frame that is not played; 0 for a complete file
    // or when nothing is loaded.
    qint64 getCutBytes();
    // Why the last load failed; empty after a successful one.
    QString getLoadProblem();

    // The pace a recording plays at: its own cycle time when it is from 1
    // to 5000 ms, else 98 ms.
    static bool cycleTimePlayable(int cycleTimeMs) { return cycleTimeMs >= 1 && cycleTimeMs <= 5000; }
    static constexpr int defaultCycleTimeMs = 98;
    static int playableCycleTime(int cycleTimeMs)
    {
        return cycleTimePlayable(cycleTimeMs) ? cycleTimeMs : defaultCycleTimeMs;
    }

signals:
    void signalPlaybackFileRestart(QString fileName);
    void signalPlaybackFileFinished(QString fileName);
    void signalResetAllTracks();
    void signalUpdateSystemInformation(QString Productcode, QString JetsonApp, QString CudaApp, QString DSPVersion,
                                       QString FPGAVersion);

public slots:
    void slotSetAutoRewindEnable(bool enable) { autoRewind = enable; }

private slots:
    bool slotLoadFile(QString fileName);

private:
    VideoPosition* liveVideo() const;
    bool positionAt(uint32_t number);
    int readFrame(char* buffer, uint32_t* size, bool syncVideo);
    void rewind();

    VideoPosition* video;
    QPointer<QObject> videoGuard;
    QMutex mutex;
    bool loaded = false;
    bool autoRewind = false;
    QString fileName;
    uint32_t frameCount = 0;
    uint32_t currentFrame = 0;
    // The median interval between frames: the pace it plays at.
    float cycleTimeMs = 0.0f;
    int64_t minIntervalMs = 0;
    int64_t maxIntervalMs = 0;
    std::unique_ptr<QFile> file;
    StreamFileReader reader;
    StreamFileHeader header;
    int32_t frameStride = 0;
    std::vector<char> frameBuffer;
    QString loadProblem;
};
