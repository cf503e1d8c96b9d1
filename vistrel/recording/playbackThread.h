// Replays a stream file into the target plot: a timer paces the frames, each
// target list goes to the plot, and file, position and pace go to the
// playback window. It lives in the GUI thread; despite its name it has no
// thread of its own, so every connection to it acts directly.
#pragma once

#include "StreamFileHeader.h"
#include "VideoPosition.h"
#include "VRD5300.h"
#include "targetlistmetatype.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <vector>

class qPlaybackData;

class playbackThread : public QObject
{
    Q_OBJECT

public:
    // `video` may be null; the reader steers it, the worker never does.
    explicit playbackThread(VideoPosition* video);
    ~playbackThread() override;

    static constexpr int startIntervalMs = 100;

signals:
    void signalFileLoaded(QString filename, bool valid);
    void signalSetFileInfo(int frames, int cycleTime);
    void signalCurrentFrame(int frameNumber);
    void signalSetCycleTime(int cycleTime);
    void signalPlotTargetData(VRD5300_TargetList_t TargetList);
    // Before every signalFileLoaded: what the user should know about the
    // file (why it was refused, that it shows no targets, that its end was
    // cut off); `warning` when the file plays but lost something.
    void signalFileNote(QString note, bool warning);
    // After every successful load: what the file's header says of the module
    // it was recorded from.
    void signalSystemInformation(PlaybackSystemInfo info);

public slots:
    // The user's pace; 0 plays as fast as the frames can be shown.
    void slotChangeCycleTime(int ms);
    void slotSetFrameNr(int number);
    void slotPlaybackStart();
    void slotPlaybackPause();
    void slotNextFrame();
    void slotPreviousFrame();
    void slotRewind();
    void slotResetAllTracks();
    void slotSameFrame();
    void slotSetAutoRewind(bool enable);
    void slotSetReadyForNextFrameFlag(bool state);
    void slotChooseFile();
    void slotLoadFile(QString fileName);

private slots:
    void slotGetFrame();

private:
    friend class TestPlaybackThread;

    void emitFrame();
    void initLoadedFile(QString filename);
    // The pace a file gives, from 1 to 5000 ms; else the default.
    void takeFileCycleTime(int ms);
    void failedLoad(const QString& filename);
    // Hands on a frame read with result `rc`; `log` writes the read errors.
    void deliver(int rc, uint32_t size, bool log);
    QString fileNote(bool* warning);

    qPlaybackData* playbackData;
    PlaybackSystemInfo systemInfo;
    QTimer timer;
    std::vector<char> frameBuffer;
    uint32_t frameSize = 0;
    QMutex frameMutex;
    bool readyForNextFrame = false;
};
