// The hand-over of a port between its callers: in arrival order, and closed
// to everyone at once.
#include "PortGate.h"

#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class tst_PortGate : public QObject {
    Q_OBJECT
private slots:
    void callersGetInInArrivalOrder();
    void closeTurnsAwayWaitersAndLaterCallers();
    void waitIdleWaitsForTheCallerInside();
};

void tst_PortGate::callersGetInInArrivalOrder()
{
    PortGate gate;
    QVERIFY(gate.enter());
    constexpr int callers = 6;
    std::mutex orderLock;
    std::vector<int> order;
    std::vector<std::thread> pool;
    for (int i = 0; i < callers; ++i) {
        pool.emplace_back([&, i] {
            QVERIFY(gate.enter());
            {
                const std::lock_guard<std::mutex> g(orderLock);
                order.push_back(i);
            }
            gate.leave();
        });
        QTRY_COMPARE(gate.waiting(), size_t(i + 1));  // queued before the next one starts
    }
    gate.leave();
    for (std::thread& t : pool)
        t.join();
    QCOMPARE(order, std::vector<int>({0, 1, 2, 3, 4, 5}));
    // one that comes back at once queues behind those already waiting
    QVERIFY(gate.enter());
    std::atomic<int> second{-1};
    std::thread other([&] {
        QVERIFY(gate.enter());
        second = 1;
        gate.leave();
    });
    QTRY_COMPARE(gate.waiting(), size_t(1));
    gate.leave();
    std::atomic<bool> againInside{false};
    std::thread again([&] {
        QVERIFY(gate.enter());
        againInside = true;
        QCOMPARE(second.load(), 1);
        gate.leave();
    });
    other.join();
    again.join();
    QVERIFY(againInside);
}

void tst_PortGate::closeTurnsAwayWaitersAndLaterCallers()
{
    PortGate gate;
    QVERIFY(gate.enter());
    std::atomic<int> refused{0};
    std::vector<std::thread> pool;
    for (int i = 0; i < 3; ++i)
        pool.emplace_back([&] {
            if (!gate.enter())
                ++refused;
            else
                gate.leave();
        });
    QTRY_COMPARE(gate.waiting(), size_t(3));
    gate.close();
    for (std::thread& t : pool)
        t.join();  // while the first caller is still inside
    QCOMPARE(refused.load(), 3);
    QVERIFY(!gate.enter());
    gate.leave();
    gate.waitIdle();
}

void tst_PortGate::waitIdleWaitsForTheCallerInside()
{
    PortGate gate;
    QVERIFY(gate.enter());
    std::atomic<bool> idle{false};
    gate.close();
    std::thread closer([&] {
        gate.waitIdle();
        idle = true;
    });
    // the closer is still waiting: it cannot return before leave()
    for (int i = 0; i < 20; ++i) {
        QVERIFY(!idle);
        std::this_thread::yield();
    }
    gate.leave();
    closer.join();
    QVERIFY(idle);
}

QTEST_GUILESS_MAIN(tst_PortGate)
#include "tst_PortGate.moc"
