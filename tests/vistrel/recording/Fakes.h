// Stand-ins for the camera panel and the video decoder, as the recording room
// sees them: they note every call.
#pragma once

#include "CameraSink.h"
#include "VideoPosition.h"

#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>

class FakeCameraSink : public QObject, public CameraSink
{
public:
    void slotStartVideo(QString streamFile) override { starts << streamFile; }
    void slotEncode() override
    {
        ++encodes;
        encodeThread = QThread::currentThread();
    }
    QString slotStopEncoder(QString fileName) override
    {
        stops << fileName;
        return keepAnswer;
    }
    QString videoProblem() const override { return problemAnswer; }

    std::atomic<int> encodes {0};
    std::atomic<QThread*> encodeThread {nullptr};
    QStringList starts;
    QStringList stops;
    // What slotStopEncoder answers: the path of a video it had to keep.
    QString keepAnswer;
    // What videoProblem answers: why the video may be incomplete.
    QString problemAnswer;
};

class FakeVideoPosition : public QObject, public VideoPosition
{
public:
    void slotSetCycleTimeMs(int ms) override { calls << QStringLiteral("cycle %1").arg(ms); }
    void slotSetNumberOfSensorFrames(int frames) override { calls << QStringLiteral("frames %1").arg(frames); }
    void slotOpenFile(QString fileName) override
    {
        calls << QStringLiteral("open ") + fileName;
        open = true;
    }
    void slotCloseFile() override
    {
        calls << QStringLiteral("close");
        open = false;
    }
    bool setPositionForFrame(int frame) override
    {
        calls << QStringLiteral("position %1").arg(frame);
        return open;
    }
    void slotSetVideoDelayInFrames(int frames) override { calls << QStringLiteral("delay %1").arg(frames); }

    QStringList positions() const { return calls.filter(QStringLiteral("position ")); }

    QStringList calls;
    bool open = false;
};
