// What the hub costs while nothing happens (emulator build, offscreen platform). Each case runs
// in a child process of its own, so that one main window's threads never count in another's:
//   a) no device: the "connect a device" page pulses its text;
//   b) four emulated devices (keyboard, mouse, mouse2, keyboard-receiver) idle;
//   c) no device and the busy spinner shown;
// beside them, in processes of their own, the references the goals are taken from:
//   ref:  a bare window of the main window's size pulsing a label's text colour every 20 ms,
//         as the "connect a device" page does (the goal of a);
//   ref+: the same with a 52 x 52 spinner window beside it, turned on every tick of a 100 ms
//         timer, as the busy spinner turns (the goal of c);
//   timer: a bare 20 ms timer in an empty process, the floor of a 50-ticks-a-second pulse;
// each prints the process's CPU as % of one core over the measuring window and the threads that
// used any; b) also the device reads per second and, beside the listeners, a thread that only
// makes the waits of a keyboard listener's round (what those system calls cost here). Then the
// time of one repaint of a 100 x 100 child of the main window, as a ratio to the same repaint in
// a bare frameless, translucent window of the same size without a shadow.
//
//   bench_idle [seconds]        all cases, each measured over `seconds` (default 10)
#include "app/MainWidget.h"
#include "device/HID_API.h"
#include "tests/emu/EmuControl.h"
#include "tests/support/TestProgramDir.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <atomic>
#include <ctime>
#include <pthread.h>
#include <thread>
#include <poll.h>

namespace {

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// CPU seconds of every thread of this process by thread id, with the thread's name.
struct ThreadCpu
{
    QString name;
    double seconds = 0;
};

QMap<QString, ThreadCpu> threadTimes()
{
    QMap<QString, ThreadCpu> times;
    const QStringList tids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &tid : tids) {
        QFile sched(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (!sched.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue;
        ThreadCpu t;
        t.name = QString::fromLocal8Bit(comm.readAll().trimmed());
        t.seconds = sched.readAll().split(' ').value(0).toDouble() / 1e9; // nanoseconds on the CPU
        times.insert(tid, t);
    }
    return times;
}

// The waits of a keyboard listener's round alone, a 5 ms poll and two 5 ms sleeps, looped in a
// thread of their own beside the listeners: what their system calls cost on this machine.
const char kBareRound[] = "bare waits";

class BareRound
{
public:
    BareRound()
        : m_thread([this] {
              pthread_setname_np(pthread_self(), kBareRound);
              while (m_run.load()) {
                  ::poll(nullptr, 0, 5);
                  QThread::msleep(5);
                  QThread::msleep(5);
              }
          })
    {
    }
    ~BareRound()
    {
        m_run.store(false);
        m_thread.join();
    }

private:
    std::atomic<bool> m_run{true};
    std::thread m_thread;
};

// Adds a case's figure to the file the parent process sums up from.
void keepFigure(const char *name, double value)
{
    QFile file(qEnvironmentVariable("QUORIX_BENCH_FIGURES"));
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(QByteArray(name) + ' ' + QByteArray::number(value) + '\n');
}

// Measures this process over `seconds` of its own event loop, prints the figures and keeps the
// process's figure under `name`.
void measureIdle(const char *name, const char *label, int seconds)
{
    const qint64 reads0 = emu::ReadCalls();
    const QMap<QString, ThreadCpu> before = threadTimes();
    const double cpu0 = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, qApp, &QCoreApplication::quit);
    qApp->exec();
    const double cpu = processCpuSeconds() - cpu0;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const QMap<QString, ThreadCpu> after = threadTimes();
    const qint64 reads = emu::ReadCalls() - reads0;
    double bare = 0;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        if (it->name == QLatin1String(kBareRound))
            bare += it->seconds - before.value(it.key()).seconds;
    std::printf("%-40s %6.2f %% of one core over %.1f s\n", label, 100.0 * (cpu - bare) / elapsed, elapsed);
    keepFigure(name, 100.0 * (cpu - bare) / elapsed);
    double listeners = 0;
    QMap<QString, double> byName;
    QMap<QString, int> count;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const double used = it->seconds - before.value(it.key()).seconds;
        byName[it->name] += used;
        count[it->name] += 1;
        if (it->name.startsWith(QLatin1String("ZR_")))
            listeners += used;
    }
    if (bare > 0)
        keepFigure("bare", 100.0 * bare / elapsed);
    for (auto it = byName.constBegin(); it != byName.constEnd(); ++it) {
        if (it.value() * 1000.0 / elapsed >= 0.05) // threads under 0.005 % are left out
            std::printf("    %-24s x%-2d %6.2f %% (%.2f %% each)\n", qPrintable(it.key()), count.value(it.key()),
                        100.0 * it.value() / elapsed, 100.0 * it.value() / elapsed / count.value(it.key()));
    }
    if (reads > 0)
        std::printf("    device reads %.0f per second, listener CPU %.0f us per read\n", reads / elapsed,
                    listeners * 1e6 / reads);
    std::fflush(stdout);
}

