// The worker manager's table, routing, one command at a time, kept requests, relays.
#include "app/ProductCatalogue.h"
#include "device/DeviceRecord.h"
#include "device/HID_API.h"
#include "device/QHid_Threads_Manage.h"
#include "device/QHid_Work_Interface.h"
#include "firmware/DeviceStatusProbe.h"
#include "tests/support/HidTestSupport.h"
#include "tests/support/QueuedSignalSpy.h"
#include "tests/support/TestProgramDir.h"

#include <QPointer>
#include <QtTest>

#include <atomic>

namespace {
// Exercises QHid_Threads_Manage, which keeps device workers in a table by id, routes window
// commands to the worker of the current id or of a named id, and runs them one at a time on its
// own thread. StubWorker stands in for a device worker: each override funnels into Enter, which
// logs a call name under a mutex, tracks how many calls overlap and can sleep to keep a command
// running. init builds a fresh manager and a wired record for each test, and cleanup waits for the
// manager to go idle before deleting both; Add registers a stub under an id. Tests queue commands,
// wait with WaitIdle, then compare the stub's call list and the signals the manager re-emits,
// covering waiting requests, removed workers, duplicate ids and relayed notices.
class StubWorker : public QHid_Work_Interface
{
public:
    explicit StubWorker(QObject *parent = nullptr) : QHid_Work_Interface(parent) {}
    ~StubWorker() override { alive = false; }

    // active counts the calls inside Enter right now and maxActive the highest such count seen.
    // Both are atomic because calls arrive on the manager's thread while the test thread reads
    // them.
    std::atomic<int> active{0};
    std::atomic<int> maxActive{0};
    std::atomic<bool> alive{true};
    // When non-zero, every call sleeps this long inside Enter, so the manager stays busy and tests
    // can queue requests behind a running command.
    int slowMs = 0;
    // Guards calls, which the worker thread appends to while the test thread copies it through
    // Calls.
    QMutex lock;
    QStringList calls;

    // Raises maxActive to the current count with a compare-and-swap loop. If another thread raised
    // it first, compare_exchange_weak reloads seen and the loop retries until seen is at least
    // now. For example, two overlapping calls make now 2 and leave maxActive at 2, which
    // oneCommandAtATimeAndKeptRequests would reject.
    void Enter(const QString &what)
    {
        const int now = ++active;
        int seen = maxActive;
        while (now > seen && !maxActive.compare_exchange_weak(seen, now)) {
        }
        {
            QMutexLocker l(&lock);
            calls << what;
        }
        if (slowMs)
            QThread::msleep(static_cast<unsigned long>(slowMs));
        // Decremented only after the sleep, so a second call arriving during slowMs still sees the
        // first one counted.
        --active;
    }
    // Returns a copy taken under the lock, so the test can compare it while the worker may still
    // be appending.
    QStringList Calls()
    {
        QMutexLocker l(&lock);
        return calls;
    }

    void ChangeLightModel() override { Enter(QStringLiteral("model")); }
    void ChangeLightColor() override { Enter(QStringLiteral("colour")); }
    void ChangeLightSpeedLuminance() override { Enter(QStringLiteral("speed")); }
    void ChangeLightMColor() override { Enter(QStringLiteral("mcolour")); }
    // Builds the file-and-layer text before and after Enter's sleep. If the manager changed the
    // worker's arguments while the write ran, an extra ARGUMENTS CHANGED entry lands in the call
    // list and any comparison of that list fails.
    void WriteKeys() override
    {
        const QString before = m_KeyFile + QLatin1Char('/') + QString::number(m_ChangedLayer);
        Enter(QStringLiteral("keys:") + before);
        const QString after = m_KeyFile + QLatin1Char('/') + QString::number(m_ChangedLayer);
        if (before != after) {
            QMutexLocker l(&lock);
            calls << QStringLiteral("ARGUMENTS CHANGED");
        }
    }
    void WriteConfigBlock() override { Enter(QStringLiteral("block")); }
    // Logs m_KeyFile, so tests can see which key file the worker holds when a recover command
    // runs.
    void RecoverConfig() override { Enter(QStringLiteral("recover:") + m_KeyFile); }
    void WriteDpiTable() override { Enter(QStringLiteral("dpi")); }
    void WriteDiyColorMap() override { Enter(QStringLiteral("diy")); }
    void SynchronizingDeviceData() override { Enter(QStringLiteral("sync")); }
    // Logs the code, and ffffffff only when all six arguments equal 0xFFFFFFFF. A test can then
    // check that the manager filled every argument that way without listing each one.
    void SetParam(uchar code, uint a, uint b, uint c, uint d, uint e, uint f) override
    {
        const bool all = a == 0xFFFFFFFFu && b == a && c == a && d == a && e == a && f == a;
        Enter(QStringLiteral("param:%1:%2").arg(code).arg(all ? QStringLiteral("ffffffff") : QStringLiteral("?")));
    }
};
} // namespace

class TestDeviceManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void routing();
    void noCurrentWorkerDoesNothing();
    void oneCommandAtATimeAndKeptRequests();
    void runningArgumentsUntouched();
    void configBlockCommand();
    void duplicateAddKeepsOldWorker();
    void removeWhileRunningWaits_data();
    void removeWhileRunningWaits();
    void listenerBehindSlowWriteFreedThenClosed();
    void relays();
    void createWorkerByKind();

private:
    QHid_Threads_Manage *m_manager = nullptr;
    DeviceRecord *m_record = nullptr;
    // Creates a stub parented to the manager, binds it to the shared record and registers it under
    // id. Returns null when AddWorker refuses the id.
    StubWorker *Add(uint32_t id);
};

void TestDeviceManager::init()
{
    m_manager = new QHid_Threads_Manage;
    m_record = new DeviceRecord;
    m_record->connectionState = StateWired; // the awake check answers without traffic
    m_record->deviceType = 2;
}

void TestDeviceManager::cleanup()
{
    // Waits out queued commands before deleting the manager, so no command runs against a worker
    // or record being freed. The record is deleted last because the workers point at it.
    QVERIFY(m_manager->WaitIdle(5000));
    delete m_manager;
    m_manager = nullptr;
    delete m_record;
    m_record = nullptr;
}

StubWorker *TestDeviceManager::Add(uint32_t id)
{
    auto *w = new StubWorker(m_manager);
    w->SetDevice(m_record);
    if (!m_manager->AddWorker(id, w))
        return nullptr;
    return w;
}

void TestDeviceManager::routing()
{
    StubWorker *w = Add(7);
    QVERIFY(w);
    QCOMPARE(m_manager->Worker(7), w);
    // AddWorker also writes the id into the worker's own m_DeviceId.
    QCOMPARE(w->m_DeviceId.load(), 7u);
    m_manager->SetCurrentDeviceId(7);
    QCOMPARE(m_manager->CurrentWorker(), w);
    // Sent on the manager's thread.
    QueuedSignalSpy err(m_manager, &QHid_Threads_Manage::ErrorPop);
    QueuedSignalSpy busy(m_manager, &QHid_Threads_Manage::ShowBusy);
    m_manager->on_KeyResetLightModel();
    QVERIFY(m_manager->WaitIdle(5000));
    m_manager->on_KeyResetLightModelColor();
    m_manager->on_KeyBoradLightSleep_Lumina();
    m_manager->on_KeyBoradLightMColor();
    m_manager->on_KeyBoard_Keys_Chenge(QStringLiteral("Base.xml"), 2);
    m_manager->on_ResetKeyboradConfig(QStringLiteral("Saved.xml"));
    // Reaches SetParam with code 7 and all six words 0xFFFFFFFF, which the stub logs as
    // param:7:ffffffff.
    m_manager->on_MouseUpdataConfigPram(7);
    // No file is passed, yet the stub logs recover:Saved.xml. The key file given by
    // on_ResetKeyboradConfig stays on the worker and is used again here.
    m_manager->on_RecoverMouseConfig();
    m_manager->on_KeyBoradDiyColorChange();
    m_manager->on_SynchronizingDeviceData();
    m_manager->on_GrabKeyBoradConfigMaps(); // 5: nothing
    m_manager->updata_KeyConfig();          // 9: nothing
    m_manager->on_GrabMousePram();          // 17: nothing
    QVERIFY(m_manager->WaitIdle(5000));
    // Delivers the ErrorPop and ShowBusy signals queued from the manager's thread to the spies.
    QCoreApplication::processEvents();
    // The three commands marked nothing add no entry. The ten entries are one for each remaining
    // command, in the order they were sent.
    QCOMPARE(w->Calls(), QStringList({"model", "colour", "speed", "mcolour", "keys:Base.xml/2", "recover:Saved.xml",
                                      "param:7:ffffffff", "recover:Saved.xml", "diy", "sync"}));
    QCOMPARE(err.count(), 1);
    QCOMPARE(err[0][1].toInt(), 6); // no write result flag was set: never reported as success
    QVERIFY(busy.count() >= 3);
    // CommandCode keeps the last code received, 17, even though that command ran nothing.
    QCOMPARE(m_manager->CommandCode(), 17);
}

