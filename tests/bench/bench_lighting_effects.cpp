// Cost of each drawing effect's preview at speed 4 on the sample QK75's on-screen keyboard,
// shown offscreen: the whole process's CPU as % of one core over the measuring window (10 s,
// or QUORIX_BENCH_SECONDS) against the same window idle, the CPU per preview frame, and the heap
// allocations per frame made on the effect thread (counted here by replacing operator new).
#include "app/MainWidget.h"
#include "keyboard/QLStyleKeybordTabWidget.h"
#include "keyboard/QMultifunKeyBoard.h"
#include "keyboard/QMultifunKeyButton.h"
#include "lighting/QBaseEffctThread.h"
#include "lighting/QEffctBase.h"
#include "tests/support/TestProgramDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <thread>

namespace {
// Counts the operator new calls made on the thread whose id is held in g_engineThread; main zeroes
// it before each run and reads it after, so each printed figure covers one run only.
std::atomic<long> g_engineAllocs{0};
// A default-constructed id matches no running thread, so nothing is counted until the effect
// thread has started and stored its own id.
std::atomic<std::thread::id> g_engineThread{};
// Path used by RowsFile; main sets it before handing RowsFile to QEffctBase, so every opened rows
// file is the one in the test program folder.
QString g_rowsFile;

// Counts CPU time of all threads in the process, so the effect thread and the GUI painting of the
// preview are measured together.
double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Returns a new heap-allocated QSettings on each call; the caller owns it and must delete it.
QSettings *RowsFile()
{
    auto *ini = new QSettings(g_rowsFile, QSettings::IniFormat);
    ini->setIniCodec("utf-8");
    return ini;
}

struct Run
{
    double cpuPercent = 0, seconds = 0;
};

// Runs a nested event loop for the given seconds so timers, the effect engine and paints keep
// running while measuring. The percentage is CPU seconds over wall seconds, e.g. 0.5 s of CPU in
// 10 s gives 5 %, and it can exceed 100 when several threads are busy.
Run Measure(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = ProcessCpuSeconds();
    loop.exec();
    Run r;
    r.seconds = clock.elapsed() / 1000.0;
    r.cpuPercent = 100.0 * (ProcessCpuSeconds() - cpu0) / r.seconds;
    return r;
}
} // namespace

void *operator new(std::size_t size)
{
    if (std::this_thread::get_id() == g_engineThread.load(std::memory_order_relaxed))
        g_engineAllocs.fetch_add(1, std::memory_order_relaxed);
    // A zero-size request is given one byte so each call returns a distinct non-null pointer; a
    // failed malloc throws bad_alloc, as operator new must.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Both delete forms use free, matching the malloc in the replaced operator new.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = qEnvironmentVariableIsSet("QUORIX_BENCH_SECONDS") ? qEnvironmentVariableIntValue("QUORIX_BENCH_SECONDS") : 10;
    TestProgramDir dir;
    g_rowsFile = dir.filePath(QStringLiteral("Products/QK75/rhythmLight.ini"));
    QEffctBase::SetRowsFileOpener(&RowsFile);
    MainWidget main;
    main.Start();
    main.show();
    main.OpenKeyboardPage(QStringLiteral("QK75"));
    QMultifunKeyBoard *board = QLStyleKeybordTabWidget::instance()->KeyBoard();
    board->CurrentPage = 1;
    QBaseEffctThread *engine = QBaseEffctThread::instance();
    // DirectConnection runs the lambda on the engine thread itself as it starts, so get_id there
    // yields that thread's id.
    QObject::connect(engine, &QThread::started, engine, [] { g_engineThread.store(std::this_thread::get_id()); },
                     Qt::DirectConnection);
    std::printf("keys on the board %d, %d s a run\n",
                static_cast<int>(board->findChildren<QMultifunKeyButton *>().size()), seconds);

    // The idle run measures the same window with no effect running; its percentage is subtracted
    // from every effect row.
    const Run idle = Measure(seconds);
    std::printf("%-22s %6.2f %% of one core (baseline)\n", "idle window", idle.cpuPercent);

    const struct { int model; const char *name; } effects[] = {
        {81, "static colour"}, {82, "breathing"}, {83, "rainbow breathing"}, {85, "raindrops"},
        {88, "twinkling stars"}, {90, "retro snake"}, {91, "neon stream"}, {93, "sine wave"},
        {94, "rotating windmill"}, {95, "colourful waterfall"}, {96, "blossoming"}};
    std::printf("%-22s %8s %10s %10s %12s %12s\n", "effect", "period", "CPU %", "over idle", "CPU/frame", "allocs/frame");
    for (const auto &e : effects) {
        for (int multi = 0; multi < 2; ++multi) {
            // Each effect runs twice, with the multi flag at 0 and at 1, while all the other
            // arguments stay fixed.
            engine->on_ChangLightModel(e.model, multi, 4, 4, 40, 200, 120);
            // The period is read after the model change, since it depends on the chosen effect.
            const int period = engine->FramePeriod();
            g_engineAllocs.store(0);
            const Run r = Measure(seconds);
            // Frames are estimated from wall time and period, e.g. 10 s at 10 ms gives 1000
            // frames. With 2 % over idle, the CPU per frame is 0.02 × 10 s / 1000 = 200 us.
            const double frames = r.seconds * 1000.0 / period;
            const long allocs = g_engineAllocs.load();
            std::printf("%-19s %s %6d ms %9.2f %% %9.2f %% %9.1f us %12.1f\n", e.name, multi ? "M" : " ", period,
                        r.cpuPercent, r.cpuPercent - idle.cpuPercent,
                        1e6 * (r.cpuPercent - idle.cpuPercent) / 100.0 * r.seconds / frames, allocs / frames);
            // Stopping the engine keeps one effect's frames out of the next effect's measurement.
            engine->On_StopThread();
        }
    }
    return 0;
}