// Lets the window settle (device discovery, first paints) before anything is measured.
void settle(int ms)
{
    QTimer::singleShot(ms, qApp, &QCoreApplication::quit);
    qApp->exec();
}

class Probe : public QWidget
{
public:
    using QWidget::QWidget;
    int frame = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromHsv((frame++ * 7) % 360, 200, 220));
    }
};

// Thread CPU time of one synchronous repaint of the probe, averaged over many.
double repaintMs(Probe *probe)
{
    for (int i = 0; i < 20; ++i)
        probe->repaint();
    const int rounds = 300;
    const int frames = probe->frame;
    const double t0 = threadCpuSeconds();
    for (int i = 0; i < rounds; ++i)
        probe->repaint();
    const double ms = (threadCpuSeconds() - t0) * 1000.0 / rounds;
    if (probe->frame - frames != rounds)
        std::printf("    (only %d of %d repaints painted)\n", probe->frame - frames, rounds);
    return ms;
}

// A bare window pulsing a label's text colour every 20 ms, the way the "connect a device" page
// pulses its text; with `spinner`, also a small window turned every 100 ms beside it.
class PulseReference : public QWidget
{
public:
    PulseReference(const QSize &size, bool spinner)
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        resize(size);
        m_label = new QLabel(QStringLiteral("Please connect a device"), this);
        m_label->setGeometry((size.width() - 360) / 2, size.height() / 2, 360, 50);
        m_label->setAlignment(Qt::AlignCenter);
        QObject::connect(&m_pulse, &QTimer::timeout, this, [this] {
            m_level = m_level > 240 ? 50 : m_level + 8;
            QPalette p = m_label->palette();
            p.setColor(QPalette::WindowText, QColor(m_level, m_level, m_level));
            m_label->setPalette(p);
        });
        m_pulse.start(20);
        if (spinner) {
            m_spinner.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
            m_spinner.setAttribute(Qt::WA_TranslucentBackground);
            m_spinner.resize(52, 52);
            QObject::connect(&m_turn, &QTimer::timeout, &m_spinner, [this] { m_spinner.update(); });
            m_turn.start(100);
            m_spinner.show();
        }
        show();
    }

private:
    QLabel *m_label = nullptr;
    QTimer m_pulse, m_turn;
    Probe m_spinner;
    int m_level = 50;
};