void TestDeviceManager::noCurrentWorkerDoesNothing()
{
    StubWorker *w = Add(7);
    QueuedSignalSpy answer(m_manager, &QHid_Threads_Manage::mChangeResetKeyvalueRetul), said(m_manager, &QHid_Threads_Manage::MessgBox);
    // No current id has been set, so this light command finds no worker and is dropped without any
    // signal.
    m_manager->on_KeyResetLightModel(); // current id 0
    m_manager->SetCurrentDeviceId(8);   // not registered
    m_manager->on_KeyBoradLightMColor();
    // With an explicit id the write bypasses the current id, so worker 7 runs it even though
    // current id 8 has no worker. Id 9 has no worker, so that write is answered as failed with its
    // file, layer and a text number, and a message box is raised.
    m_manager->QueueKeyWrite(QStringLiteral("k.xml"), 1, false, 7); // to the keyboard it names; with no worker: answered, said
    m_manager->QueueKeyWrite(QStringLiteral("k.xml"), 2, false, 9);
    QVERIFY(m_manager->WaitIdle(5000));
    // Only the write addressed to id 7 reached the stub; both light commands were dropped.
    QCOMPARE(w->Calls(), QStringList({"keys:k.xml/1"}));
    QTRY_COMPARE(said.size(), 1);
    QCOMPARE(answer.value(0), QList<QVariant>({false, "k.xml", 2, 1174u})); // nothing sent, and why
}

void TestDeviceManager::oneCommandAtATimeAndKeptRequests()
{
    StubWorker *w = Add(7);
    // 150 ms keeps the first command running while the next requests are queued.
    w->slowMs = 150;
    m_manager->SetCurrentDeviceId(7);
    m_manager->on_KeyResetLightModel();
    // Polls until the first call has entered the stub, so the later requests queue behind a
    // running command.
    QTRY_VERIFY(!w->Calls().isEmpty()); // running
    m_manager->on_KeyBoradLightMColor();
    m_manager->on_KeyBoradLightMColor(); // replaces the waiting one (a dragged slider)
    m_manager->on_KeyBoradLightSleep_Lumina();
    // Two requests wait, one mcolour and one speed; the running model command is not counted.
    QCOMPARE(m_manager->PendingCommands(), 2);
    QVERIFY(m_manager->WaitIdle(5000));
    // The queue keeps arrival order: mcolour, queued first, runs before speed.
    QCOMPARE(w->Calls(), QStringList({"model", "mcolour", "speed"}));
    // A maximum of 1 shows that no two stub calls ever overlapped.
    QCOMPARE(w->maxActive.load(), 1);
}

