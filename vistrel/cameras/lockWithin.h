// Takes a std::mutex within a time limit. std::timed_mutex would wait in
// pthread_mutex_clocklock, which the thread checker does not see; a short
// poll of try_lock costs nothing at the rates these locks are taken.
#pragma once

#include <QDeadlineTimer>
#include <QThread>

#include <mutex>

inline bool lockWithin(std::mutex& mutex, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (mutex.try_lock())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::usleep(200);
    }
}
