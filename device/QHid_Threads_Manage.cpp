/*
 * Keeps a table of protocol workers keyed by device id and runs queued device commands, one at a
 * time, on its own thread. GUI slots build a Command and pass it to Submit, which merges it with a
 * waiting one of the same kind or appends it, and starts the thread when no run is active. run
 * takes commands from m_Pending under m_Lock, names the worker in m_Busy, calls Perform, then
 * clears m_Busy and wakes m_Changed. Removed workers move to m_Retired, and FreeRetired deletes
 * each one, then closes its device records, only after no command uses it and its thread has
 * ended. Worker signals are relayed outward, and a mouse's DPI stage is applied through
 * ApplyDpiLevel on the GUI thread.
 */
#include "device/QHid_Threads_Manage.h"
#include "app/LogWriter.h"
#include "app/MainWidget.h"
#include "app/ProductCatalogue.h"
#include "app/QXM_Process.h"
#include "device/DeviceRecord.h"
#include "device/QHid_Work_Interface.h"
#include "device/ZR_2_0_KeyboradThread.h"
#include "device/ZR_2_0_MouseThread.h"
#include "device/DpiConfigRecord.h"
#include "device/MouseConfigRecord.h"
#include "device/QDpiConfigMange.h"
#include "device/ZR_DLL_MouseThread.h"
#include "firmware/DeviceStatusProbe.h"
#include "keyboard/KeyConfigChoice.h"

#include "app/NestedWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

QHid_Threads_Manage::QHid_Threads_Manage(QObject *parent) : QThread(parent)
{
    // The five relays reach the main widget only when MainWidget::instance() exists at
    // construction; a manager built before the window has none of them.
    if (MainWidget *main = MainWidget::instance()) {
        connect(this, &QHid_Threads_Manage::DpiInPut, main, &MainWidget::on_DpiInPut);
        connect(this, &QHid_Threads_Manage::MessgBox, main, &MainWidget::on_CloroMessgBox);
        connect(this, &QHid_Threads_Manage::ErrorPop, main, &MainWidget::on_ErrorMessgeBox);
        connect(this, &QHid_Threads_Manage::ShowBusy, main, QOverload<>::of(&MainWidget::on_Show_busy_Status));
        connect(this, &QHid_Threads_Manage::HideBusy, main, &MainWidget::on_Hide_busy_Status);
    }
}

QHid_Threads_Manage::~QHid_Threads_Manage()
{
    {
        // With the queue emptied, run returns after the command it is performing, so the wait
        // below can end.
        QMutexLocker lock(&m_Lock);
        m_Pending.clear();
    }
    // The window has gone: the last command ends by its transfers' own time-outs.
    wait();
    // StopAll(false) retires every worker without processing events; ReapRetired(true, true) then
    // frees every entry, busy or awaited or not, and end lets FreeRetired wait up to a reply
    // time-out before leaving a thread running.
    StopAll(false);
    ReapRetired(true, true);
}

QHid_Work_Interface *QHid_Threads_Manage::Worker(uint32_t deviceId) const
{
    QMutexLocker lock(&m_Lock);
    return m_Workers.value(deviceId, nullptr);
}

QHid_Work_Interface *QHid_Threads_Manage::CurrentWorker() const
{
    // m_CurrentDeviceId is atomic and read without the lock; the lookup itself then locks. With
    // the id still 0 this is null unless a worker was added under 0.
    return Worker(m_CurrentDeviceId);
}

QList<uint32_t> QHid_Threads_Manage::WorkerIds() const
{
    QMutexLocker lock(&m_Lock);
    return m_Workers.keys();
}

int QHid_Threads_Manage::CommandCode() const
{
    QMutexLocker lock(&m_Lock);
    return m_CommandCode;
}

int QHid_Threads_Manage::PendingCommands() const
{
    QMutexLocker lock(&m_Lock);
    return m_Pending.size();
}

bool QHid_Threads_Manage::Idle() const
{
    QMutexLocker lock(&m_Lock);
    return !m_RunActive && m_Pending.isEmpty();
}

bool QHid_Threads_Manage::WaitIdle(int timeoutMs)
{
    // One deadline serves both waits: with 500 ms, if 300 ms pass waiting for the flag, the thread
    // wait below gets the remaining 200 ms.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_Lock);
    // Submit sets m_RunActive whenever it queues into an idle manager, and only run clears it,
    // with the queue empty, so a false flag also means nothing waits.
    while (m_RunActive) {
        if (!m_Changed.wait(&m_Lock, deadline))
            return !m_RunActive;
    }
    lock.unlock();
    // run has cleared the flag but may not have returned yet; waiting for the thread itself keeps
    // a following start from meeting a still-running thread. The result of this wait is not
    // checked.
    wait(deadline);
    return true;
}

