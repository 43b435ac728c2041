// Opening a generated vault in the workbench window, as a launch with
// "--vault" does: from starting the load and building the window until the
// loaded index is applied and painted (the moment the cards can be listed),
// and the longest stall of the main thread while the vault loads (from the
// window's show until then), seen as the largest gap between beats of a
// 1 ms timer. Goal: no stall over 50 ms, so the window keeps painting while
// the vault loads. The longest stall is split into the main thread's work,
// its wait for a core and its sleep, which tells a slow step of the window
// from a thread that had no core or waited on a lock.
//
// Beside it, in the same iteration, the core's load of the same folder: the
// open's wall and processor time over the load's (goal: within 1.3 times)
// say what the window adds to it, however busy the machine is. Last, the
// peak resident memory of a whole process that opens the vault as the
// application does (VmHWM of a child process, so that the generator's and
// the benchmark's own memory is not counted), with the workbench alone and
// with the Vault Map open too, over the vault's bytes on disk (goals: 8 and
// 9 times).

#include "BenchCPUTime.h"
#include "BenchMemory.h"
#include "BenchProcess.h"
#include "BenchSize.h"
#include "VaultGenerator.h"

#include "app/DuduradiduzaApp.h"
#include "app/WindowRegistry.h"
#include "app/WorkbenchWindow.h"
#include "index/BackgroundRelease.h"
#include "index/VaultIndexLoading.h"
#include "workbench/VaultLoading.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>


using namespace sarvinel;

namespace {


// Processor time of the calling thread, in nanoseconds.
qint64 threadCPUNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The time the calling thread has spent ready to run but waiting for a
// core, as the kernel's scheduler counts it, in nanoseconds (0 where the
// kernel does not keep it).
class ThreadWaitForCore {
public:
    ThreadWaitForCore()
        : m_file(::open(QByteArray("/proc/self/task/" + QByteArray::number(qint64(::gettid())) + "/schedstat")
                            .constData(),
              O_RDONLY | O_CLOEXEC))
    {
    }
    ~ThreadWaitForCore()
    {
        if (m_file >= 0)
            ::close(m_file);
    }
    ThreadWaitForCore(const ThreadWaitForCore &) = delete;
    ThreadWaitForCore &operator=(const ThreadWaitForCore &) = delete;

    qint64 nanoseconds() const
    {
        // "time on a core, time waiting for one, time slices".
        char text[128];
        const ssize_t read = m_file < 0 ? -1 : ::pread(m_file, text, sizeof text - 1, 0);
        if (read <= 0)
            return 0;
        text[read] = '\0';
        long long running = 0;
        long long waiting = 0;
        return std::sscanf(text, "%lld %lld", &running, &waiting) == 2 ? waiting : 0;
    }

private:
    int m_file;
};

// Beats every millisecond on the main thread and remembers the longest
// time between two beats, and how that gap was spent: working, ready but
// waiting for a core (the machine's cores were busy, the threads of the
// load among them), or asleep (blocked on a lock, a join or the disk).
class StallMeter {
public:
    StallMeter()
    {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(1);
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const qint64 gap = m_sinceLastBeat.nsecsElapsed();
            const qint64 cpu = threadCPUNanoseconds();
            const qint64 waited = m_waitForCore.nanoseconds();
            m_longestBusy = std::max(m_longestBusy, cpu - m_cpuAtLastBeat);
            if (gap > m_longest) {
                m_longest = gap;
                m_busyInLongest = cpu - m_cpuAtLastBeat;
                m_waitingForCoreInLongest = waited - m_waitedAtLastBeat;
            }
            m_sinceLastBeat.restart();
            m_cpuAtLastBeat = cpu;
            m_waitedAtLastBeat = waited;
        });
        m_sinceLastBeat.start();
        m_cpuAtLastBeat = threadCPUNanoseconds();
        m_waitedAtLastBeat = m_waitForCore.nanoseconds();
        m_beat.start();
    }
    double longestMilliseconds() const { return double(m_longest) / 1e6; }
    // The most processor time the main thread spent between two beats.
    double longestBusyMilliseconds() const { return double(m_longestBusy) / 1e6; }
    // Within the longest gap: the main thread's processor time, its time
    // ready but without a core, and the rest, asleep.
    double busyInLongestMilliseconds() const { return double(m_busyInLongest) / 1e6; }
    double waitingForCoreInLongestMilliseconds() const { return double(m_waitingForCoreInLongest) / 1e6; }
    double asleepInLongestMilliseconds() const
    {
        return double(std::max<qint64>(m_longest - m_busyInLongest - m_waitingForCoreInLongest, 0)) / 1e6;
    }

private:
    QTimer m_beat;
    QElapsedTimer m_sinceLastBeat;
    ThreadWaitForCore m_waitForCore;
    qint64 m_cpuAtLastBeat = 0;
    qint64 m_waitedAtLastBeat = 0;
    qint64 m_longest = 0;
    qint64 m_longestBusy = 0;
    qint64 m_busyInLongest = 0;
    qint64 m_waitingForCoreInLongest = 0;
};

qint64 bytesOfFolder(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        bytes += files.fileInfo().size();
    }
    return bytes;
}

constexpr auto openOnceOption = "--open-once";
constexpr auto withMapOption = "--with-map";

// The peak resident memory (VmHWM) of a fresh process of this benchmark
// that opens the vault as the application does; 0 when it failed.
qint64 peakOfOpeningProcess(const QString &vault, bool withMap)
{
    QStringList arguments{QString::fromLatin1(openOnceOption), QStringLiteral("--vault"), vault};
    if (withMap)
        arguments.append(QString::fromLatin1(withMapOption));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return 0;
    const QByteArray output = child.readAllStandardOutput();
    const qsizetype at = output.indexOf("peak_bytes=");
    return at < 0 ? 0 : output.mid(at + 11).trimmed().toLongLong();
}

