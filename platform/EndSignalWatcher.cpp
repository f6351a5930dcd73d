#include "platform/EndSignalWatcher.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
const int kWatched[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCount = sizeof kWatched / sizeof kWatched[0];

// Read by the handler: only a lock-free atomic is safe to touch there.
std::atomic<int> s_writeFd{-1};
bool s_listening = false; // GUI thread only
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the pipe's end without a lock");
struct sigaction s_previous[kCount];

extern "C" void OnEndSignal(int signalNumber)
{
    const int savedErrno = errno; // the interrupted code may be about to read it
    const int fd = s_writeFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds a request: the byte may be lost, the end is not.
        const ssize_t written = write(fd, &byte, 1);
        (void)written;
    }
    errno = savedErrno;
}
} // namespace

EndSignalWatcher::EndSignalWatcher(QObject *parent) : QObject(parent)
{
    if (s_listening)
        return; // another watcher listens
    // The pipe lives as long as the process: a handler still running on another thread when a
    // watcher goes may write to it, so its descriptors are never closed and never reused.
    static int readFd = -1;
    if (readFd < 0) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        readFd = fds[0];
        s_writeFd.store(fds[1]);
    }
    m_readFd = readFd;
    DrainPipe(); // a signal that came while nobody listened is not this watcher's
    s_listening = true;
    struct sigaction action = {};
    action.sa_handler = &OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kCount; ++i) {
        struct sigaction current = {};
        if (sigaction(kWatched[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        if (sigaction(kWatched[i], &action, &s_previous[i]) == 0)
            m_installed |= 1u << i;
    }
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignalWatcher::ReadPipe);
}

EndSignalWatcher::~EndSignalWatcher()
{
    if (m_readFd < 0)
        return;
    for (int i = 0; i < kCount; ++i)
        if (m_installed & (1u << i))
            sigaction(kWatched[i], &s_previous[i], nullptr);
    delete m_notifier;
    s_listening = false;
}

int EndSignalWatcher::DrainPipe()
{
    unsigned char bytes[16];
    int first = 0;
    for (;;) {
        const ssize_t got = read(m_readFd, bytes, sizeof bytes);
        if (got > 0 && first == 0)
            first = bytes[0];
        if (got < static_cast<ssize_t>(sizeof bytes) && !(got < 0 && errno == EINTR))
            return first;
    }
}

void EndSignalWatcher::ReadPipe()
{
    if (const int first = DrainPipe())
        Q_EMIT EndAsked(first);
}
