// The acquisition worker: polls the connected module in a thread of its own
// and hands every record on to the plot, the status bar and the recorder.
#pragma once

#include "FrameRecorder.h"
#include "VRD5300.h"
#include "targetlistmetatype.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>
#include <cstdint>

class QTimer;

class serialread : public QObject
{
    Q_OBJECT

public:
    // `portLocation` is the device node of the open port, looked at after a
    // failed read; empty: never looked at.
    explicit serialread(VRD5300Handle* handle, const QString& portLocation = QString());
    ~serialread() override;

    // Called from the GUI thread. Waits for a running cycle, so that no
    // cycle ever writes to a recorder that is being detached.
    bool setRecorder(FrameRecorder* recorder);
    // The size of the records the worker reads, once it has taken every mode
    // change sent to it before: what a recording that starts now receives.
    // Called from the GUI thread; waits for a running cycle.
    uint32_t recordSize();

    // Set from just before a request until its answer has been handled;
    // the GUI thread reads it to know when the line is free.
    std::atomic<bool> busy {false};

    static constexpr uint32_t readTimeoutMs = 300;
    // The status-bar text of a failed read, of either kind.
    static constexpr const char* readFailureText = "Error: Reading Frame";
    // Reads that have failed this long make the last target list a stale one.
    static constexpr int staleAfterMs = 1000;

    // Delay of the next cycle after one whose work took `elapsedMs`.
    static int rearmDelay(int32_t periodMs, uint32_t elapsedMs);

signals:
    void signalTimerStart();
    void signalTimerStop();
    void signalPlotTargetData(VRD5300_TargetList_t TargetList);
    void signalWriteStatusbar(QString Status);
    void signalWriteElapsedTime(uint32_t ElapsedTime);
    void signalUpdateBlockageDetection(bool blockage);
    // Reads of the module have begun to fail (true) or succeed again (false).
    void signalReadFailing(bool failing);
    // The last target list is no longer current: reads have failed for
    // staleAfterMs (true); false with the first read that succeeds after that.
    void signalTargetDataStale(bool stale);
    // The port's device node has gone after a failed read: the module was
    // unplugged. The worker sends no request from then on.
    void signalPortGone();

public slots:
    void slotTargetListTimeOut();
    void slotSetRawDataMode(bool enable);
    void slotSetAcquisition(bool enable);
    void slotStartTimer();

private:
    friend class TestSerialread;

    // In the worker thread, between cycles (recordSize).
    Q_INVOKABLE bool rawDataModeNow() const;

    void readRawData();
    void readTargetList();
    // What a read's result says about the line, whichever record it was.
    void readFailed();
    void readSucceeded();
    // Hands one record to the recorder; when it was not stored, the status
    // bar says so with `text`, and why when the recorder knows.
    void storeFrame(const void* data, uint nrOfBytes, const char* text);
    // Counts one cycle's working time and reports the mean every tenth cycle.
    void recordWorkingTime(uint32_t elapsedMs);

    QThread workerThread;
    // Set by the worker thread as its last act, read after the join: the
    // framework joins threads in a way the thread checker cannot see, so
    // this makes the order of the thread's end and the worker's deletion
    // visible to it.
    std::atomic<bool> workerThreadEnded {false};
    // Held for a whole cycle and by setRecorder. A standard mutex: the thread
    // checker follows it whether or not it was contended, which it cannot do
    // for the framework's.
    std::mutex mutex;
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
    QString portLocation;
    QElapsedTimer cycleClock;
    QElapsedTimer failingSince;
    bool readFailing = false;
    bool targetDataStale = false;
    bool portGone = false;
};
