#pragma once
// The worst lateness, while armed, of a thread that only sleeps 10 ms at a time: what the machine
// itself delays. A bound on a measured time adds it.
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

class SleepLateness
{
public:
    explicit SleepLateness(bool armed = true) : m_armed(armed), m_beat([this] {
        for (QElapsedTimer t; !m_stop; m_late = m_armed ? std::max<qint64>(m_late, t.elapsed() - 10) : m_late.load())
            t.start(), std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }) {}
    ~SleepLateness() { m_stop = true, m_beat.join(); }
    void Arm(bool armed) { m_armed = armed; }
    qint64 Ms() const { return m_late; }

private:
    std::atomic<bool> m_armed, m_stop{false};
    std::atomic<qint64> m_late{0};
    std::thread m_beat;
};
