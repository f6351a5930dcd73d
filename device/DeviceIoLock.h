#pragma once
// The lock that serialises every hidapi call on one open interface. Re-entrant, so a request and
// its reply hold it together while the calls inside take it again. It is handed over in the order
// it was asked for: a listener that releases it after a read and asks again at once queues behind
// any thread already waiting, so that thread gets the device within one read of the listener
// (a plain mutex retaken in a loop lets the listener win every time on another CPU).
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class DeviceIoLock
{
public:
    DeviceIoLock() = default;
    DeviceIoLock(const DeviceIoLock &) = delete;
    DeviceIoLock &operator=(const DeviceIoLock &) = delete;

    void lock();
    void unlock();

private:
    std::mutex m_state;
    std::condition_variable m_turnChanged;
    std::thread::id m_owner;     // valid while m_depth > 0
    int m_depth = 0;
    uint64_t m_nextTicket = 0;   // the turn the next asker gets
    uint64_t m_serving = 0;      // the turn that holds, or may take, the lock
};