QHid_Work_Interface *QHid_Threads_Manage::CreateWorker(uint32_t deviceId, DeviceRecord *device)
{
    // Null both for an id already in the table and for a missing record, so a caller cannot tell
    // the two apart.
    if (Worker(deviceId) || !device)
        return nullptr;
    QHid_Work_Interface *worker = nullptr;
    // The keyboard and mouse protocol workers take the place of the base class
    // here as they are built; kinds 6 to 11 get their worker from the device list page.
    switch (device->kind) {
    case KindKeyboardWired: case KindKeyboardReceiver:
        worker = new ZR_2_0_KeyboradThread(this);
        break;
    case KindMouseWired: case KindMouseReceiver:
        worker = new ZR_2_0_MouseThread(this);
        break;
    case KindOutsideWired: case KindOutsideReceiver:
        worker = new ZR_DLL_MouseThread(this);
        break;
    case 6: case 7: case 8: case 9: case 10: case 11:
        return nullptr;
    default:
        // Any other kind gets the base class, built without a parent, unlike the three protocol
        // workers above.
        worker = new QHid_Work_Interface(nullptr);
    }
    worker->SetDevice(device);
    AddWorker(deviceId, worker);
    return worker;
}

bool QHid_Threads_Manage::AddWorker(uint32_t deviceId, QHid_Work_Interface *worker)
{
    if (!worker)
        return false;
    {
        QMutexLocker lock(&m_Lock);
        // Adding the same pointer again is a no-op that reports success.
        QHid_Work_Interface *known = m_Workers.value(deviceId, nullptr);
        if (known == worker)
            return true;
        // A different worker for an id already taken is stopped and deleted rather than replacing
        // the known one; the lock is released first because disposal waits for that worker's
        // thread.
        if (known) {
            lock.unlock();
            DisposeWorker(worker, deviceId);
            return false;
        }
        m_Workers.insert(deviceId, worker);
    }
    // Set once the worker is in the table, so what it reports carries the id it is filed under.
    worker->m_DeviceId = deviceId;
    // The uchar overload is the stage notice handled by on_Mouse_Dpi_Chenge(uint, uchar); the int
    // overload of the manager's slot is not connected here.
    connect(worker, QOverload<uint, uchar>::of(&QHid_Work_Interface::Mouse_Dpi_Chenge), this, QOverload<uint, uchar>::of(&QHid_Threads_Manage::on_Mouse_Dpi_Chenge));
    connect(worker, &QHid_Work_Interface::Device_Put_Chenge, this, &QHid_Threads_Manage::on_Device_Put_Chenge);
    connect(worker, &QHid_Work_Interface::Code_Check_Retult, this, &QHid_Threads_Manage::on_Code_Check_Retult);
    connect(worker, &QHid_Work_Interface::mouse_Pow_Chenge, this, &QHid_Threads_Manage::on_mouse_Pow_Chenge);
    connect(worker, &QHid_Work_Interface::mouse_Systime_Chenge, this, &QHid_Threads_Manage::on_mouse_Systime_Chenge);
    connect(worker, &QHid_Work_Interface::Device_Product_Chenge, this, &QHid_Threads_Manage::on_Device_Product_Chenge);
    connect(worker, &QHid_Work_Interface::unSleepTime, this, &QHid_Threads_Manage::on_UnSleepTime);
    connect(worker, &QHid_Work_Interface::ThreadInputKeyBoradLightChange, this, &QHid_Threads_Manage::on_ThreadInputKeyBoradLightChange);
    connect(worker, &QHid_Work_Interface::ThreadInputKeyBoradLuckWinChange, this, &QHid_Threads_Manage::on_ThreadInputKeyBoradLuckWinChange);
    connect(worker, &QHid_Work_Interface::ChangeResetKeyvalueRetul, this, &QHid_Threads_Manage::on_ChangeResetKeyvalueRetul);
    connect(worker, &QHid_Work_Interface::ChangeResetLightModelSucceed, this, &QHid_Threads_Manage::on_ChangeResetLightModelSucceed);
    connect(worker, &QHid_Work_Interface::ChangeLightColorSucceed, this, &QHid_Threads_Manage::on_ChangeLightColorSucceed);
    connect(worker, &QHid_Work_Interface::CHangeLightSleep_LuminaSucceed, this, &QHid_Threads_Manage::on_CHangeLightSleep_LuminaSucceed);
    connect(worker, &QHid_Work_Interface::ChangeMoreColorSucceed, this, &QHid_Threads_Manage::on_ChangeMoreColorSucceed);
    // A worker handed in with its thread already running is not started a second time.
    if (!worker->isRunning())
        worker->StartListening();
    return true;
}

