// The acquisition worker against the scriptable fake of the library: cadence,
// order of signals, pause and busy flag, the recorder, failures and destruction.
#include "FakeRadarlink.h"
#include "serialread.h"
#include "serialreadwatch.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <mutex>

#include <atomic>
#include <memory>
#include <utility>

// Stands in for the recorder: keeps what it is handed, or refuses it.
class FakeRecorder : public FrameRecorder
{
public:
    std::atomic<bool> refuse {false};

    // Counts the call before it decides, so count() includes refused frames and stored() does not.
    // The bytes are copied, so the caller may reuse its buffer after the return.
    bool saveFrame(const char* pStartData, uint nrOfBytes) override
    {
        const std::lock_guard<std::mutex> l(lock);
        ++calls;
        if (refuse)
            return false;
        frames << QByteArray(pStartData, int(nrOfBytes));
        return true;
    }
    int count() const
    {
        const std::lock_guard<std::mutex> l(lock);
        return calls;
    }
    int stored() const
    {
        const std::lock_guard<std::mutex> l(lock);
        return frames.size();
    }
    // Hands the frames over and leaves the list empty: stored() starts again from 0, while count()
    // keeps its value.
    QList<QByteArray> takeFrames()
    {
        const std::lock_guard<std::mutex> l(lock);
        return std::exchange(frames, {});
    }

private:
    mutable std::mutex lock;
    int calls = 0;
    QList<QByteArray> frames;
};

// The worker runs its cycles in its own thread, the tests run in the main thread. Results come
// back through the direct connections of Watch and the call counts of the fake, both of which can
// be polled while cycles go on. A test that needs a settled state first pauses the worker with a
// blocking call.
class TestSerialread : public QObject
{
    Q_OBJECT

private:
    // One fake for the whole process, so init() and cleanup() reset it to keep delays, results and
    // counts from reaching the next test.
    FakeRadarlink& fake = FakeRadarlink::instance();
    std::unique_ptr<serialread> worker;
    std::unique_ptr<Watch> watch;

    // The Watch is attached before start() so that it hears the first cycle. On a repeated call
    // the old worker goes before the old Watch, which its emissions write to.
    void create()
    {
        worker.reset(new serialread(fake.handle()));
        watch.reset(new Watch);
        watch->attach(worker.get());
    }
    // The blocking call returns once the slot has run in the worker thread. A failing QVERIFY in
    // here ends just this helper, not the test that calls it.
    void start()
    {
        QVERIFY(QMetaObject::invokeMethod(worker.get(), "slotStartTimer", Qt::BlockingQueuedConnection));
    }
    // The slot runs in the worker thread, so it waits for a running cycle to end. Once a switch to
    // pause has returned, no read is under way and the read counts stand still. Do not hold the
    // Watch's lock here: an emission waiting for it would keep the cycle, and so this call, from
    // ending.
    void invoke(const char* slot, bool value)
    {
        QVERIFY(QMetaObject::invokeMethod(worker.get(), slot, Qt::BlockingQueuedConnection, Q_ARG(bool, value)));
    }
    // Runs between two cycles in the worker thread.
    int timerInterval()
    {
        // -1 stands for a timer that is not running. The lambda may refer to the local variable
        // because the call blocks until it has run.
        int interval = -1;
        QMetaObject::invokeMethod(
            worker.get(), [&] { interval = worker->cycleTimer->isActive() ? worker->cycleTimer->interval() : -1; },
            Qt::BlockingQueuedConnection);
        return interval;
    }
    // The braces zero the unused targets, so that two lists made here are equal byte by byte over
    // the whole structure.
    static VRD5300_TargetList_t sampleList(uint16_t blockage)
    {
        VRD5300_TargetList_t list {};
        list.nrOfTargets = 2;
        list.blockageFlag = blockage;
        list.targets[0] = {12.5f, -1.25f, 40.0f, 3.0f};
        list.targets[1] = {30.0f, 2.0f, 20.5f, 7.5f};
        return list;
    }

private slots:
    void init()
    {
        fake.reset();
    }
    void cleanup()
    {
        // The worker goes first: its destructor may still let a cycle end, and that cycle writes
        // to the Watch and calls the fake.
        worker.reset();
        watch.reset();
        fake.reset();
    }

