/*
 * A re-entrant ticket lock: lock takes the next ticket and waits until m_serving reaches it, and
 * unlock advances m_serving once the depth falls back to zero.
 */
#include "device/DeviceIoLock.h"

void DeviceIoLock::lock()
{
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> state(m_state);
    // An owner taking the lock again only deepens the count and takes no ticket.
    if (m_depth > 0 && m_owner == me) {
        ++m_depth;
        return;
    }
    const uint64_t turn = m_nextTicket++;
    m_turnChanged.wait(state, [&] { return m_serving == turn; });
    m_owner = me;
    m_depth = 1;
}

void DeviceIoLock::unlock()
{
    {
        std::lock_guard<std::mutex> state(m_state);
        if (--m_depth > 0)
            return;
        m_owner = std::thread::id();
        ++m_serving;
        if (m_serving == m_nextTicket)
            return; // nobody waits: no wake-up
    }
    m_turnChanged.notify_all();
}