bool QHid_Threads_Manage::IsBusy(QHid_Work_Interface *worker) const
{
    QMutexLocker lock(&m_Lock);
    // A null worker asks whether any command runs at all.
    return worker ? m_Busy == worker : m_Busy != nullptr;
}

bool QHid_Threads_Manage::WaitUntilNotBusy(QHid_Work_Interface *worker, bool answer)
{
    QDeadlineTimer deadline(kBusyBoundMs);
    QCoreApplication *app = QCoreApplication::instance();
    // Plain blocking wait when events are not to be processed, there is no application, or the
    // caller is off the GUI thread. run wakes m_Changed after each command, and the final test
    // reports the state when the wait ends, so a time-out returns false.
    if (!answer || !app || QThread::currentThread() != app->thread()) {
        QMutexLocker lock(&m_Lock);
        while (worker ? m_Busy == worker : m_Busy != nullptr)
            if (!m_Changed.wait(&m_Lock, deadline))
                break;
        return worker ? m_Busy != worker : m_Busy == nullptr;
    }
    if (!IsBusy(worker))
        return true;
    // In short slices, the window answering between them; what a removal would free meanwhile
    // is held until this wait has returned.
    NestedWait::Scope wait;
    while (IsBusy(worker)) {
        if (deadline.hasExpired() || NestedWait::EndRequested())
            return false;
        // Each slice is a local event loop quit by a 10 ms single shot, so IsBusy is checked again
        // about every 10 ms, roughly 1000 times within the 10000 ms bound.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        NestedWait::Exec(loop);
    }
    return true;
}

bool QHid_Threads_Manage::RemoveWorker(uint32_t deviceId)
{
    QHid_Work_Interface *worker = nullptr;
    {
        QMutexLocker lock(&m_Lock);
        // Taken out under the lock: run looks a worker up per command, so no new command can reach
        // this one, and a second removal finds none and returns true.
        worker = m_Workers.take(deviceId);
        if (!worker)
            return true;
    }
    // Retired from here on: records closed during the wait are closed after it. A second
    // removal asked meanwhile finds no worker.
    m_Retired.append(Retired{worker, deviceId, {}, true});
    ++m_RetiredCount;
    const bool free = WaitUntilNotBusy(worker, true); // never deleted while the manager's thread uses it
    for (Retired &r : m_Retired)
        if (r.worker == worker)
            r.waited = false;
    // The entry stays in m_Retired. Because m_RetiredCount is above 0, run queues a ReapRetired
    // after the running command, which frees it then.
    if (!free) {
        WriteLogLine(QStringLiteral("worker of device %1 removed while its command runs: deleted after it").arg(deviceId));
        return false;
    }
    // Looked up by pointer again, because events processed during the wait may have added or
    // removed other entries and moved its index. When no entry is found, the result is true.
    for (int i = 0; i < m_Retired.size(); ++i)
        if (m_Retired.at(i).worker == worker)
            return FreeRetired(i);
    return true;
}

bool QHid_Threads_Manage::StopAll(bool answer)
{
    {
        // Every worker is retired with waited = false, and the table and queue are cleared, so run
        // stops after its current command.
        QMutexLocker lock(&m_Lock);
        for (auto it = m_Workers.cbegin(); it != m_Workers.cend(); ++it) {
            m_Retired.append(Retired{it.value(), it.key(), {}, false});
            ++m_RetiredCount;
        }
        m_Workers.clear();
        m_Pending.clear();
    }
    const bool free = WaitUntilNotBusy(nullptr, answer);
    // all is true only when the manager's thread has ended, and no command can then hold any
    // worker; otherwise only idle entries go.
    ReapRetired(!isRunning());
    // True only when no command was still running at the bound and every retired entry, including
    // those from earlier removals, has been freed.
    return free && m_Retired.isEmpty();
}

void QHid_Threads_Manage::CloseRecords(uint32_t deviceId, const QList<DeviceRecord *> &records)
{
    // Searched from the end, so an id retired more than once hands its records to its newest
    // entry; with no entry they are closed at once below.
    for (int i = m_Retired.size() - 1; i >= 0; --i)
        if (m_Retired.at(i).deviceId == deviceId) {
            m_Retired[i].records += records;
            return;
        }
    for (DeviceRecord *record : records)
        DeviceStatusProbe::CloseWhenFree(record); // after a firmware-status probe still asking it
}