    // The delay is what is left of the period, but at least 1 ms: 98 - 30 gives 68, while 98
    // leaves 0 and is raised to 1. The elapsed time is unsigned, so a plain 98 - 150 would wrap to
    // a huge delay instead of going negative.
    void rearmDelay_data()
    {
        QTest::addColumn<uint>("elapsed");
        QTest::addColumn<int>("delay");
        QTest::newRow("idle") << 0u << 98;
        QTest::newRow("30 ms of work") << 30u << 68;
        QTest::newRow("97 ms") << 97u << 1;
        QTest::newRow("whole period") << 98u << 1;
        QTest::newRow("overrun") << 150u << 1;
        QTest::newRow("time-out and more") << 400u << 1;
    }
    void rearmDelay()
    {
        QFETCH(uint, elapsed);
        QFETCH(int, delay);
        QCOMPARE(serialread::rearmDelay(98, elapsed), delay);
    }

    // recordWorkingTime() is called directly on a worker that was not started, so no cycle of its
    // own adds a time.
    void meanWorkingTimeEveryTenCycles()
    {
        create();
        QSignalSpy spy(worker.get(), &serialread::signalWriteElapsedTime);
        const uint32_t times[] = {40, 41, 42, 43, 44, 45, 46, 47, 48, 23}; // 419 in all
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 10; ++i) {
                QCOMPARE(spy.count(), round);
                worker->recordWorkingTime(times[i]);
            }
            QCOMPARE(spy.count(), round + 1);
            // 419 / 10 is 41.9 and is cut to 41. The second round gives the same only if the sum
            // and the counter start again from 0 after a report.
            QCOMPARE(spy.last().at(0).value<uint32_t>(), uint32_t(41));
        }
    }

    void firstCycleWaitsOnePeriod()
    {
        create();
        start();
        QCOMPARE(fake.count("getTargetList"), 0);
        QCOMPARE(timerInterval(), 98);
        QVERIFY(fake.waitForCalls("getTargetList", 3, 5000));
        QCOMPARE(fake.calls().first(), QStringLiteral("getTargetList(100)"));
        QCOMPARE(serialread::readTimeoutMs, 300u);
    }

    // The bounds apply to the timer after a cycle. 30 ms of work leave at most 98 - 30 = 68 ms,
    // less if the cycle took longer; 120 ms overrun the period and leave the least delay of 1.
    void slowCycleRearms_data()
    {
        QTest::addColumn<int>("workMs");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::newRow("30 ms read") << 30 << 1 << 68;
        QTest::newRow("120 ms read") << 120 << 1 << 1;
    }
    void slowCycleRearms()
    {
        QFETCH(int, workMs);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        fake.setDelay("getTargetList", workMs);
        create();
        start();
        QTRY_VERIFY_WITH_TIMEOUT(watch->listCount >= 1, 5000);
        // Answered between cycles, when the timer is set again, even if the cycle that sent the
        // list is still running now. A timer left stopped would give -1 and fail the lower bound.
        const int interval = timerInterval();
        QVERIFY2(interval >= lowest && interval <= highest, qPrintable(QString::number(interval)));
    }

    // The blockage goes out while the busy flag is still up, the list after it is down, so whoever
    // reacts to the list finds the flag cleared.
    void blockageBeforeListAndBusyCleared()
    {
        fake.setTargetList(sampleList(1));
        fake.setDelay("getTargetList", 20);
        create();
        start();
        QTRY_VERIFY_WITH_TIMEOUT(watch->listCount >= 2, 5000);
        invoke("slotSetAcquisition", false);
        const std::lock_guard<std::mutex> l(watch->lock);
        QCOMPARE(watch->events.mid(0, 4),
                 QStringList({"blockage 1 busy 1", "list 2 busy 0", "blockage 1 busy 1", "list 2 busy 0"}));
        const auto list = watch->lists.first();
        const auto sent = sampleList(1);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&list), sizeof list),
                 QByteArray(reinterpret_cast<const char*>(&sent), sizeof sent));
    }

    // Qt copies the arguments of a queued signal, so the list type must be known to the meta-type
    // system or no list would arrive.
    void listsCrossThreadsQueued()
    {
        fake.setTargetList(sampleList(0));
        create();
        // The way the main window connects: automatic, hence queued into this thread.
        QList<VRD5300_TargetList_t> received;
        QList<bool> blockage;
        // Lives in the test's thread, so the lambdas run there, in the event loop of the wait
        // below, and the lists need no lock. Declared after them, it is destroyed first and takes
        // the connections along.
        QObject receiver;
        connect(worker.get(), &serialread::signalPlotTargetData, &receiver,
                [&](VRD5300_TargetList_t list) { received << list; });
        connect(worker.get(), &serialread::signalUpdateBlockageDetection, &receiver,
                [&](bool b) { blockage << b; });
        start();
        QTRY_VERIFY_WITH_TIMEOUT(received.size() >= 2, 5000);
        QCOMPARE(received.first().targets[1].range, 30.0f);
        QVERIFY(blockage.size() >= received.size());
        QCOMPARE(blockage.first(), false);
    }

    void failedReadEmitsNoList()
    {
        fake.setResult("getTargetList", VRD5300_ERR_NO_VALID_ANSWER);
        // ignoreMessage() also demands the message: the test fails if it does not come. 27 is the
        // number of the error code set above.
        QTest::ignoreMessage(QtDebugMsg, "Err: VRD5300_getTargetList 27");
        QTest::ignoreMessage(QtDebugMsg, "TargetList error");
        create();
        start();
        // Every failure stays in its cycle: the chain goes on.
        QVERIFY(fake.waitForCalls("getTargetList", 3, 5000));
        // Has to come before the failures last long enough for a stale report, which the list of
        // events below would then contain.
        invoke("slotSetAcquisition", false);
        const std::lock_guard<std::mutex> l(watch->lock);
        // The line is said to fail once; the status bar hears of every failure.
        QCOMPARE(watch->events, QStringList {"failing 1"});
        QCOMPARE(watch->status, QStringList(QVector<QString>(fake.count("getTargetList"), "Error: Reading Frame").toList()));
        QCOMPARE(worker->busy.load(), false);
    }

    // A line that fails for more than a second makes the last list stale;
    // the first read that works again says so before its list.
    void failuresMakeTheListStaleUntilAReadWorks_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::newRow("target lists") << false;
        QTest::newRow("raw data") << true;
    }
    void failuresMakeTheListStaleUntilAReadWorks()
    {
        QFETCH(bool, raw);
        const char* function = raw ? "getRawData" : "getTargetList";
        fake.setTargetList(sampleList(0));
        create();
        invoke("slotSetRawDataMode", raw);
        start();
        QVERIFY(fake.waitForCalls(function, 2, 5000));
        fake.setResult(function, VRD5300_ERR_NO_VALID_ANSWER);
        QTRY_VERIFY_WITH_TIMEOUT(watch->lineCount >= 2, 10000);
        {
            const std::lock_guard<std::mutex> l(watch->lock);
            QCOMPARE(watch->line, (QStringList {"failing 1", "stale 1"}));
            // Counted from the start of the first failing cycle, which comes
            // before its report by about the read's own time.
            QVERIFY2(watch->lineAt[1] - watch->lineAt[0] >= serialread::staleAfterMs - int(serialread::readTimeoutMs),
                     qPrintable(QString::number(watch->lineAt[1] - watch->lineAt[0])));
            QVERIFY(watch->statusCount >= 2);
            QCOMPARE(watch->status.last(), QStringLiteral("Error: Reading Frame"));
        }
        const int lists = watch->listCount;
        fake.setResult(function, VRD5300_OK);
        QTRY_VERIFY_WITH_TIMEOUT(watch->lineCount >= 4, 5000);
        if (!raw)
            QTRY_VERIFY_WITH_TIMEOUT(watch->listCount > lists, 5000);
        invoke("slotSetAcquisition", false);
        const std::lock_guard<std::mutex> l(watch->lock);
        QCOMPARE(watch->line, (QStringList {"failing 1", "stale 1", "stale 0", "failing 0"}));
        if (!raw) {
            // The two reports on the line come directly before the signals of the read that
            // worked. Raw data has no such signals to compare with.
            const int back = watch->events.indexOf("failing 0");
            QCOMPARE(watch->events.mid(back - 1, 3), (QStringList {"stale 0", "failing 0", "blockage 0 busy 1"}));
        }
    }

    void shortFailureIsNotStale()
    {
        QTest::ignoreMessage(QtDebugMsg, "Err: VRD5300_getTargetList 27");
        QTest::ignoreMessage(QtDebugMsg, "TargetList error");
        fake.failCall("getTargetList", VRD5300_ERR_NO_VALID_ANSWER, 2);
        create();
        start();
        QVERIFY(fake.waitForCalls("getTargetList", 4, 5000));
        invoke("slotSetAcquisition", false);
        QCOMPARE(watch->lineEvents(), (QStringList {"failing 1", "failing 0"}));
    }

    // A port whose device node has gone is not read again; one that is
    // still there is, however long it fails.
    void goneDeviceNodeEndsTheRequests()
    {
        QTemporaryDir dir;
        // A plain file serves as the node. What ends the requests is that its path is gone while
        // reads fail; with the path present, three failures do not.
        const QString node = dir.filePath("ttyVRD");
        QFile file(node);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        fake.setResult("getTargetList", VRD5300_ERR_NO_VALID_ANSWER);
        worker.reset(new serialread(fake.handle(), node));
        watch.reset(new Watch);
        watch->attach(worker.get());
        start();
        QVERIFY(fake.waitForCalls("getTargetList", 3, 5000));
        QVERIFY(!watch->lineEvents().contains("port gone"));

        QVERIFY(QFile::remove(node));
        QTRY_VERIFY_WITH_TIMEOUT(watch->lineEvents().contains("port gone"), 5000);
        const int reads = fake.count("getTargetList");
        // Cycles go on without requests, and the news comes once.
        const int reports = watch->elapsedCount;
        // One report comes per ten cycles, so two more take 11 to 20 cycles, at most about 2 s at
        // 98 ms each.
        QTRY_VERIFY_WITH_TIMEOUT(watch->elapsedCount >= reports + 2, 6000);
        QCOMPARE(fake.count("getTargetList"), reads);
        QCOMPARE(watch->lineEvents().count("port gone"), 1);
    }

    // The pause stops the requests, while the timer chain and its time reports go on, which is why
    // resuming needs no new start.
    void pauseStopsRequestsNotCycles()
    {
        create();
        start();
        QVERIFY(fake.waitForCalls("getTargetList", 2, 5000));
        invoke("slotSetAcquisition", false);
        const int before = fake.count("getTargetList");
        // Twenty idle cycles, still counted and reported.
        const int reports = watch->elapsedCount;
        QTRY_VERIFY_WITH_TIMEOUT(watch->elapsedCount >= reports + 2, 6000);
        QCOMPARE(fake.count("getTargetList"), before);
        QCOMPARE(fake.count("getRawData"), 0);
        QCOMPARE(worker->busy.load(), false);
        invoke("slotSetAcquisition", true);
        QVERIFY(fake.waitForCalls("getTargetList", before + 2, 5000));
    }

    void rawDataModeHonoursPause()
    {
        create();
        invoke("slotSetRawDataMode", true);
        invoke("slotSetAcquisition", false);
        start();
        QTRY_VERIFY_WITH_TIMEOUT(watch->elapsedCount >= 1, 5000);
        QCOMPARE(fake.count("getRawData"), 0);
        QCOMPARE(fake.count("getTargetList"), 0);

        invoke("slotSetAcquisition", true);
        QVERIFY(fake.waitForCalls("getRawData", 2, 5000));
        QCOMPARE(fake.count("getTargetList"), 0);
        invoke("slotSetRawDataMode", false);
        const int raw = fake.count("getRawData");
        QVERIFY(fake.waitForCalls("getTargetList", 1, 5000));
        QCOMPARE(fake.count("getRawData"), raw);
        // Raw data goes to the recorder only, never to the plot.
        QVERIFY(watch->listCount <= fake.count("getTargetList"));
    }

    void busyDuringRead_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QString>("function");
        QTest::newRow("target list") << false << "getTargetList";
        QTest::newRow("raw data") << true << "getRawData";
    }
    void busyDuringRead()
    {
        QFETCH(bool, raw);
        QFETCH(QString, function);
        fake.setDelay(function, 600);
        create();
        invoke("slotSetRawDataMode", raw);
        QVERIFY(!worker->busy);
        start();
        QVERIFY(fake.waitForCalls(function, 1, 5000));
        // This relies on waitForCalls() returning when the read begins, not when it ends.
        QVERIFY(worker->busy);
        invoke("slotSetAcquisition", false);
        // The pause takes effect between cycles, and then the line is free.
        QVERIFY(!worker->busy);
        // The first read took 600 ms and the next cycle was due almost at once, yet the pause came
        // before it.
        QCOMPARE(fake.count(function), 1);
    }

    // What the main window does before a command of its own: switch the
    // polls off, wait for the busy flag, then use the line alone.
    void pauseHandshakeKeepsTheLineFree_data()
    {
        busyDuringRead_data();
    }
    void pauseHandshakeKeepsTheLineFree()
    {
        QFETCH(bool, raw);
        QFETCH(QString, function);
        fake.setDelay(function, 60);
        create();
        invoke("slotSetRawDataMode", raw);
        start();
        QVERIFY(fake.waitForCalls(function, 2, 5000));

        // Queued, not blocking: the call returns before the pause has taken effect, so the busy
        // flag has to be watched.
        QVERIFY(QMetaObject::invokeMethod(worker.get(), "slotSetAcquisition", Qt::QueuedConnection, Q_ARG(bool, false)));
        // Waits before the first look. Right after the call the worker may be between two reads,
        // with the flag down and the pause still in its queue; 100 ms are just over one period of
        // 98.
        do
            QTest::qWait(100);
        while (worker->busy);
        QTest::qWait(500);

        fake.reset();
        fake.setDelay("readDSPTemperature", 300);
        int16_t temperature = 0;
        uint16_t second = 0;
        QCOMPARE(VRD5300_readDSPTemperature(fake.handle(), &temperature, &second, 100, 1000), VRD5300_OK);
        // The command takes 300 ms, long enough for three periods of 98 ms in which a stray read
        // would show.
        QCOMPARE(fake.count(function), 0);
        QCOMPARE(fake.maxConcurrent(), 1);
    }

    void rawReadFailureReported()
    {
        fake.setResult("getRawData", VRD5300_ERR_RAW_DATA_FORMAT);
        QTest::ignoreMessage(QtDebugMsg, "Err: VRD5300_getRawData 32");
        create();
        invoke("slotSetRawDataMode", true);
        start();
        QTRY_VERIFY_WITH_TIMEOUT(watch->statusCount >= 1, 5000);
        invoke("slotSetAcquisition", false);
        const std::lock_guard<std::mutex> l(watch->lock);
        QCOMPARE(watch->status.first(), QStringLiteral("Error: Reading Frame"));
        QCOMPARE(watch->listCount.load(), 0);
    }

    // -- the recorder: attaching, storing, detaching --

    void recorderStoresEveryRecord_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::addColumn<int>("size");
        QTest::newRow("target lists") << false << int(sizeof(VRD5300_TargetList_t));
        QTest::newRow("raw data") << true << int(sizeof(VRD5300_RawData_t));
    }
    void recorderStoresEveryRecord()
    {
        QFETCH(bool, raw);
        QFETCH(int, size);
        VRD5300_RawData_t rawRecord {};
        // Values are set inside the record and in its last sample, so that a record cut short or
        // shifted would differ.
        rawRecord.nrOfSamples = 256;
        rawRecord.fa[7].real = -1234;
        rawRecord.fb[255].imag = 4321;
        fake.setRawData(rawRecord);
        fake.setTargetList(sampleList(1));
        FakeRecorder recorder;
        create();
        invoke("slotSetRawDataMode", raw);
        // Attached before the start, so that each read has its frame and the two numbers can be
        // compared at the end.
        QVERIFY(worker->setRecorder(&recorder));
        start();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.count() >= 3, 5000);
        // Between two cycles: no read is under way from here on.
        invoke("slotSetAcquisition", false);
        // The recorder is a local variable and goes before the worker, which cleanup() destroys,
        // so it must be detached here.
        QVERIFY(worker->setRecorder(nullptr));

        const QList<QByteArray> frames = recorder.takeFrames();
        const VRD5300_TargetList_t list = sampleList(1);
        const QByteArray expected = raw ? QByteArray(reinterpret_cast<const char*>(&rawRecord), sizeof rawRecord)
                                        : QByteArray(reinterpret_cast<const char*>(&list), sizeof list);
        for (const QByteArray& frame : frames) {
            QCOMPARE(frame.size(), size);
            QCOMPARE(frame, expected);
        }
        // One frame per successful read, and nothing in the status bar.
        QCOMPARE(frames.size(), fake.count(raw ? "getRawData" : "getTargetList"));
        const std::lock_guard<std::mutex> l(watch->lock);
        QCOMPARE(watch->status, QStringList());
    }

    void failedStoreIsReportedAndKeepsTheRecorder_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QString>("text");
        QTest::newRow("target lists") << false << "Recording Error...";
        QTest::newRow("raw data") << true << "Error: Recording Frame";
    }
    void failedStoreIsReportedAndKeepsTheRecorder()
    {
        QFETCH(bool, raw);
        QFETCH(QString, text);
        FakeRecorder recorder;
        recorder.refuse = true;
        create();
        invoke("slotSetRawDataMode", raw);
        worker->setRecorder(&recorder);
        start();
        QTRY_VERIFY_WITH_TIMEOUT(watch->statusCount >= 2, 5000);
        // The next cycle stores again.
        recorder.refuse = false;
        const int refused = recorder.count();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.stored() >= 1, 5000);
        QVERIFY(recorder.count() > refused);
        // Detached before the lock is taken, because setRecorder() can wait for a cycle that needs
        // that lock to emit.
        worker->setRecorder(nullptr);
        const std::lock_guard<std::mutex> l(watch->lock);
        QCOMPARE(watch->status.first(), text);
    }

    void failedReadStoresNothing()
    {
        fake.setResult("getTargetList", VRD5300_ERR_NO_VALID_ANSWER);
        QTest::ignoreMessage(QtDebugMsg, "Err: VRD5300_getTargetList 27");
        QTest::ignoreMessage(QtDebugMsg, "TargetList error");
        FakeRecorder recorder;
        create();
        worker->setRecorder(&recorder);
        start();
        QVERIFY(fake.waitForCalls("getTargetList", 2, 5000));
        worker->setRecorder(nullptr);
        QCOMPARE(recorder.count(), 0);
    }

    // Detaching while a cycle runs returns only after that cycle, with its
    // frame stored; from then on nothing reaches the recorder, which may go
    // at once.
    void detachingWaitsForTheRunningCycle()
    {
        fake.setDelay("getTargetList", 300);
        fake.setTargetList(sampleList(0));
        auto recorder = std::make_unique<FakeRecorder>();
        create();
        worker->setRecorder(recorder.get());
        start();
        QVERIFY(fake.waitForCalls("getTargetList", 1, 5000));
        QCOMPARE(recorder->count(), 0);
        QVERIFY(worker->setRecorder(nullptr));
        // The cycle held the lock through its emissions and its store.
        QVERIFY(watch->listCount >= 1);
        QCOMPARE(recorder->count(), watch->listCount.load());
        const int stored = recorder->count();
        // Destroyed while the worker runs on: a later cycle that still used the pointer would
        // touch freed memory.
        recorder.reset();
        fake.setDelay("getTargetList", 0);
        const int reads = fake.count("getTargetList");
        QVERIFY(fake.waitForCalls("getTargetList", reads + 2, 5000));
        QTRY_VERIFY_WITH_TIMEOUT(watch->listCount >= stored + 2, 5000);
    }

    void attachingTakesEffectFromTheNextCycle()
    {
        fake.setDelay("getTargetList", 300);
        FakeRecorder recorder;
        create();
        start();
        QVERIFY(fake.waitForCalls("getTargetList", 1, 5000));
        // Attached while the first read runs: that read was not taken with a
        // recorder in view, but it ends before the call returns.
        worker->setRecorder(&recorder);
        const int before = recorder.count();
        // 0 or 1, depending on whether the running cycle still handed over its frame; the test
        // accepts both.
        QVERIFY(before <= 1);
        // Of three reads, at least one began after the recorder was attached.
        QVERIFY(fake.waitForCalls("getTargetList", 3, 5000));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.count() >= before + 1, 5000);
        worker->setRecorder(nullptr);
    }

    void destroyDuringSlowRead()
    {
        fake.setDelay("getTargetList", 300);
        fake.setTargetList(sampleList(0));
        create();
        start();
        QVERIFY(fake.waitForCalls("getTargetList", 1, 5000));
        worker.reset();
        // The read ran to its end and was handed on; nothing follows it.
        QCOMPARE(watch->listCount.load(), 1);
        QCOMPARE(watch->stopCount.load(), 1);
        // More than two periods: a cycle that outlived the worker would have read by now.
        QTest::qWait(250);
        QCOMPARE(fake.count("getTargetList"), 1);
    }

    // Covers a worker that was not started, then one destroyed within its first period, before its
    // first read.
    void destroyIdleWorker()
    {
        create();
        worker.reset();
        create();
        start();
        worker.reset();
        QTest::qWait(150);
        QCOMPARE(fake.count("getTargetList"), 0);
    }
};

// Needs no display, but the event loop of QCoreApplication, in which the waits deliver queued
// signals.
QTEST_GUILESS_MAIN(TestSerialread)
#include "tst_serialread.moc"
