#pragma once
#include <QObject>

class QSocketNotifier;

// What a logout, a shutdown or Ctrl+C sends (SIGTERM, SIGHUP, SIGINT) arrives as EndAsked on the
// thread that made the watcher, through a pipe the handler writes: a handler may do almost
// nothing, so the end itself runs from the event loop. One watcher listens at a time; the
// actions it replaced come back when it goes. A signal the process was told to ignore (nohup)
// stays ignored.
class EndSignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit EndSignalWatcher(QObject *parent = nullptr);
    ~EndSignalWatcher() override;

Q_SIGNALS:
    // Once per batch read: a repeat sent before the loop came round is the same request.
    void EndAsked(int signalNumber);

private:
    void ReadPipe();
    int DrainPipe(); // the first signal number read, 0 for none

    QSocketNotifier *m_notifier = nullptr;
    int m_readFd = -1;
    unsigned m_installed = 0; // bit i: the handler stands for the i-th watched signal
};