void QHid_Threads_Manage::DisposeWorker(QHid_Work_Interface *worker, uint32_t deviceId)
{
    if (!worker)
        return;
    // Duplicate check by pointer: a worker already retired is left to that entry.
    for (const Retired &r : qAsConst(m_Retired))
        if (r.worker == worker)
            return; // already going
    m_Retired.append(Retired{worker, deviceId, {}, false});
    ++m_RetiredCount;
    // end = false: deleted at once if its thread ends within FreeRetired's 2000 ms wait, otherwise
    // parked until WorkerEnded.
    FreeRetired(m_Retired.size() - 1);
}

void QHid_Threads_Manage::ReapRetired(bool all, bool end)
{
    // What it frees may be held by the code that waits.
    if (!all && NestedWait::Held(this, [this] { ReapRetired(); }, &m_ReapHeld))
        return;
    // i only advances when an entry stays, because takeAt moves the next entry into slot i.
    for (int i = 0; i < m_Retired.size();) {
        const Retired &r = m_Retired.at(i);
        // A plain reap skips entries that a RemoveWorker still waits for or that a command is
        // still using.
        if (!all && (r.waited || IsBusy(r.worker))) {
            ++i;
            continue;
        }
        if (!FreeRetired(i, end))
            ++i;
    }
}

bool QHid_Threads_Manage::FreeRetired(int index, bool end)
{
    QHid_Work_Interface *worker = m_Retired.at(index).worker;
    // stopped makes the stop, its waits and the finished connection happen once per entry, even
    // when a parked entry is offered again on later reaps.
    const bool stopNow = !m_Retired.at(index).stopped;
    if (stopNow) {
        m_Retired[index].stopped = true;
        // A thread still blocked (its listener waiting for the device behind another thread's
        // slow transfer) is deleted when it finishes; a worker deleted first takes the call along.
        connect(worker, &QThread::finished, worker, [this, worker] { WorkerEnded(worker); }, Qt::QueuedConnection);
        worker->StopListening();
        worker->StopListener();
        worker->wait(2000);
    }
    // Nothing here runs the event loop: the entry stays at its index.
    const bool finished = m_Retired.at(index).ended; // its thread's end has been reported
    // At the program's end a thread still running gets up to its reply time-out more before being
    // judged.
    if (!finished && end && worker->isRunning())
        worker->wait(static_cast<unsigned long>(worker->ReplyTimeout()));
    const bool running = !finished && worker->isRunning();
    // Outside the end a running thread stays parked (false); it is logged only on the call that
    // stopped it, so later reaps add no further lines.
    if (running && !end) {
        if (stopNow)
            WriteLogLine(QStringLiteral("worker of device %1 still runs after its stop: deleted once it has ended")
                             .arg(m_Retired.at(index).deviceId));
        return false;
    }
    // Copied out before the delete, so its records remain to be closed after the worker.
    const Retired r = m_Retired.takeAt(index);
    --m_RetiredCount;
    // Both directions are cut: the manager's slots on the worker's signals, and every connection
    // the worker itself has, so nothing from it arrives afterwards.
    disconnect(worker, nullptr, this, nullptr);
    worker->disconnect();
    if (running) {
        // Deleting a running thread aborts the program: this one, and what it still uses, is
        // left to the process's exit (kept reachable, never freed).
        WriteLogLine(QStringLiteral("worker of device %1 still runs at the end: left to the exit").arg(r.deviceId));
        worker->setParent(nullptr);
        // Created once and never freed, so the left worker and its records stay reachable until
        // the process exits.
        static QList<Retired> *const leftRunning = new QList<Retired>;
        leftRunning->append(r);
        return true;
    }
    worker->wait(); // past its function already: returns at once
    delete worker;
    // Records are closed only after their worker has been deleted.
    for (DeviceRecord *record : r.records)
        DeviceStatusProbe::CloseWhenFree(record); // after a firmware-status probe still asking it
    return true;
}

void QHid_Threads_Manage::WorkerEnded(QHid_Work_Interface *worker)
{
    // Every entry holding this pointer is marked, then a plain reap frees the ones no command is
    // using.
    for (Retired &r : m_Retired)
        if (r.worker == worker)
            r.ended = true;
    ReapRetired();
}

// ---- requests -------------------------------------------------------------------------------

