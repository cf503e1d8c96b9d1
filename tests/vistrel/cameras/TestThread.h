// A thread of a test (an acquisition thread, a second client) whose end the
// thread checker can see: it is joined with std::thread, and its finishing
// is told by an atomic, so what it wrote is ordered before what the test
// reads afterwards. While waiting, the test's own events go on.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

class TestThread
{
public:
    explicit TestThread(std::function<void()> work)
        : thread([this, work] {
              work();
              finished.store(true, std::memory_order_release);
          })
    {
    }
    ~TestThread()
    {
        if (thread.joinable())
            thread.join();
    }

    bool wait(int timeoutMs = 30000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!finished.load(std::memory_order_acquire)) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        if (thread.joinable())
            thread.join();
        return true;
    }

private:
    std::atomic<bool> finished {false};
    std::thread thread;
};
