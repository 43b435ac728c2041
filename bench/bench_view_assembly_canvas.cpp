// The Writing Assembly window over a board of 500 and 1,000 cards,
// offscreen, each step until the window is painted again:
// - open: the board becomes the active one (the canvas, pool and outline
//   show it); first open: the same in a window that never showed it;
// - zoom: one step of the toolbar's zoom;
// - drag step: one pointer move while a card with its nested cards is
//   dragged over the canvas (the attach preview, the hidden subtree, the
//   avatar).
// Wall and CPU time percentiles of the main thread.
//
// Run by hand for real numbers:
//   build/Release/bench/bench_view_assembly_canvas

#include "BenchSize.h"
#include "GeneratedVaultIndex.h"
#include "ViewBench.h"

#include "assembly/WritingAssemblyDropRules.h"
#include "assembly/WritingAssemblySession.h"
#include "assembly/views/WritingAssemblyCanvasContent.h"
#include "assembly/views/WritingAssemblyCanvasToolbar.h"
#include "assembly/views/WritingAssemblyCanvasView.h"
#include "workbench/WritingAssemblyPanels.h"
#include "assembly/views/WritingAssemblyWindow.h"
#include "assembly/views/WritingAssemblyWorkspaceView.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace sarvinel;

namespace {

class NoPanels final : public WritingAssemblyPanels {
public:
    std::optional<QString> chooseExportDestination(const WritingAssemblySavePanelRequest &, QWidget *) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseVaultFolder(QWidget *) override { return std::nullopt; }
    void announceWrittenFiles(const WrittenFilesMessage &, std::function<void()>, QWidget *) override {}
};

const VaultIndex &generatedIndex()
{
    static const VaultIndex index = buildVaultIndex(bench::generatedVaultSources(bench::generatedCardCount(3000, 60)));
    return index;
}

// A board of `count` cards of the vault as a writer builds one: top-level
// cards spread over the canvas, each with a tree of nested cards up to four
// levels deep, laid out as the board lays them out.
WritingAssemblyBoard makeBoard(const QString &id, int count)
{
    const PlacedCardList &cards = generatedIndex().cards();
    QRandomGenerator random(42);
    WritingAssemblyBoard board{id, QStringLiteral("Board of %1").arg(count), {}, {}, 1.0};
    QList<std::pair<QString, int>> parents; // id and depth
    for (int i = 0; i < count; ++i) {
        const QString itemID = QStringLiteral("%1-ITEM-%2").arg(id).arg(i);
        std::optional<QString> parent;
        int depth = 0;
        if (!parents.isEmpty() && random.bounded(6) != 0) {
            const auto &[parentID, parentDepth] = parents.at(random.bounded(int(parents.size())));
            parent = parentID;
            depth = parentDepth + 1;
        }
        const ZettelCard &card = cards.at(i % cards.size());
        board.items.append({itemID, WritingAssemblyCardReference::make(card),
                            QPointF(200 + random.bounded(2000), 100 + random.bounded(1600)), parent,
                            qint64(random.bounded(20))});
        if (depth < 4)
            parents.append({itemID, depth});
    }
    board.layoutSubtrees(writingAssemblyCardSize);
    return board;
}

// A shown window over a vault whose state holds an empty board and one of
// `count` cards.
struct AssemblyFixture {
    QTemporaryDir vault;
    WritingAssemblySession session;
    std::unique_ptr<WritingAssemblyWindow> window;
    WritingAssemblyBoard board;

    explicit AssemblyFixture(int count)
        : board(makeBoard(QStringLiteral("LARGE"), count))
    {
        session.setVault(vault.path(), generatedIndex());
        for (int round = 0; round < 3; ++round) {
            session.waitForPersistence();
            QCoreApplication::sendPostedEvents();
        }
        session.updateState([this](WritingAssemblyState &state) {
            state.boards = {WritingAssemblyBoard{QStringLiteral("EMPTY"), QStringLiteral("Empty"), {}, {}, 1.0}};
            state.activeBoardID = QStringLiteral("EMPTY");
            state.boards.append(board);
        });
        reopenWindow();
    }

    // A new window on the empty board, shown.
    void reopenWindow()
    {
        activate(QStringLiteral("EMPTY"));
        window.reset();
        window = std::make_unique<WritingAssemblyWindow>(
            makeWritingAssemblyWindowParts(session, std::nullopt, std::make_unique<NoPanels>()), session,
            writingAssemblyCanvasSize);
        window->resize(1280, 800);
        window->show();
        QCoreApplication::processEvents();
    }