void TestDeviceManager::runningArgumentsUntouched()
{
    StubWorker *w = Add(7);
    w->slowMs = 150;
    m_manager->SetCurrentDeviceId(7);
    m_manager->on_KeyBoard_Keys_Chenge(QStringLiteral("a.xml"), 1);
    QTRY_VERIFY(!w->Calls().isEmpty());
    m_manager->on_KeyBoard_Keys_Chenge(QStringLiteral("b.xml"), 2);
    m_manager->on_KeyBoard_Keys_Chenge(QStringLiteral("c.xml"), 3); // the user's last change wins
    m_manager->QueueKeyWrite(QStringLiteral("p.xml"), 0, true); // a quiet put-back takes no place of it
    QVERIFY(m_manager->WaitIdle(5000));
    // a.xml ran with its own arguments, since there is no ARGUMENTS CHANGED entry. b.xml never
    // ran, and the quiet put-back runs after the user's change.
    QCOMPARE(w->Calls(), QStringList({"keys:a.xml/1", "keys:c.xml/3", "keys:p.xml/0"}));
}

void TestDeviceManager::configBlockCommand()
{
    StubWorker *w = Add(7);
    m_manager->SetCurrentDeviceId(7);
    QueuedSignalSpy busy(m_manager, &QHid_Threads_Manage::ShowBusy);
    // A null block is dropped before any busy notice is shown or any worker call is made.
    m_manager->on_KeyBoradConfigPramChange(nullptr);
    QVERIFY(m_manager->WaitIdle(5000));
    QCoreApplication::processEvents();
    QVERIFY(w->Calls().isEmpty());
    QCOMPARE(busy.count(), 0);
    auto *block = static_cast<uchar *>(calloc(520, 1));
    m_manager->on_KeyBoradConfigPramChange(block);
    free(block); // the manager holds its own copy
    QVERIFY(m_manager->WaitIdle(5000));
    QCoreApplication::processEvents();
    QCOMPARE(w->Calls(), QStringList({"block"}));
    // Exactly one busy notice, for the one block accepted.
    QCOMPARE(busy.count(), 1);
}

void TestDeviceManager::duplicateAddKeepsOldWorker()
{
    StubWorker *old = Add(7);
    // fresh has no parent, so if the manager refuses it only the manager can free it, and the
    // QPointer shows whether it did.
    QPointer<StubWorker> fresh = new StubWorker;
    QVERIFY(m_manager->AddWorker(7, old)); // the same worker again: true, nothing else
    QVERIFY(!m_manager->AddWorker(7, fresh));
    // The refused worker is already destroyed when AddWorker returns; a QPointer goes null only
    // after destruction.
    QVERIFY(fresh.isNull());
    QCOMPARE(m_manager->Worker(7), old);
}

void TestDeviceManager::removeWhileRunningWaits_data()
{
    QTest::addColumn<int>("slowMs");
    // 200 ms ends inside the bound; the second row runs one second past it.
    QTest::newRow("the command ends within the bound") << 200;
    QTest::newRow("the command outlasts the bound") << QHid_Threads_Manage::kBusyBoundMs + 1000;
}

void TestDeviceManager::removeWhileRunningWaits()
{
    QFETCH(int, slowMs);
    // inBound is the result expected from RemoveWorker: true only when the command ends before the
    // bound.
    const bool inBound = slowMs < QHid_Threads_Manage::kBusyBoundMs;
    StubWorker *w = Add(7);
    w->slowMs = slowMs;
    QPointer<StubWorker> guard = w;
    m_manager->SetCurrentDeviceId(7);
    m_manager->on_KeyResetLightModel();
    QTRY_VERIFY(!w->Calls().isEmpty());
    int ticks = 0; // the window answers during the wait
    // The 10 ms timer counts how often the event loop runs while RemoveWorker waits.
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(10);
    QElapsedTimer t;
    t.start();
    QCOMPARE(m_manager->RemoveWorker(7), inBound); // waits for the command on it to end, within the bound
    // Elapsed time is at least the shorter of the command time and the bound, less 100 ms of
    // slack: at least 100 ms for the first row, and the bound less 100 for the second.
    QVERIFY(t.elapsed() >= std::min(slowMs, QHid_Threads_Manage::kBusyBoundMs) - 100);
    // At least one tick per 40 ms of waiting shows that RemoveWorker keeps serving events rather
    // than blocking the thread.
    QVERIFY2(ticks >= t.elapsed() / 40, qPrintable(QString::number(ticks)));
    m_manager->CloseRecords(7, {new DeviceRecord}); // closed after the worker
    // After a wait that timed out the worker still exists, because its command is still running.
    // After a wait that ended in time it is already gone.
    QCOMPARE(guard.isNull(), inBound); // never deleted while the manager's thread uses it
    // Once the long command ends, the worker is freed in either case.
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
    QVERIFY(!m_manager->Worker(7));
    QVERIFY(m_manager->RemoveWorker(7)); // unregistered: nothing
    // A command for the removed current id runs nothing, and WaitIdle still succeeds.
    m_manager->on_KeyResetLightModel();
    QVERIFY(m_manager->WaitIdle(5000));
}

