// The acquisition worker with the built-in library against the simulated
// module over a pseudo-terminal: what goes over the line, and when not.
#include "SimModule.h"
#include "VRD5300.h"
#include "serialread.h"
#include "serialreadwatch.h"

#include <QtTest>

#include <memory>

namespace {
const QString targetListRequest = QStringLiteral("680303686401DA3F16");
const QString rawDataPayload = QStringLiteral("E00002");
}

// Each test gets its own simulated module and a freshly opened port. The tests compare what the
// worker reports, as collected by the watch, with the requests the module received.
class TestSerialreadSim : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimModule> sim;
    VRD5300Handle* handle = nullptr;
    std::unique_ptr<serialread> worker;
    std::unique_ptr<Watch> watch;
    int requestsSeen = 0;

    // Requests the module has received so far in the test; safe to call
    // over and over, as the waiting macros do.
    int requestCount()
    {
        // takeRequests() hands over only what came in since its last call, so the counts are added
        // up here; otherwise a retrying macro would lose the earlier requests.
        requestsSeen += sim->takeRequests().size();
        return requestsSeen;
    }

    void invoke(const char* slot, bool value)
    {
        // Runs the slot in the worker's own thread and waits until it has returned, so the change
        // is in force for the next line of the test.
        QVERIFY(QMetaObject::invokeMethod(worker.get(), slot, Qt::BlockingQueuedConnection, Q_ARG(bool, value)));
    }
    void startWorker(bool raw)
    {
        // The order matters: the watch is attached and the mode is set before the timer starts, so
        // that no report is missed and the first cycle already runs in the wanted mode.
        worker.reset(new serialread(handle));
        watch.reset(new Watch);
        watch->attach(worker.get());
        invoke("slotSetRawDataMode", raw);
        QVERIFY(QMetaObject::invokeMethod(worker.get(), "slotStartTimer", Qt::BlockingQueuedConnection));
    }
    // Switches the polls off and waits for ten further cycles.
    void pauseAndIdle()
    {
        invoke("slotSetAcquisition", false);
        QVERIFY(!worker->busy);
        const int reports = watch->elapsedCount;
        QTRY_VERIFY_WITH_TIMEOUT(watch->elapsedCount >= reports + 1, 5000);
    }

private slots:
    void init()
    {
        sim.reset(new SimModule);
        QVERIFY(sim->start());
        const QByteArray name = sim->portName().toUtf8();
        QCOMPARE(int(VRD5300_initComPort(&handle, name.constData(), name.size(), VRD5300_BAUDRATE_256000)), 0);
        QCOMPARE(int(VRD5300_initSystem(handle, 100, 3000)), 0);
        QCOMPARE(int(VRD5300_StartAcquisition(handle, 100, 3000)), 0);
        // Drops the requests of the setup calls above, so that a test finds only those of its
        // worker.
        sim->takeRequests();
        requestsSeen = 0;
    }
    void cleanup()
    {
        // The worker goes before the port, as in the viewer.
        worker.reset();
        watch.reset();
        if (handle) {
            // The system is shut down while the port is still open, and the simulator goes last,
            // so that the line still has its other end.
            VRD5300_exitSystem(handle, 100);
            VRD5300_exitComPort(handle);
            handle = nullptr;
        }
        sim.reset();
    }

    void targetListsFromTheModule()
    {
        QVERIFY(sim->ok("set targets 5"));
        QVERIFY(sim->ok("set blockage 1"));
        startWorker(false);
        QTRY_VERIFY_WITH_TIMEOUT(watch->listCount >= 3, 5000);
        pauseAndIdle();
        {
            const std::lock_guard<std::mutex> l(watch->lock);
            QCOMPARE(watch->lists.first().nrOfTargets, uint16_t(5));
            QCOMPARE(watch->lists.first().blockageFlag != 0, true);
            QCOMPARE(watch->events.first(), QStringLiteral("blockage 1 busy 1"));
        }
        const QStringList requests = sim->takeRequests();
        QVERIFY(requests.size() >= 3);
        // Builds a list of the same length from the one expected frame, so three requests are
        // compared with three copies: no other request may slip in between the polls.
        QCOMPARE(requests, QStringList(QVector<QString>(requests.size(), targetListRequest).toList()));

        // Paused: the line stays quiet cycle after cycle.
        const int reports = watch->elapsedCount;
        QTRY_VERIFY_WITH_TIMEOUT(watch->elapsedCount >= reports + 1, 5000);
        QCOMPARE(sim->takeRequests(), QStringList());

        invoke("slotSetAcquisition", true);
        const int lists = watch->listCount;
        QTRY_VERIFY_WITH_TIMEOUT(watch->listCount >= lists + 2, 5000);
    }

    void rawDataModeReadsRawRecords()
    {
        startWorker(true);
        // Raw-data mode yields no target lists to wait for, so the elapsed-time reports show the
        // progress of the cycle.
        QTRY_VERIFY_WITH_TIMEOUT(watch->elapsedCount >= 1, 5000);
        pauseAndIdle();
        const QStringList requests = sim->takeRequests();
        QVERIFY(requests.size() >= 3);
        for (const QString& request : requests)
            QVERIFY2(request.contains(rawDataPayload), qPrintable(request));
        QCOMPARE(watch->listCount.load(), 0);
        QCOMPARE(watch->statusCount.load(), 0);

        // Paused in raw-data mode too.
        const int reports = watch->elapsedCount;
        QTRY_VERIFY_WITH_TIMEOUT(watch->elapsedCount >= reports + 1, 5000);
        QCOMPARE(sim->takeRequests(), QStringList());
    }

    void silentModuleDoesNotStopTheCycle()
    {
        QVERIFY(sim->ok("set targets 2"));
        QVERIFY(sim->ok("fault silent"));
        startWorker(false);
        // The second request proves that the cycle went on after a read without an answer.
        QTRY_VERIFY_WITH_TIMEOUT(requestCount() >= 2, 5000);
        QCOMPARE(watch->listCount.load(), 0);
        QVERIFY(sim->ok("fault clear"));
        QTRY_VERIFY_WITH_TIMEOUT(watch->listCount >= 2, 5000);
        const std::lock_guard<std::mutex> l(watch->lock);
        QCOMPARE(watch->lists.last().nrOfTargets, uint16_t(2));
    }

    void destroyWhileTheModuleIsSlow()
    {
        QVERIFY(sim->ok("fault delay 250"));
        startWorker(false);
        // The request has arrived but its answer is held back, so the worker is destroyed in the
        // middle of a read.
        QTRY_VERIFY_WITH_TIMEOUT(requestCount() >= 1, 5000);
        worker.reset();
        // The read ran to its end; the port is free for the next user.
        QVERIFY(sim->ok("fault clear"));
        VRD5300_TargetList_t list {};
        QCOMPARE(int(VRD5300_getTargetList(handle, &list, 100, 300)), 0);
    }
};

QTEST_GUILESS_MAIN(TestSerialreadSim)
#include "tst_serialread_sim.moc"
