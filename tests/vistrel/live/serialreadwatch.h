// Records what an acquisition worker emits, for the worker's tests.
#pragma once

#include "serialread.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <mutex>

#include <atomic>

// Collects the worker's signals in the worker thread itself (direct
// connections), so that nothing waits on a queue the test does not run.
struct Watch {
    // Guards the lists, which the worker thread fills while the test thread reads them.
    mutable std::mutex lock;
    QStringList events;
    QList<VRD5300_TargetList_t> lists;
    QStringList status;
    QList<uint32_t> elapsed;
    // The counts are atomic so that a test can poll them without the lock. Where a count has a
    // list, it rises after the append and under the same lock, so whoever sees the count and then
    // takes the lock finds the entry.
    std::atomic<int> listCount {0};
    std::atomic<int> statusCount {0};
    std::atomic<int> elapsedCount {0};
    std::atomic<int> stopCount {0};
    // What the worker said about the line, with the milliseconds since attach().
    QStringList line;
    // Runs parallel to line: entry i is the time of line[i], as said() appends both under one
    // lock.
    QList<qint64> lineAt;
    std::atomic<int> lineCount {0};
    QElapsedTimer clock;

    // Takes the lock itself and returns a copy. A caller that already holds the lock would hang,
    // since std::mutex is not recursive.
    QStringList lineEvents() const
    {
        const std::lock_guard<std::mutex> l(lock);
        return line;
    }

    // Call it before the cycles start, as earlier signals are not recorded. The connections hold a
    // bare pointer to this Watch and end with the worker, so the worker must be destroyed first.
    void attach(serialread* worker)
    {
        clock.start();
        auto said = [this](const QString& event) {
            const std::lock_guard<std::mutex> l(lock);
            line << event;
            lineAt << clock.elapsed();
            events << event;
            ++lineCount;
        };
        QObject::connect(worker, &serialread::signalReadFailing, worker,
                         [said](bool failing) { said(QStringLiteral("failing %1").arg(failing)); }, Qt::DirectConnection);
        QObject::connect(worker, &serialread::signalTargetDataStale, worker,
                         [said](bool stale) { said(QStringLiteral("stale %1").arg(stale)); }, Qt::DirectConnection);
        QObject::connect(worker, &serialread::signalPortGone, worker,
                         [said] { said(QStringLiteral("port gone")); }, Qt::DirectConnection);
        QObject::connect(worker, &serialread::signalUpdateBlockageDetection, worker, [this, worker](bool blockage) {
            const std::lock_guard<std::mutex> l(lock);
            events << QStringLiteral("blockage %1 busy %2").arg(blockage).arg(worker->busy.load());
        }, Qt::DirectConnection);
        // The busy flag is read at the moment of emission, so the event shows whether it was
        // already down when the list went out.
        QObject::connect(worker, &serialread::signalPlotTargetData, worker, [this, worker](VRD5300_TargetList_t list) {
            const std::lock_guard<std::mutex> l(lock);
            events << QStringLiteral("list %1 busy %2").arg(list.nrOfTargets).arg(worker->busy.load());
            lists << list;
            ++listCount;
        }, Qt::DirectConnection);
        QObject::connect(worker, &serialread::signalWriteStatusbar, worker, [this](QString text) {
            const std::lock_guard<std::mutex> l(lock);
            status << text;
            ++statusCount;
        }, Qt::DirectConnection);
        QObject::connect(worker, &serialread::signalWriteElapsedTime, worker, [this](uint32_t ms) {
            const std::lock_guard<std::mutex> l(lock);
            elapsed << ms;
            ++elapsedCount;
        }, Qt::DirectConnection);
        QObject::connect(worker, &serialread::signalTimerStop, worker, [this] { ++stopCount; }, Qt::DirectConnection);
    }
};