// An unplugged QM8's listener behind the status probe's slow write: freed after the write, its handle closed after it.
void TestDeviceManager::listenerBehindSlowWriteFreedThenClosed()
{
    const int slowMs = 8000; // longer than the stop's own waits
    const TestProgramDir dir; // the catalogue the scan knows the mouse by
    // Clears the cached product list, so the scan reads the catalogue from the fresh folder.
    ClearProductListCache();
    // Resets the emulator however the test exits, which also unplugs the mouse.
    const auto unplugAll = qScopeGuard([] { emu::Reset(); });
    const uint32_t node = emu::Plug(emu::MakeDevice(emu::Model::MouseWired), false);
    QList<DeviceRecord *> found;
    HID_API::OpenDevices(found);
    // Keeps only this mouse's record and closes every other record the scan opened.
    DeviceRecord *r = HidRecordOfKind(found, node, KindMouseWired);
    QVERIFY(found.removeOne(r));
    HidCloseAll(found);
    QPointer<QHid_Work_Interface> worker = HidStartListener(r);
    QVERIFY(m_manager->AddWorker(node, worker));
    qint64 freedAt = -1, openAtFree = -1;
    QObject within; // the connection ends with the test
    // The child object is destroyed together with the worker. Its destroyed signal records the
    // emulator clock and the number of open handles at that moment. The receiver object within
    // ends the connection when the test returns.
    connect(new QObject(worker), &QObject::destroyed, &within, [&] { freedAt = emu::ClockMs(), openAtFree = emu::OpenHandles(node); });
    // From here every emulated write takes slowMs.
    emu::DeviceOf(node)->setKnobs([] { emu::Knobs slow; slow.writeDelayMs = slowMs; return slow; }());
    const qint64 probeAt = emu::ClockMs();
    QVERIFY(DeviceStatusProbe::Start(r, nullptr, nullptr));
    // Polls every 120 ms until the read count stays the same between two polls, or 3 s pass; the
    // unchanged count is taken as the listener waiting behind the write.
    for (int64_t reads = -1; reads != emu::ReadCalls() && emu::ClockMs() - probeAt < 3000;) // until the listener waits
        reads = emu::ReadCalls(), QTest::qWait(120);
    emu::DeviceOf(node)->setKnobs({}); // the write under way keeps its time
    emu::Unplug(node, false);
    QVERIFY(!m_manager->RemoveWorker(node)); // as the device list lets it go: the worker kept running
    m_manager->CloseRecords(node, {r});
    // Just after the stop, the worker is alive and its single handle is still open, well before
    // the slow write ends.
    QVERIFY2(worker && emu::OpenHandles(node) == 1 && emu::ClockMs() - probeAt < slowMs, qPrintable(QString::number(emu::ClockMs() - probeAt)));
    // Waits up to the write time plus 10 s for the handle to close.
    QTRY_VERIFY_WITH_TIMEOUT(emu::OpenHandles(node) == 0, slowMs + 10000);
    QVERIFY2(!worker && openAtFree == 1 && freedAt - probeAt >= slowMs, // freed after the write, its handle open then
             qPrintable(QString::number(freedAt - probeAt)));
    const QVector<emu::Traffic> closes = emu::TrafficLog(node, emu::Traffic::Close);
    // The last close logged for the node came no earlier than the worker's deletion.
    QVERIFY(!closes.isEmpty() && closes.last().atMs >= freedAt);
}

