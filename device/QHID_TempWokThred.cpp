/*
 * Runs one arrival read through a worker on this thread and reports the code it reads by signals.
 * StartRead launches the read, and WaitIdle waits for its end.
 */
#include "device/QHID_TempWokThred.h"
#include "app/NestedWait.h"
#include "device/QHid_Work_Interface.h"

#include <QEventLoop>
#include <QTimer>

QHID_TempWokThred::QHID_TempWokThred(QObject *parent) : QThread(parent)
{
}

QHID_TempWokThred::~QHID_TempWokThred()
{
    wait();
}

// True once no read runs. The loop quits when the thread finishes or after timeoutMs, whichever
// comes first.
bool QHID_TempWokThred::WaitIdle(int timeoutMs)
{
    if (!isRunning())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &QThread::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    NestedWait::Scope wait;
    if (isRunning()) // the read may have ended between the first test and the connection
        NestedWait::Exec(loop);
    return !isRunning();
}

// Each wait is bounded at 3000 ms. False when an earlier read outlasts the first wait, or this
// read outlasts the second.
bool QHID_TempWokThred::on_GetProductPassWord(QHid_Work_Interface *FacePtr)
{
    if (!WaitIdle(3000) || !StartRead(FacePtr))
        return false; // the earlier read still holds the thread: this request gets no code
    return WaitIdle(3000);
}

bool QHID_TempWokThred::StartRead(QHid_Work_Interface *worker)
{
    if (isRunning() || m_busy)
        return false;
    m_worker = worker;
    // The request number goes out with GrabCodeAnswered, so an answer can be matched to the
    // StartRead that began it.
    m_request.fetch_add(1);
    m_busy = true;
    start(QThread::InheritPriority);
    return true;
}

void QHID_TempWokThred::run()
{
    const quint64 request = m_request.load();
    QHid_Work_Interface *worker = m_worker;
    if (m_busy && worker) {
        const QString code = worker->ReadArrivalData();
        Q_EMIT GrabCodeSucceed(code);
        Q_EMIT GrabCodeAnswered(request, code);
    }
    // Cleared only after both signals, so StartRead refuses a new read until then.
    m_busy = false;
}