int runCase(const QString &which, int seconds)
{
    if (which == QLatin1String("timer")) {
        // What a 20 ms tick costs by itself on this machine: the pulse's floor.
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [] {});
        tick.start(20);
        measureIdle("timer", "   floor: a bare 20 ms timer, no window:", seconds);
        return 0;
    }
    TestProgramDir dir;
    if (which.startsWith(QLatin1String("ref"))) {
        PulseReference ref(QSize(1300, 904), which == QLatin1String("ref+")); // the main window's size
        settle(1000);
        const bool plain = which == QLatin1String("ref");
        measureIdle(plain ? "ref" : "ref+", plain ? "   ref: a bare window pulsing a label:"
                                                  : "   ref+: the same and a turning spinner:",
                    seconds);
        return 0;
    }
    if (which == QLatin1String("b"))
        qputenv("QUORIX_EMU", "keyboard,mouse,mouse2,keyboard-receiver");
    EmuPlugFromEnvironment();
    MainWidget window;
    window.Start();
    window.show();
    settle(which == QLatin1String("b") ? 3000 : 1000);

    if (which == QLatin1String("a")) {
        measureIdle("a", "a) no device, pulse running:", seconds);
    } else if (which == QLatin1String("b")) {
        std::printf("    (%d devices listed)\n", HID_API::instance() ? HID_API::instance()->DeviceMap().size() : -1);
        BareRound bare; // listed beside the listeners, left out of the process's figure
        measureIdle("b", "b) four devices idle:", seconds);
    } else if (which == QLatin1String("c")) {
        window.ShowBusyAt(true);
        settle(500);
        measureIdle("c", "c) no device, busy spinner shown:", seconds);
        window.on_Hide_busy_Status();
    } else if (which == QLatin1String("repaint")) {
        // On the device list (over its opaque "connect a device" page) and on the settings page
        // (beside its own controls, which repaint beneath the child as well).
        auto *probe = new Probe(window.TabWidget()->currentWidget());
        probe->setGeometry(100, 100, 100, 100);
        probe->show();
        settle(300);
        const double onList = repaintMs(probe);
        window.on_TabChangeGlobalSet();
        probe->setParent(window.TabWidget()->currentWidget());
        probe->setGeometry(100, 100, 100, 100);
        probe->show();
        settle(300);
        const double onSettings = repaintMs(probe);

        QWidget bare;
        bare.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        bare.setAttribute(Qt::WA_TranslucentBackground);
        bare.resize(window.size());
        auto *bareProbe = new Probe(&bare);
        bareProbe->setGeometry(QRect(probe->mapTo(&window, QPoint(0, 0)), QSize(100, 100)));
        bare.show();
        settle(300);
        const double inBare = repaintMs(bareProbe);
        std::printf("repaint of a 100 x 100 child: bare window %.4f ms; main window on the device list %.4f ms "
                    "(ratio %.1f), on the settings page %.4f ms (ratio %.1f)\n",
                    inBare, onList, onList / inBare, onSettings, onSettings / inBare);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--case") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return runCase(QString::fromLatin1(argv[2]), argc > 3 ? QByteArray(argv[3]).toInt() : 10);
    }

    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString figures = runtime.filePath(QStringLiteral("figures.txt"));
    std::printf("CPU of the hub while idle (%d s each; goals at the end)\n", seconds);
    std::fflush(stdout);
    for (const char *which : {"ref", "a", "timer", "b", "ref+", "c", "repaint"}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QUORIX_EMU"), QString());
        env.insert(QStringLiteral("QUORIX_BENCH_FIGURES"), figures);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--case"), QString::fromLatin1(which), QString::number(seconds)});
        if (!child.waitForFinished(seconds * 1000 + 60000)) {
            std::printf("case %s did not finish\n", which);
            child.kill();
            child.waitForFinished(5000);
        }
        std::fflush(stdout);
    }
    // The goals: each case against the same work done bare in this run, on this machine.
    QMap<QString, double> f;
    QFile kept(figures);
    if (kept.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QByteArray &line : kept.readAll().split('\n'))
            if (line.contains(' '))
                f[QString::fromLatin1(line.split(' ').at(0))] = line.split(' ').at(1).toDouble();
    auto ratio = [](double v, double ref) { return ref > 0 ? v / ref : 0.0; };
    // The program's page and window add their own share to a pulse tick (the page's fill beneath
    // the label, the window's other timers), so today a case may cost up to twice its bare
    // reference; the goal held for a page is 1.2 times its reference window. Printed, not enforced.
    std::printf("goals (today's reference: ratio at most 2 each; the goal held: at most 1.2 times the reference window):\n"
                "  a) %.2f %% against ref %.2f %%: ratio %.2f (goal 1.2)\n"
                "  c) %.2f %% against ref+ %.2f %%: ratio %.2f (goal 1.2)\n"
                "  b) %.2f %% against four listener rounds of bare waits (4 x %.2f %%): ratio %.2f\n"
                "  repaint: no goal; a child of the main window also repaints the page beneath it\n",
                f.value("a"), f.value("ref"), ratio(f.value("a"), f.value("ref")), f.value("c"), f.value("ref+"),
                ratio(f.value("c"), f.value("ref+")), f.value("b"), f.value("bare"),
                ratio(f.value("b"), 4 * f.value("bare")));
    return 0;
}