void TestDeviceManager::relays()
{
    StubWorker *w = Add(7);
    QSignalSpy upd(m_manager, &QHid_Threads_Manage::UpdataHidDevice);
    QSignalSpy light(m_manager, &QHid_Threads_Manage::mThreadInputKeyBoradLightChange);
    QSignalSpy model(m_manager, &QHid_Threads_Manage::mChangeResetLightModelSucceed);
    QSignalSpy keys(m_manager, &QHid_Threads_Manage::mChangeResetKeyvalueRetul);
    // Signals are emitted on the test thread, so plain QSignalSpy sees the relayed signals at
    // once.
    Q_EMIT w->Device_Put_Chenge(7, true);
    Q_EMIT w->mouse_Pow_Chenge(7, 50);
    Q_EMIT w->Device_Product_Chenge(7);
    Q_EMIT w->ThreadInputKeyBoradLightChange();
    Q_EMIT w->ChangeResetLightModelSucceed();
    Q_EMIT w->ChangeResetKeyvalueRetul(true, QStringLiteral("/u/Base.xml"), 2, 0);
    // Device_Put_Chenge, mouse_Pow_Chenge and Device_Product_Chenge each relay as UpdataHidDevice,
    // with kinds 2, 5 and 11 in the second argument.
    QCOMPARE(upd.count(), 3);
    QCOMPARE(upd[0][1].value<uchar>(), uchar(2));
    QCOMPARE(upd[1][1].value<uchar>(), uchar(5));
    QCOMPARE(upd[2][1].value<uchar>(), uchar(11));
    QCOMPARE(light.count(), 1);
    QCOMPARE(model.count(), 1);
    QCOMPARE(keys.count(), 1);
    QCOMPARE(keys[0], (QList<QVariant>{true, QStringLiteral("/u/Base.xml"), 2, 0u})); // the answer names its write
    // a removed device's connection notice is dropped; its product notice is relayed
    upd.clear();
    m_manager->on_Device_Put_Chenge(99, true);
    m_manager->on_mouse_Pow_Chenge(99, 10);
    m_manager->on_Device_Product_Chenge(99);
    // For id 99, which has no worker, only the product notice comes through, as kind 11.
    QCOMPARE(upd.count(), 1);
    QCOMPARE(upd[0][1].value<uchar>(), uchar(11));
    // the DPI value relay
    QSignalSpy dpi(m_manager, &QHid_Threads_Manage::DpiInPut);
    QSignalSpy dpiChange(m_manager, &QHid_Threads_Manage::ThreadDPichange);
    m_manager->on_Mouse_Dpi_Chenge(7u, 800);
    m_manager->on_Mouse_Dpi_Chenge(7u, 40);
    // Both values raise ThreadDPichange, but only one of the two also raises DpiInPut.
    QCOMPARE(dpiChange.count(), 2);
    QCOMPARE(dpi.count(), 1);
}

void TestDeviceManager::createWorkerByKind()
{
    DeviceRecord keyboard;
    keyboard.kind = KindKeyboardReceiver;
    keyboard.connectionState = StateWired;
    // Builds a worker for a keyboard-receiver record, parents it to the manager, binds it to the
    // record and registers it under id 3.
    QHid_Work_Interface *w = m_manager->CreateWorker(3, &keyboard);
    QVERIFY(w);
    QCOMPARE(w->parent(), m_manager);
    QCOMPARE(w->Device(), &keyboard);
    QVERIFY(!m_manager->CreateWorker(3, &keyboard)); // registered already
    DeviceRecord second;
    second.kind = KindSecondFeatureWired;
    // A second-feature wired record gets no worker.
    QVERIFY(!m_manager->CreateWorker(4, &second));
    // StopAll empties the worker table.
    m_manager->StopAll();
    QVERIFY(m_manager->WorkerIds().isEmpty());
}

QTEST_MAIN(TestDeviceManager)
#include "tst_device_manager.moc"
