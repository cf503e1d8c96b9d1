#include "serialread.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QTimer>

#include <cstring>

serialread::serialread(VRD5300Handle* handle)
    : QObject(nullptr)
    , handle(handle)
{
    // Queued signals need both names known before their first emission.
    registerAcquisitionMetaTypes();

    // A child moves with the worker, so the timer lives in the worker thread.
    cycleTimer = new QTimer(this);
    cycleTimer->setSingleShot(true);
    // A coarse timer may drift by 5 % of the period; the cycle is meant to
    // hold its 98 ms to the millisecond.
    cycleTimer->setTimerType(Qt::PreciseTimer);
    connect(cycleTimer, &QTimer::timeout, this, &serialread::slotTargetListTimeOut);
    // Timers can only be stopped in their own thread: stop it there as the
    // thread winds down, after its last cycle.
    connect(&workerThread, &QThread::finished, cycleTimer, &QTimer::stop, Qt::DirectConnection);

    moveToThread(&workerThread);
    workerThread.start(QThread::InheritPriority);
}

serialread::~serialread()
{
    emit signalTimerStop();
    // A cycle that is running finishes first; no further timer fires.
    workerThread.quit();
    if (!workerThread.wait(6000)) {
        workerThread.terminate();
        workerThread.wait();
    }
}

bool serialread::setRecorder(FrameRecorder* newRecorder)
{
    QMutexLocker lock(&mutex);
    recorder = newRecorder;
    return true;
}

int serialread::rearmDelay(int32_t periodMs, uint32_t elapsedMs)
{
    if (periodMs > 0 && uint32_t(periodMs) > elapsedMs)
        return int(uint32_t(periodMs) - elapsedMs);
    return 1;
}

void serialread::slotSetRawDataMode(bool enable)
{
    rawDataMode = enable;
}

void serialread::slotSetAcquisition(bool enable)
{
    acquisitionEnabled = enable;
}

void serialread::slotStartTimer()
{
    cycleTimer->start(cyclePeriodMs);
}

void serialread::slotTargetListTimeOut()
{
    QMutexLocker lock(&mutex);
    QElapsedTimer clock;
    clock.start();

    // Raw data is read under the same pause and busy flag as target lists:
    // the main window's own commands must never run beside a poll.
    if (acquisitionEnabled) {
        if (rawDataMode)
            readRawData();
        else
            readTargetList();
    }

    const auto elapsed = uint32_t(clock.elapsed());
    recordWorkingTime(elapsed);
    cycleTimer->start(rearmDelay(cyclePeriodMs, elapsed));
}

void serialread::readRawData()
{
    busy = true;
    const int rc = VRD5300_getRawData(handle, &rawData, VRD5300_DEVICE_ADDRESS, readTimeoutMs);
    busy = false;
    if (rc != VRD5300_OK) {
        qDebug().nospace() << "Err: VRD5300_getRawData " << rc;
        emit signalWriteStatusbar(QStringLiteral("Error: Reading Frame"));
        return;
    }
    if (recorder && !storeFrame(&rawData, sizeof rawData))
        emit signalWriteStatusbar(QStringLiteral("Error: Recording Frame"));
}

void serialread::readTargetList()
{
    busy = true;
    std::memset(&targetList, 0, sizeof targetList);
    const int rc = VRD5300_getTargetList(handle, &targetList, VRD5300_DEVICE_ADDRESS, readTimeoutMs);
    if (rc != VRD5300_OK) {
        qDebug().nospace() << "Err: VRD5300_getTargetList " << rc;
        busy = false;
        qDebug() << "TargetList error";
        return;
    }
    emit signalUpdateBlockageDetection(targetList.blockageFlag != 0);
    busy = false;
    emit signalPlotTargetData(targetList);
    if (recorder && !storeFrame(&targetList, sizeof targetList))
        emit signalWriteStatusbar(QStringLiteral("Recording Error..."));
}

bool serialread::storeFrame(const void* data, uint nrOfBytes)
{
    return recorder->saveFrame(static_cast<const char*>(data), nrOfBytes);
}

void serialread::recordWorkingTime(uint32_t elapsedMs)
{
    ++cycleCount;
    elapsedSum += int32_t(elapsedMs);
    if (cycleCount > 9) {
        cycleCount = 0;
        emit signalWriteElapsedTime(uint32_t(elapsedSum) / 10u);
        elapsedSum = 0;
    }
}
