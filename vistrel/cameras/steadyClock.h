// Milliseconds of one monotonic clock that every thread reads alike: the
// time a picture was taken, and how old it is when it is shown or recorded.
#pragma once

#include <QtGlobal>

#include <chrono>

inline qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
