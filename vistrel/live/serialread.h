// The acquisition worker: polls the connected module in a thread of its own
// and hands every record on to the plot, the status bar and the recorder.
#pragma once

#include "FrameRecorder.h"
#include "VRD5300.h"
#include "targetlistmetatype.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>

class QTimer;

class serialread : public QObject
{
    Q_OBJECT

public:
    explicit serialread(VRD5300Handle* handle);
    ~serialread() override;

    // Called from the GUI thread. Waits for a running cycle, so that no
    // cycle ever writes to a recorder that is being detached.
    bool setRecorder(FrameRecorder* recorder);

    // Set from just before a request until its answer has been handled;
    // the GUI thread reads it to know when the line is free.
    std::atomic<bool> busy {false};

    static constexpr uint32_t readTimeoutMs = 300;

    // Delay of the next cycle after one whose work took `elapsedMs`.
    static int rearmDelay(int32_t periodMs, uint32_t elapsedMs);

signals:
    void signalTimerStart();
    void signalTimerStop();
    void signalPlotTargetData(VRD5300_TargetList_t TargetList);
    void signalWriteStatusbar(QString Status);
    void signalWriteElapsedTime(uint32_t ElapsedTime);
    void signalUpdateBlockageDetection(bool blockage);

public slots:
    void slotTargetListTimeOut();
    void slotSetRawDataMode(bool enable);
    void slotSetAcquisition(bool enable);
    void slotStartTimer();

private:
    friend class TestSerialread;

    void readRawData();
    void readTargetList();
    // Hands one record to the recorder; false when it was not stored.
    bool storeFrame(const void* data, uint nrOfBytes);
    // Counts one cycle's working time and reports the mean every tenth cycle.
    void recordWorkingTime(uint32_t elapsedMs);

    QThread workerThread;
    QMutex mutex;
    VRD5300Handle* handle;
    uint8_t cycleCount = 0;
    int32_t elapsedSum = 0;
    int32_t cyclePeriodMs = 98;
    FrameRecorder* recorder = nullptr;
    bool rawDataMode = false;
    bool acquisitionEnabled = true;
    VRD5300_RawData_t rawData {};
    VRD5300_TargetList_t targetList {};
    QTimer* cycleTimer = nullptr;
};
