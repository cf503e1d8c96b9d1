#ifndef PORTGATE_H
#define PORTGATE_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

// Lets the callers of one port in one at a time, in the order in which they
// came: a caller waits only for those queued before it, however fast another
// thread comes back for more. Once the port is closing nobody gets in any
// more, and those still queued leave at once.
class PortGate {
public:
    // true: the caller holds the port until leave(); false: the port is closing
    bool enter();
    void leave();

    // From now on every enter() fails, also those already waiting.
    void close();
    // After close(): returns once the caller inside, if any, has left.
    void waitIdle();

    // callers queued behind the one inside
    size_t waiting();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    uint64_t m_nextTicket = 0;
    uint64_t m_serving = 0;  // the ticket whose turn it is
    size_t m_waiting = 0;
    bool m_inside = false;
    bool m_closing = false;
};

#endif
