#include "firmware/DeviceStatusProbe.h"
#include "device/DeviceRecord.h"
#include "firmware/Q_ZR_UpdataObjectManage.h"

#include <QHash>
#include <QPointer>
#include <QThread>
#include <atomic>

namespace {
struct Probe
{
    DeviceRecord *record = nullptr;
    QThread *thread = nullptr;
    std::atomic<bool> stop{false};
    int result = -1;            // written by the probe's thread, read after it ended
    bool closeAfter = false;    // the record was let go while the probe ran
    QPointer<QObject> receiver;
    std::function<void(int)> done;
};

QHash<const DeviceRecord *, Probe *> s_probes;

void Finish(Probe *p)
{
    s_probes.remove(p->record);
    p->thread->wait(); // past its function already: returns at once
    delete p->thread;
    if (p->closeAfter)
        CloseDeviceRecord(p->record);
    else if (p->receiver && p->done)
        p->done(p->result);
    delete p;
}
} // namespace

bool DeviceStatusProbe::Start(DeviceRecord *record, QObject *receiver, std::function<void(int)> done)
{
    if (!record || s_probes.contains(record))
        return false;
    auto *p = new Probe;
    p->record = record;
    p->receiver = receiver;
    p->done = std::move(done);
    p->thread = QThread::create([p] { p->result = Q_ZR_UpdataObjectManage::ProbeDeviceStatus(p->record, &p->stop); });
    // The thread object lives on the GUI thread: its end is handled there, and a thread object
    // deleted by EndAll takes its queued end with it.
    QObject::connect(p->thread, &QThread::finished, p->thread, [p] { Finish(p); }, Qt::QueuedConnection);
    s_probes.insert(record, p);
    p->thread->start();
    return true;
}

bool DeviceStatusProbe::Running(const DeviceRecord *record)
{
    return s_probes.contains(record);
}

void DeviceStatusProbe::CloseWhenFree(DeviceRecord *record)
{
    if (Probe *p = s_probes.value(record, nullptr)) {
        p->stop = true;
        p->closeAfter = true;
        return;
    }
    CloseDeviceRecord(record);
}

void DeviceStatusProbe::EndAll()
{
    const QList<Probe *> all = s_probes.values();
    s_probes.clear();
    for (Probe *p : all)
        p->stop = true;
    for (Probe *p : all) {
        p->thread->wait();
        delete p->thread;
        if (p->closeAfter)
            CloseDeviceRecord(p->record);
        delete p;
    }
}
