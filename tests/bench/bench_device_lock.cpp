// How long a thread waits for a device whose listener runs (emulator build, real read periods,
// every thread on a CPU of its own). For each listener (QK75 keyboard receiver 5 ms, QX3 mouse 20 ms,
// QM8 mouse 50 ms) a second thread takes the device `takes` times, each after a pause of a random
// part of a read period, and the distribution of its waits is printed beside the listener's
// period. A fair hand-over keeps every wait near one period at most (the read in progress, plus
// the time-out's own slack); two periods or more would mean the listener read again first.
//
//   bench_device_lock [takes]      default 1000 takes per listener
#include "device/DeviceRecord.h"
#include "device/HID_API.h"
#include "device/QHid_Work_Interface.h"
#include "tests/emu/EmuControl.h"
#include "tests/support/HidTestSupport.h"
#include "tests/support/TestProgramDir.h"
#include "tests/support/ThreadSpread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
struct Listener
{
    const char *name;
    emu::Model model;
    int kind;
    int readMs;
};

void Measure(const Listener &l, int takes)
{
    emu::Reset();
    const uint32_t node = emu::Plug(emu::MakeDevice(l.model));
    QList<DeviceRecord *> records;
    HID_API::OpenDevices(records);
    DeviceRecord *r = HidRecordOfKind(records, node, l.kind);
    if (!r) {
        std::printf("%-14s not opened\n", l.name);
        HidCloseAll(records);
        return;
    }
    std::unique_ptr<QHid_Work_Interface> listener(HidStartListener(r));
    QThread::msleep(3 * l.readMs);
    auto spread = std::make_unique<ThreadSpread>();
    std::vector<double> waits;
    waits.reserve(size_t(takes));
    QElapsedTimer clock;
    for (int i = 0; i < takes; ++i) {
        QThread::usleep(QRandomGenerator::global()->bounded(l.readMs * 1000));
        clock.start();
        std::lock_guard<DeviceIoLock> hold(r->io);
        waits.push_back(clock.nsecsElapsed() / 1e6);
    }
    spread.reset();
    listener->StopListening();
    listener.reset();
    HidCloseAll(records);
    std::sort(waits.begin(), waits.end());
    auto at = [&](double q) { return waits[std::min(waits.size() - 1, size_t(q * waits.size()))]; };
    const auto over = std::count_if(waits.begin(), waits.end(), [&](double w) { return w > l.readMs; });
    std::printf("%-14s read %2d ms  waits (ms): median %6.2f  p90 %6.2f  p99 %6.2f  max %6.2f  "
                "over one read: %lld of %d\n",
                l.name, l.readMs, at(0.5), at(0.9), at(0.99), waits.back(), static_cast<long long>(over), takes);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int takes = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 1000;
    TestProgramDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("device lock waits beside a running listener, %d takes each, threads spread over %d CPUs\n",
                takes, QThread::idealThreadCount());
    const Listener listeners[] = {
        {"QK75 receiver", emu::Model::KeyboardReceiver, KindKeyboardReceiver, 5},
        {"QX3 mouse", emu::Model::SecondFamilyWired, KindSecondIoWired, 20},
        {"QM8 mouse", emu::Model::MouseWired, KindMouseWired, 50},
    };
    for (const Listener &l : listeners)
        Measure(l, takes);
    emu::Reset();
    return 0;
}