void QHid_Threads_Manage::Submit(const Command &command)
{
    bool start = false;
    {
        QMutexLocker lock(&m_Lock);
        Command c = command;
        // named is recorded before the id is defaulted; the current id is read at submit time, so
        // a command goes to the device that was current when it was asked, not when it runs.
        c.named = c.deviceId != 0;
        if (!c.deviceId)
            c.deviceId = m_CurrentDeviceId;
        bool replaced = false;
        // A key write takes the place of a waiting one of its kind only: a quiet write (a
        // configuration put back) never swallows one whose refusal the user is to hear.
        for (Command &waiting : m_Pending)
            if (waiting.code == c.code && waiting.deviceId == c.deviceId && (c.code != 6 || waiting.byteArg == c.byteArg)) {
                waiting = c; // the newer request of the same command wins (a dragged slider)
                replaced = true;
                break;
            }
        if (!replaced)
            m_Pending.append(c);
        // The flag is set under the lock, so exactly one Submit starts the thread; later ones only
        // append.
        if (!m_RunActive) {
            m_RunActive = true;
            start = true;
        }
    }
    if (start) {
        // QThread::start does nothing while the thread is still running, so this wait makes sure
        // the new run really starts.
        wait(); // a run that has just ended leaves the thread at once
        QThread::start(QThread::InheritPriority);
    }
}


void QHid_Threads_Manage::on_KeyResetLightModel()
{
    Q_EMIT ShowBusy();
    Command c; c.code = 1; Submit(c);
}

void QHid_Threads_Manage::on_KeyResetLightModelColor()
{
    Q_EMIT ShowBusy();
    Command c; c.code = 2; Submit(c);
}

void QHid_Threads_Manage::on_KeyBoradLightSleep_Lumina()
{
    Command c; c.code = 3; Submit(c);
}

void QHid_Threads_Manage::on_KeyBoradLightMColor()
{
    Command c; c.code = 4; Submit(c);
}

void QHid_Threads_Manage::on_ChangeMousePram(uchar, uint, uint, uint, uint)
{
    Command c; c.code = 4; Submit(c); // the five values are read by no command
}

void QHid_Threads_Manage::on_GrabKeyBoradConfigMaps()
{
    Command c; c.code = 5; Submit(c);
}

void QHid_Threads_Manage::on_ResetMouseCofig()
{
    Command c; c.code = 5; Submit(c);
}

void QHid_Threads_Manage::on_KeyBoard_Keys_Chenge(QString file, uchar ChangeLev)
{
    QueueKeyWrite(file, ChangeLev, false);
}

void QHid_Threads_Manage::QueueKeyWrite(const QString &file, uchar layer, bool quiet, uint32_t deviceId)
{
    Command c;
    c.code = 6;
    c.deviceId = deviceId;
    c.strings << file << QString::number(layer);
    // For code 6 byteArg holds the quiet flag as 0 or 1; Submit, Perform and KeyWriteWithoutWorker
    // all read it.
    c.byteArg = quiet;
    Submit(c);
}

void QHid_Threads_Manage::on_KeyBoradConfigPramChange(uchar *data)
{
    Command c;
    c.code = 7;
    if (data) {
        // Exactly 520 bytes are read from data. Null data queues a command without a block, which
        // Perform passes over.
        c.block = QByteArray(reinterpret_cast<const char *>(data), 520); // a copy, not the page's pointer
        c.hasBlock = true;
    }
    Submit(c);
}

void QHid_Threads_Manage::on_ResetKeyboradConfig(QString file)
{
    Command c;
    c.code = 8;
    c.strings << file;
    Submit(c);
}

void QHid_Threads_Manage::updata_KeyConfig()
{
    Command c; c.code = 9; Submit(c);
}

void QHid_Threads_Manage::on_GrabMousePram()
{
    Command c; c.code = 17; Submit(c);
}

void QHid_Threads_Manage::on_MouseKeysValueCHange()
{
    Command c; c.code = 18; Submit(c);
}

void QHid_Threads_Manage::on_MouseUpdataConfigPram(uchar ConfigPramTyp)
{
    Command c;
    c.code = 19;
    c.byteArg = ConfigPramTyp;
    Submit(c);
}

void QHid_Threads_Manage::on_RecoverMouseConfig()
{
    Command c; c.code = 20; Submit(c);
}

// The device that carries a worker's mouse record: the command interface of a second-family
// mouse, else the worker's own device.
static DeviceRecord *MouseRecordDevice(QHid_Work_Interface *worker)
{
    if (!worker)
        return nullptr;
    if (worker->m_CommandDevice)
        return worker->m_CommandDevice;
    return worker->Device();
}

