#pragma once
// While it lives, keeps every thread of the process (later ones too) on a CPU of its own, round
// the process's CPUs, as a multi-core scheduler may place them: a lock that one thread releases
// and takes again at once starves a waiter on another CPU, which one CPU hides. All the CPUs
// again at its end.
#include <atomic>
#include <sched.h>
#include <thread>

class ThreadSpread
{
public:
    ThreadSpread();
    ~ThreadSpread();
    ThreadSpread(const ThreadSpread &) = delete;
    ThreadSpread &operator=(const ThreadSpread &) = delete;
    int Cpus() const { return CPU_COUNT(&m_all); }

private:
    void Apply(bool all);
    cpu_set_t m_all;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
