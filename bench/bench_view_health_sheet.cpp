// The health check sheet showing the report of a large vault: the generated
// vault of 100,000 cards gives about 9,800 findings (its images are
// missing). Timed on the main thread: from the finished report handed to
// the sheet, which shows the progress view until then, to the results
// painted (goals: at most 200 ms of main-thread time, no step over 100 ms),
// and each step of scrolling through the results a page at a time. Also
// the heap memory the shown results add (goal: a tenth of the process that
// holds the vault, about 1 GB at this size).

#include "BenchSize.h"
#include "VaultGenerator.h"
#include "ViewBench.h"

#include "vault/health/VaultHealthCheck.h"
#include "vault/views/VaultHealthCheckSheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

using namespace sarvinel;

namespace {

const VaultHealthReport &reportOfGeneratedVault(int cardCount)
{
    static const VaultHealthReport report = [cardCount] {
        const QString path = bench::generatedVaultFolder(cardCount).path();
        return runVaultHealthCheck(path, QDateTime::currentDateTimeUtc());
    }();
    return report;
}

qsizetype findingCount(const VaultHealthReport &report)
{
    qsizetype count = 0;
    for (const auto &section : report.sections)
        count += section.items.size();
    return count;
}

// Bytes the process's heap holds now: unlike the resident size, not
// hidden by memory the check freed before.
qint64 heapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Runs `step` and the events it posted up to the paint, and returns the
// main thread's processor time and wall time in milliseconds.
template <typename Step>
std::pair<double, double> timeStep(QWidget &window, Step step)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu = threadCPUMilliseconds();
    step();
    QCoreApplication::sendPostedEvents();
    window.repaint();
    return {threadCPUMilliseconds() - cpu, double(wall.nsecsElapsed()) / 1e6};
}

void BM_ShowReport(benchmark::State &state)
{
    const VaultHealthReport &report = reportOfGeneratedVault(int(state.range(0)));
    std::vector<double> cpu, wall, scrollCPU;
    double addedMB = 0;
    for (auto _ : state) {
        VaultHealthCheckSheet sheet;
        sheet.setSnapshot(std::nullopt, true);
        sheet.show();
        QCoreApplication::processEvents();
        const qint64 before = heapBytesInUse();
        const auto [stepCPU, stepWall] = timeStep(sheet, [&] { sheet.setSnapshot(report, false); });
        cpu.push_back(stepCPU);
        wall.push_back(stepWall);
        addedMB = double(heapBytesInUse() - before) / (1 << 20);

        auto *results = sheet.findChild<QScrollArea *>(QStringLiteral("vaultHealth.results"));
        QScrollBar *bar = results->verticalScrollBar();
        for (int page = 0; page < 40 && bar->value() < bar->maximum(); ++page)
            scrollCPU.push_back(timeStep(sheet, [&] { bar->setValue(bar->value() + bar->pageStep()); }).first);
        timeStep(sheet, [&] { bar->setValue(bar->maximum()); });
        scrollCPU.push_back(timeStep(sheet, [&] { bar->setValue(bar->maximum() / 2); }).first);
        state.SetIterationTime(stepWall / 1000);
    }
    state.counters["findings"] = double(findingCount(report));
    reportPercentiles(state, cpu, "cpu_");
    reportPercentiles(state, wall);
    reportPercentiles(state, scrollCPU, "scroll_cpu_");
    state.counters["added_mb"] = addedMB;
}

} // namespace

BENCHMARK(BM_ShowReport)->Arg(benchSize(100000, 50))->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char **argv)
{
    return runViewBenchmarks(argc, argv);
}