void QHid_Threads_Manage::on_ChangeDpis(QVector<uint> vlaues, int CurValue)
{
    DeviceRecord *device = MouseRecordDevice(CurrentWorker());
    // atomic_load keeps the record alive while it is edited here, even if the device's pointer is
    // replaced meanwhile.
    const std::shared_ptr<MouseConfigRecord> record = device ? std::atomic_load(&device->mouseData) : nullptr;
    if (!record)
        return;
    // The stage is the 1-based position of CurValue: with values {400, 800, 1600} and 800, indexOf
    // gives 1 and the stage is 2; a value not in the list keeps record->currentStage.
    const int at = vlaues.indexOf(static_cast<uint>(CurValue));
    record->SetStages(vlaues, at >= 0 ? static_cast<uint8_t>(at + 1) : record->currentStage, static_cast<uint32_t>(CurValue));
    Command c; c.code = 21; Submit(c);
}

void QHid_Threads_Manage::on_KeyBoradDiyColorChange()
{
    Q_EMIT ShowBusy();
    Command c; c.code = 25; Submit(c);
}

void QHid_Threads_Manage::on_SynchronizingDeviceData()
{
    Command c; c.code = 26; Submit(c);
}

void QHid_Threads_Manage::on_ChangeCurrntDpi(uint)
{
    // writes the current DPI of the mouse record and stores code 1
}

void QHid_Threads_Manage::on_Usb_DispAudio(uchar *audiondata)
{
    // Called straight on the calling thread, not through the command queue.
    if (QHid_Work_Interface *w = CurrentWorker())
        w->CommandMarker(audiondata);
}

void QHid_Threads_Manage::on_Usb_DispAudionEffct(double *buff, int len, int AudionTyp)
{
    if (QHid_Work_Interface *w = CurrentWorker())
        w->QueueCommand(reinterpret_cast<uchar *>(buff), len, AudionTyp);
    else
        delete[] buff; // the callee always owns the buffer handed to it
}

void QHid_Threads_Manage::on_ChangeKeyBoardSucceed() {}
void QHid_Threads_Manage::on_OPen_DlagoConfig() {}

// ---- run ------------------------------------------------------------------------------------

void QHid_Threads_Manage::run()
{
    for (;;) {
        Command command;
        QHid_Work_Interface *worker = nullptr;
        {
            QMutexLocker lock(&m_Lock);
            if (m_Pending.isEmpty()) {
                m_RunActive = false;
                m_Changed.wakeAll();
                return;
            }
            command = m_Pending.takeFirst();
            // Copied under the lock so that CommandCode() reports the command taken.
            m_CommandCode = command.code;
            m_StringArgs = command.strings;
            m_HasConfigBlock = command.hasBlock;
            m_ByteArg = command.byteArg;
            worker = m_Workers.value(command.deviceId, nullptr);
            // Looked up and marked busy in one locked section: a removal either took the worker
            // out already (null here) or sees it in m_Busy and waits.
            m_Busy = worker;
        }
        // Without a worker, only a named key write is answered and a mouse key write (18) is
        // logged; any other command is dropped without a word.
        if (worker)
            Perform(worker, command);
        else if (command.code == 6 && command.named)
            KeyWriteWithoutWorker(command);
        else if (command.code == 18)
            WriteLogLine(QStringLiteral("mouse key write to device %1 dropped: no worker").arg(command.deviceId));
        if (command.code == 18)
            Q_EMIT HideBusy(); // the key page shows it; the write has ended, with or without a worker
        // m_Busy is cleared and m_Changed woken after every command, so WaitUntilNotBusy and
        // WaitIdle check again.
        QMutexLocker lock(&m_Lock);
        m_Busy = nullptr;
        m_HasConfigBlock = false;
        m_Changed.wakeAll();
        // Queued to the thread the manager object belongs to, not run on this worker thread.
        if (m_RetiredCount > 0) // a worker removed during this command may go now
            QMetaObject::invokeMethod(this, [this] { ReapRetired(); }, Qt::QueuedConnection);
    }
}

void QHid_Threads_Manage::KeyWriteWithoutWorker(const Command &c)
{
    // The keyboard the page shows went: the page hears its write refused (and puts its file back).
    const QString file = c.strings.value(0);
    // A missing layer string converts to 0.
    const int layer = c.strings.value(1).toInt();
    WriteLogLine(QStringLiteral("key write to device %1 refused: no worker (%2, layer %3)").arg(c.deviceId).arg(file).arg(layer));
    // The page hears the refusal with 1174 as its unsent value; the same number is the text id of
    // the message below.
    Q_EMIT mChangeResetKeyvalueRetul(false, file, layer, 1174);
    Q_EMIT HideBusy();
    // The message is posted only for a loud write whose file KeyConfigChoice::SaysUnsent does not
    // report, and it is queued to the manager object's thread.
    if (!c.byteArg && !KeyConfigChoice::SaysUnsent(file))
        QMetaObject::invokeMethod(this, [this] { Q_EMIT MessgBox(GetLangText(1174)); }, Qt::QueuedConnection);
}

