#include "serialread.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstring>

serialread::serialread(VRD5300Handle* handle, const QString& portLocation)
    : QObject(nullptr)
    , handle(handle)
    , portLocation(portLocation)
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
    connect(&workerThread, &QThread::finished, cycleTimer,
            [this] { workerThreadEnded.store(true, std::memory_order_release); }, Qt::DirectConnection);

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
    workerThreadEnded.load(std::memory_order_acquire);
}

bool serialread::setRecorder(FrameRecorder* newRecorder)
{
    const std::lock_guard<std::mutex> lock(mutex);
    recorder = newRecorder;
    return true;
}

uint32_t serialread::recordSize()
{
    // Queued behind every mode change, so it answers with the mode the next
    // cycle reads in.
    bool raw = false;
    QMetaObject::invokeMethod(this, "rawDataModeNow", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, raw));
    return raw ? uint32_t(sizeof(VRD5300_RawData_t)) : uint32_t(sizeof(VRD5300_TargetList_t));
}

bool serialread::rawDataModeNow() const
{
    return rawDataMode;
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
    const std::lock_guard<std::mutex> lock(mutex);
    cycleClock.start();

    // Raw data is read under the same pause and busy flag as target lists:
    // the main window's own commands must never run beside a poll.
    if (acquisitionEnabled && !portGone) {
        if (rawDataMode)
            readRawData();
        else
            readTargetList();
    }

    const auto elapsed = uint32_t(cycleClock.elapsed());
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
        readFailed();
        return;
    }
    readSucceeded();
    storeFrame(&rawData, sizeof rawData, "Error: Recording Frame");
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
        readFailed();
        return;
    }
    readSucceeded();
    emit signalUpdateBlockageDetection(targetList.blockageFlag != 0);
    busy = false;
    emit signalPlotTargetData(targetList);
    storeFrame(&targetList, sizeof targetList, "Recording Error...");
}

void serialread::readFailed()
{
    // Said again with every failure, so that it stays in view while they last.
    emit signalWriteStatusbar(QString::fromLatin1(readFailureText));
    if (!readFailing) {
        readFailing = true;
        // The line has been failing since this cycle began.
        failingSince = cycleClock;
        emit signalReadFailing(true);
    }
    if (!targetDataStale && failingSince.elapsed() >= staleAfterMs) {
        targetDataStale = true;
        emit signalTargetDataStale(true);
    }
    // An unplugged bridge takes its device node with it; a module that is
    // merely silent leaves it in place and is tried again.
    if (!portGone && !portLocation.isEmpty() && !QFileInfo::exists(portLocation)) {
        portGone = true;
        emit signalPortGone();
    }
}

void serialread::readSucceeded()
{
    if (!readFailing)
        return;
    readFailing = false;
    if (targetDataStale) {
        targetDataStale = false;
        emit signalTargetDataStale(false);
    }
    emit signalReadFailing(false);
}

void serialread::storeFrame(const void* data, uint nrOfBytes, const char* text)
{
    if (!recorder || recorder->saveFrame(static_cast<const char*>(data), nrOfBytes))
        return;
    const QString why = recorder->failureText();
    emit signalWriteStatusbar(why.isEmpty() ? QString::fromLatin1(text) : QStringLiteral("Recording Error: ") + why);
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
