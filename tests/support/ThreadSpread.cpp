#include "tests/support/ThreadSpread.h"

#include <QDir>
#include <QVector>
#include <algorithm>
#include <sched.h>
#include <unistd.h>

namespace {
// The CPUs the process was started on, read before anything is placed.
cpu_set_t g_start;
const bool g_known = sched_getaffinity(0, sizeof g_start, &g_start) == 0;

QStringList Tasks()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}
} // namespace

int SpreadThreadsOverCpus()
{
    if (!g_known)
        return 0;
    QVector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &g_start))
            cpus.append(c);
    if (cpus.isEmpty())
        return 0;
    // In the order the threads were made: as long as there are no more threads than CPUs, no
    // two share one.
    QList<pid_t> tids;
    for (const QString &task : Tasks())
        tids.append(task.toInt());
    std::sort(tids.begin(), tids.end());
    int placed = 0;
    for (pid_t tid : tids) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpus.at(placed % cpus.size()), &one);
        if (sched_setaffinity(tid, sizeof one, &one) == 0)
            ++placed;
    }
    return placed;
}

void UnspreadThreads()
{
    if (!g_known)
        return;
    for (const QString &task : Tasks())
        sched_setaffinity(task.toInt(), sizeof g_start, &g_start);
}
