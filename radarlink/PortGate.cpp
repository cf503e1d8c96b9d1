/*
 * Hands the port over by numbered tickets: enter() draws one and sleeps until m_serving reaches
 * it, leave() raises m_serving by one, and shutting down is close() followed by waitIdle().
 */
#include "PortGate.h"

bool PortGate::enter()
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_closing)
        return false;
    const uint64_t ticket = m_nextTicket++;
    ++m_waiting;
    m_changed.wait(lock, [&] { return m_closing || (m_serving == ticket && !m_inside); });
    --m_waiting;
    if (m_closing)
        return false;  // nobody is served after this one: the turn need not move on
    m_inside = true;
    return true;
}

void PortGate::leave()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_inside = false;
        ++m_serving;
    }
    // Everyone is woken because all wait on one condition variable; a single wake-up could go to a
    // caller whose turn it is not.
    m_changed.notify_all();
}

void PortGate::close()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_closing = true;
    }
    m_changed.notify_all();
}

void PortGate::waitIdle()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&] { return m_closing && !m_inside; });
}

size_t PortGate::waiting()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_waiting;
}