// The child's side: the application's own start on "--vault", until the
// cards are listed (and the Vault Map shows them, with "--with-map"); then
// the process's peak resident memory on standard output.
int openOnce(bool withMap)
{
    DuduradiduzaApp app;
    WorkbenchWindow *window = app.showMainWindow();
    QSignalSpy applied(&window->workbench(), &Workbench::vaultLoadApplied);
    if (!applied.wait(600000))
        return 1;
    QCoreApplication::processEvents();
    window->repaint();
    if (withMap) {
        WindowRegistry::shared().openWindow(QString::fromLatin1(vaultMapWindowID));
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        for (QWidget *shown : QApplication::topLevelWidgets()) {
            if (shown->isVisible())
                shown->repaint();
        }
    }
    QTextStream(stdout) << "peak_bytes=" << peakResidentBytes() << '\n';
    return 0;
}

void BM_OpenVaultInWorkbench(benchmark::State &state)
{
    const QString vault = bench::generatedVaultFolder(int(state.range(0))).path();
    double longestStall = 0;
    double longestBusy = 0;
    double stallBusy = 0;
    double stallWaitingForCore = 0;
    double stallAsleep = 0;
    double toApplied = 0;
    double toShown = 0;
    double openCPU = 0;
    double coreLoad = 0;
    double coreLoadCPU = 0;
    for (auto _ : state) {
        // What the iteration before dropped is freed before this one starts.
        waitForBackgroundReleases();
        const double cpuBefore = processCPUMilliseconds();
        QElapsedTimer timer;
        timer.start();
        // As the application does: the load starts before the window is
        // built, and the window's first load takes it over when it shows.
        StartedVaultLoad started = startVaultLoad(vault);
        auto *window = new WorkbenchWindow(vault);
        window->workbench().adoptStartedLoad(std::move(started));
        QSignalSpy applied(&window->workbench(), &Workbench::vaultLoadApplied);
        // From the window's showing on, the main thread must stay free.
        window->show();
        toShown += double(timer.nsecsElapsed()) / 1e6;
        StallMeter stalls;
        if (!applied.wait(120000))
            state.SkipWithError("the vault was not applied within two minutes");
        // The applied state reaches the widgets on the next turn; one
        // repaint later the window shows it.
        QCoreApplication::processEvents();
        window->repaint();
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        openCPU += processCPUMilliseconds() - cpuBefore;
        state.SetIterationTime(elapsed / 1e3);
        toApplied += elapsed;
        if (stalls.longestMilliseconds() > longestStall) {
            longestStall = stalls.longestMilliseconds();
            stallBusy = stalls.busyInLongestMilliseconds();
            stallWaitingForCore = stalls.waitingForCoreInLongestMilliseconds();
            stallAsleep = stalls.asleepInLongestMilliseconds();
        }
        longestBusy = std::max(longestBusy, stalls.longestBusyMilliseconds());
        if (window->workbench().state().vaultIndex().cards().isEmpty())
            state.SkipWithError("the vault loaded without cards");
        delete window;

        waitForBackgroundReleases();
        const double coreCPUBefore = processCPUMilliseconds();
        QElapsedTimer coreTimer;
        coreTimer.start();
        {
            const VaultIndex index = loadVaultIndex(vault, vault);
            benchmark::DoNotOptimize(index);
            coreLoad += double(coreTimer.nsecsElapsed()) / 1e6;
        }
        coreLoadCPU += processCPUMilliseconds() - coreCPUBefore;
    }
    const double runs = double(state.iterations());
    state.counters["to_listed_ms"] = toApplied / runs;
    state.counters["shown_ms"] = toShown / runs;
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["longest_busy_ms"] = longestBusy;
    state.counters["stall_busy_ms"] = stallBusy;
    state.counters["stall_waiting_for_core_ms"] = stallWaitingForCore;
    state.counters["stall_asleep_ms"] = stallAsleep;
    state.counters["cpu_ms"] = openCPU / runs;
    state.counters["core_load_ms"] = coreLoad / runs;
    state.counters["core_load_cpu_ms"] = coreLoadCPU / runs;
    state.counters["listed_per_core_load"] = toApplied / std::max(coreLoad, 1e-3);
    state.counters["cpu_per_core_load_cpu"] = openCPU / std::max(coreLoadCPU, 1e-3);

    const double vaultBytes = double(std::max<qint64>(bytesOfFolder(vault), 1));
    state.counters["vault_MB"] = vaultBytes / 1e6;
    const qint64 workbenchPeak = peakOfOpeningProcess(vault, false);
    const qint64 withMapPeak = peakOfOpeningProcess(vault, true);
    state.counters["process_peak_MB"] = double(workbenchPeak) / 1e6;
    state.counters["process_peak_per_vault_byte"] = double(workbenchPeak) / vaultBytes;
    state.counters["with_map_peak_MB"] = double(withMapPeak) / 1e6;
    state.counters["with_map_peak_per_vault_byte"] = double(withMapPeak) / vaultBytes;
}

void sizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Arg(benchSize(1000, 50));
    if (benchSize(1, 0) == 1) {
        benchmark->Arg(30000);
        benchmark->Arg(100000);
    }
}

} // namespace

BENCHMARK(BM_OpenVaultInWorkbench)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], openOnceOption) == 0)
        return openOnce(QCoreApplication::arguments().contains(QString::fromLatin1(withMapOption)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
