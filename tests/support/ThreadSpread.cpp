/*
 * Pins each of the process's threads to one CPU of the starting affinity set. A background thread
 * does this again every 50 ms so that threads started later are spread too. Destruction gives
 * every thread the full set back.
 */
#include "tests/support/ThreadSpread.h"

#include <QDir>
#include <QStringList>
#include <chrono>

ThreadSpread::ThreadSpread()
{
    CPU_ZERO(&m_all);
    sched_getaffinity(0, sizeof m_all, &m_all);
    Apply(false); // the threads there are now are apart before the constructor returns
    m_thread = std::thread([this] {
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Apply(false); // and the ones started since
        }
    });
}

ThreadSpread::~ThreadSpread()
{
    m_stop = true;
    m_thread.join();
    // The restore comes after the join, so the background thread cannot pin a thread again
    // afterwards.
    Apply(true);
}

void ThreadSpread::Apply(bool all)
{
    // With an empty starting set nothing changes, and the CPU search below cannot loop forever.
    if (CPU_COUNT(&m_all) == 0)
        return;
    const QStringList tids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // CPUs are dealt round-robin over the allowed set; with more threads than CPUs the cycle wraps
    // and CPUs are shared.
    for (int i = 0, cpu = -1; i < tids.size(); ++i) {
        do
            cpu = (cpu + 1) % CPU_SETSIZE;
        while (!CPU_ISSET(cpu, &m_all));
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(tids.at(i).toInt(), sizeof one, all ? &m_all : &one);
    }
}