    WritingAssemblyWorkspaceView &workspace() const { return *window->workspace(); }

    void activate(const QString &boardID)
    {
        session.updateState([&boardID](WritingAssemblyState &state) { state.activeBoardID = boardID; });
    }

    void setZoom(double zoom)
    {
        session.updateState([zoom](WritingAssemblyState &state) { state.boards[1].zoomScale = zoom; });
    }
};

// Runs `step` and the repaint of the window, timed.
template <typename Step>
void timeStep(std::vector<double> &milliseconds, std::vector<double> &cpuMilliseconds, QWidget &window, Step step)
{
    const double cpuStart = threadCPUMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    step();
    QCoreApplication::processEvents();
    window.repaint();
    const auto end = std::chrono::steady_clock::now();
    milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    cpuMilliseconds.push_back(threadCPUMilliseconds() - cpuStart);
}

void report(benchmark::State &state, const std::vector<double> &milliseconds, const std::vector<double> &cpu,
            int count)
{
    reportPercentiles(state, milliseconds);
    reportPercentiles(state, cpu, "cpu_");
    state.counters["tiles"] = count;
}

// Opens the large board `state.range(0)` times, with `reset` between the
// samples, out of the timing.
template <typename Reset>
void openLargeBoard(benchmark::State &state, Reset reset)
{
    const int count = benchSize(int(state.range(0)), 40);
    AssemblyFixture fixture(count);
    std::vector<double> milliseconds, cpu;
    for (auto _ : state) {
        timeStep(milliseconds, cpu, *fixture.window, [&] { fixture.activate(QStringLiteral("LARGE")); });
        state.PauseTiming();
        reset(fixture);
        state.ResumeTiming();
    }
    report(state, milliseconds, cpu, count);
}

// Back and forth between an empty board and the large one, in one window.
void openBoard(benchmark::State &state)
{
    openLargeBoard(state, [](AssemblyFixture &fixture) {
        fixture.activate(QStringLiteral("EMPTY"));
        QCoreApplication::processEvents();
    });
}
BENCHMARK(openBoard)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(20);

// The first open of a board in a window that showed none of it before:
// no tile, text or outline row of it is cached yet, as after the window
// opens or the vault's cards change. A new window for every sample.
void firstOpen(benchmark::State &state)
{
    openLargeBoard(state, [](AssemblyFixture &fixture) { fixture.reopenWindow(); });
}
BENCHMARK(firstOpen)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(20);

void zoomStep(benchmark::State &state)
{
    const int count = benchSize(int(state.range(0)), 40);
    AssemblyFixture fixture(count);
    fixture.activate(QStringLiteral("LARGE"));
    QCoreApplication::processEvents();
    WritingAssemblyCanvasToolbar &toolbar = *fixture.workspace().canvas()->toolbar();
    std::vector<double> milliseconds, cpu;
    bool zoomIn = false;
    for (auto _ : state) {
        timeStep(milliseconds, cpu, *fixture.window, [&] {
            if (zoomIn)
                toolbar.zoomIn();
            else
                toolbar.zoomOut();
        });
        zoomIn = !zoomIn;
    }
    report(state, milliseconds, cpu, count);
}
BENCHMARK(zoomStep)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(40);

// A top-level card with nested cards is picked up and moved across the
// canvas one pointer step at a time.
void dragStep(benchmark::State &state)
{
    const int count = benchSize(int(state.range(0)), 40);
    AssemblyFixture fixture(count);
    fixture.activate(QStringLiteral("LARGE"));
    QCoreApplication::processEvents();
    WritingAssemblyWorkspaceView &workspace = fixture.workspace();
    WritingAssemblyCanvasContent &content = *workspace.canvas()->content();
    const WritingAssemblyItem &dragged = fixture.board.items.first();
    const QPointF start = content.mapTo(workspace.workspaceRoot(), content.cardRect(dragged).center().toPoint());
    workspace.beginDrag(WritingAssemblyWorkspaceDragSource::canvasItem(dragged.id), start);
    QCoreApplication::processEvents();
    std::vector<double> milliseconds, cpu;
    int step = 0;
    for (auto _ : state) {
        ++step;
        const QPointF location = start + QPointF(3 * (step % 80), 2 * (step % 60));
        timeStep(milliseconds, cpu, *fixture.window, [&] { workspace.updateDrag(location); });
    }
    report(state, milliseconds, cpu, count);
}
BENCHMARK(dragStep)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    return runViewBenchmarks(argc, argv);
}