void QHid_Threads_Manage::Perform(QHid_Work_Interface *worker, const Command &c)
{
    MainWidget *main = MainWidget::instance();
    switch (c.code) {
    case 1: worker->ChangeLightModel(); break;
    case 2: worker->ChangeLightColor(); break;
    case 3: worker->ChangeLightSpeedLuminance(); break;
    case 4: worker->ChangeLightMColor(); break;
    case 6:
        // Set before the wake check, whose refusal answers this write too.
        worker->m_KeyFile = c.strings.value(0);
        worker->m_ChangedLayer = c.strings.value(1).toInt();
        worker->m_QuietKeyRefusal = c.byteArg != 0;
        if (worker->CheckAwake()) {
            // After a successful wake check, a pause of Ms(50) before the write.
            msleep(static_cast<unsigned long>(QHid_Work_Interface::Ms(50)));
            if (main)
                main->SetDeviceWriteResult(false); // only this write's own result counts
            worker->WriteKeys();
            // The window is fetched again after the write rather than reusing the pointer taken
            // before it.
            main = MainWidget::instance();
            const bool written = main && main->DeviceWriteResult();
            // Success pops code 5; a failure pops 6 only when WriteKeysSaysWhy() is false, so a
            // failure that already explained itself gets no second message.
            if (written || !worker->WriteKeysSaysWhy()) // one failure, one message
                Q_EMIT ErrorPop(false, written ? 5 : 6);
        }
        break;
    case 7:
        // Without a copied block, nothing is written and no busy state is shown.
        if (c.hasBlock) {
            Q_EMIT ShowBusy();
            worker->WriteConfigBlock();
        }
        break;
    case 8:
        Q_EMIT ShowBusy();
        // The restore flag brackets RecoverConfig; it is cleared only when the window still exists
        // afterwards.
        if (main)
            main->SetRestoreFlag(true);
        worker->m_KeyFile = c.strings.value(0);
        worker->m_QuietKeyRefusal = false; // the restore's key writes say their refusals
        worker->RecoverConfig();
        if ((main = MainWidget::instance()))
            main->SetRestoreFlag(false);
        Q_EMIT HideBusy();
        break;
    case 18:
        worker->m_QuietKeyRefusal = false;
        worker->WriteKeys();
        break;
    case 19:
        Q_EMIT ShowBusy();
        // Every field after the type is passed as 0xFFFFFFFF; only the type comes from the
        // request.
        worker->SetParam(c.byteArg, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
        Q_EMIT HideBusy();
        break;
    case 20:
        Q_EMIT ShowBusy();
        worker->RecoverConfig();
        Q_EMIT HideBusy();
        break;
    case 21:
        Q_EMIT ShowBusy();
        worker->WriteDpiTable();
        Q_EMIT HideBusy();
        break;
    case 25: worker->WriteDiyColorMap(); break;
    case 26: worker->SynchronizingDeviceData(); break;
    // Queued only by on_Mouse_Dpi_Chenge, when the mouse's record had no data yet.
    case 27: {
        // A mouse's stage notice found no data: read here, the stage applied on the GUI thread.
        worker->SynchronizingDeviceData();
        const uint32_t id = c.deviceId;
        const uchar level = c.byteArg;
        // Id and level are copied into the call; ApplyDpiLevel looks the device up again before
        // using it.
        QMetaObject::invokeMethod(this, [this, id, level] { ApplyDpiLevel(id, level); }, Qt::QueuedConnection);
        break;
    }
    default: break; // 5, 9, 17 and unknown codes: nothing
    }
}

// ---- relays ---------------------------------------------------------------------------------

void QHid_Threads_Manage::on_Mouse_Dpi_Chenge(uint DeviceId, uchar leve)
{
    // A notice from a worker no longer in the table is ignored.
    DeviceRecord *device = MouseRecordDevice(Worker(DeviceId));
    if (!device)
        return;
    // With data present, the stage is applied at once on this thread; otherwise code 27 names the
    // device, though an id of 0 would be replaced by the current device in Submit.
    if (std::atomic_load(&device->mouseData)) {
        ApplyDpiLevel(DeviceId, leve);
        return;
    }
    // The GUI thread does not wait for the device: the manager's thread reads its data first.
    Command c;
    c.code = 27;
    c.deviceId = DeviceId;
    c.byteArg = leve;
    Submit(c);
}

void QHid_Threads_Manage::ApplyDpiLevel(uint32_t DeviceId, uchar leve)
{
    // Looked up again: the device may have gone while its data was read.
    DeviceRecord *device = MouseRecordDevice(Worker(DeviceId));
    if (!device)
        return;
    const std::shared_ptr<MouseConfigRecord> record = std::atomic_load(&device->mouseData);
    if (!record)
        return;
    const int count = record->dpiValues.size();
    // A level outside the stages has no DPI to show: the record is left as it is.
    if (leve < 1 || leve > count || count > 15) {
        WriteLogLine(QStringLiteral("DPI level %1 of %2 stages ignored").arg(leve).arg(count));
        return;
    }
    const uint32_t dpi = record->dpiValues.at(leve - 1);
    const QVector<ProductRecord> products = FindProduct(device->vendorId, device->productId, true);
    // The DPI map comes from the first matching product's folder and is owned here; with no
    // product there is no map.
    std::unique_ptr<DpiConfigRecord> map(products.isEmpty() ? nullptr : QDpiConfigMange().Read(products.first().folder));
    // Without a map, the stage is set but the DPI stays at currentDpi, and no image byte is
    // written and nothing is emitted.
    record->SetStages(record->dpiValues, leve, map ? dpi : record->currentDpi);
    if (!map)
        return;
    // The address is the map's current-DPI address, passed through DpiConfigRecord::Checked
    // together with the image copy's size.
    record->SetImageByte(DpiConfigRecord::Checked(map->currentDpiAddress, record->ImageCopy().size()), uint8_t((leve << 4) | count));
    Q_EMIT DpiInPut(dpi);
    Q_EMIT ThreadDPichange(DeviceId, static_cast<int>(dpi));
}

void QHid_Threads_Manage::on_Mouse_Dpi_Chenge(uint DeviceId, int value)
{
    Q_EMIT ThreadDPichange(DeviceId, value);
    // Every value goes to ThreadDPichange, but only values above 50 reach DpiInPut: 3 goes to the
    // first only, 800 to both.
    if (value > 50)
        Q_EMIT DpiInPut(static_cast<uint>(value));
}

void QHid_Threads_Manage::on_Device_Put_Chenge(uint DeviceId, bool)
{
    // Relayed only while the device still has a worker; on_Device_Product_Chenge below relays
    // without this check.
    if (Worker(DeviceId))
        Q_EMIT UpdataHidDevice(DeviceId, 2);
}

void QHid_Threads_Manage::on_Code_Check_Retult(uint, bool) {}

void QHid_Threads_Manage::on_mouse_Pow_Chenge(uint DeviceId, uchar)
{
    if (Worker(DeviceId))
        Q_EMIT UpdataHidDevice(DeviceId, 5);
}

void QHid_Threads_Manage::on_mouse_Systime_Chenge(uint, uchar) {}

void QHid_Threads_Manage::on_Device_Product_Chenge(uint DeviceId)
{
    Q_EMIT UpdataHidDevice(DeviceId, 11);
}

void QHid_Threads_Manage::on_UnSleepTime() {}

void QHid_Threads_Manage::on_ThreadInputKeyBoradLightChange()
{
    Q_EMIT mThreadInputKeyBoradLightChange();
}

void QHid_Threads_Manage::on_ThreadInputKeyBoradLuckWinChange()
{
    Q_EMIT mThreadInputKeyBoradLuckWinChange();
}

void QHid_Threads_Manage::on_ChangeResetKeyvalueRetul(bool retuet, QString file, int layer, uint unsent)
{
    Q_EMIT mChangeResetKeyvalueRetul(retuet, file, layer, unsent);
}

void QHid_Threads_Manage::on_ChangeResetLightModelSucceed()
{
    Q_EMIT mChangeResetLightModelSucceed();
}

void QHid_Threads_Manage::on_ChangeLightColorSucceed()
{
    Q_EMIT mChangeLightColorSucceed();
}

void QHid_Threads_Manage::on_CHangeLightSleep_LuminaSucceed()
{
    Q_EMIT mCHangeLightSleep_LuminaSucceed();
}

void QHid_Threads_Manage::on_ChangeMoreColorSucceed()
{
    Q_EMIT mChangeMoreColorSucceed();
}
