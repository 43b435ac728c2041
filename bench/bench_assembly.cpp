// Writing Assembly boards: the layout and numbered outline of a large board,
// and the attach preview that runs on every pointer move of a drag.

#include "BenchSize.h"

#include "assembly/WritingAssemblyBoard.h"
#include "assembly/WritingAssemblyDropRules.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace sarvinel;

namespace {

// A board of `count` items as a writer builds one: top-level cards spread
// over the canvas, each with a tree of nested cards up to four levels deep,
// titles that share prefixes, sibling orders with gaps.
WritingAssemblyBoard makeBoard(int count)
{
    QRandomGenerator random(42);
    WritingAssemblyBoard board{QStringLiteral("B"), QStringLiteral("Bench"), {}, {}, 1.0};
    QList<std::pair<QString, int>> parents; // id and depth
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("ITEM-%1").arg(i);
        std::optional<QString> parent;
        int depth = 0;
        if (!parents.isEmpty() && random.bounded(6) != 0) {
            const auto &[parentID, parentDepth] = parents.at(random.bounded(int(parents.size())));
            parent = parentID;
            depth = parentDepth + 1;
        }
        const WritingAssemblyCardReference reference{QStringLiteral("UUID-%1").arg(i), QStringLiteral("%1a").arg(i),
                                                     QStringLiteral("Chapter %1 section").arg(random.bounded(40)),
                                                     QStringLiteral("%1a--card.md").arg(i)};
        board.items.append({id, reference, QPointF(random.bounded(2400), random.bounded(1800)), parent,
                            qint64(random.bounded(20))});
        if (depth < 4)
            parents.append({id, depth});
    }
    return board;
}

void layoutAndOutline(benchmark::State &state)
{
    const auto board = makeBoard(benchSize(500));
    for (auto _ : state) {
        auto laidOut = board;
        laidOut.layoutSubtrees(writingAssemblyCardSize);
        const auto rows = laidOut.outlineRows();
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(layoutAndOutline)->Unit(benchmark::kMillisecond);

// The outline as the outline view and the exports show it: every row with
// its number, all numbers taken at once.
void numberedOutline(benchmark::State &state)
{
    const auto board = makeBoard(benchSize(500));
    for (auto _ : state) {
        const auto numbers = board.outlineNumbers();
        qsizetype parts = 0;
        for (const auto &row : board.outlineRows())
            parts += numbers.value(row.id()).size();
        benchmark::DoNotOptimize(parts);
    }
}
BENCHMARK(numberedOutline)->Unit(benchmark::kMillisecond);

// The same with one number asked for at a time.
void numberedOutlineRowByRow(benchmark::State &state)
{
    const auto board = makeBoard(benchSize(500));
    for (auto _ : state) {
        qsizetype parts = 0;
        for (const auto &row : board.outlineRows())
            parts += board.outlineNumber(row.id()).size();
        benchmark::DoNotOptimize(parts);
    }
}
BENCHMARK(numberedOutlineRowByRow)->Unit(benchmark::kMillisecond);

void arrangeRoots(benchmark::State &state)
{
    const auto board = makeBoard(benchSize(500));
    for (auto _ : state) {
        auto arranged = board;
        arranged.arrangeRoots(writingAssemblyCardSize, QPointF(220, 160), 84);
        benchmark::DoNotOptimize(arranged.items.size());
    }
}
BENCHMARK(arrangeRoots)->Unit(benchmark::kMillisecond);

// One pointer move while a canvas card with its subtree is dragged: the
// workspace moves it on a copy of the board and asks for the attach target.
void attachPreviewOfCanvasItem(benchmark::State &state)
{
    const auto board = makeBoard(benchSize(300));
    const QString dragged = board.items.at(board.items.size() / 3).id;
    int step = 0;
    for (auto _ : state) {
        auto preview = board;
        preview.moveItem(dragged, QPointF((step * 7) % 2400, (step * 13) % 1800));
        ++step;
        benchmark::DoNotOptimize(
            preview.attachTargetID(dragged, writingAssemblyCardSize, writingAssemblyMinimumOverlap));
    }
}
BENCHMARK(attachPreviewOfCanvasItem)->Unit(benchmark::kMicrosecond);

// The same for a pool card: a temporary item joins the copy.
void attachPreviewOfPoolCard(benchmark::State &state)
{
    const auto board = makeBoard(benchSize(300));
    const WritingAssemblyCardReference pooled{QStringLiteral("POOLED"), "99", "Pooled", "99--pooled.md"};
    int step = 0;
    for (auto _ : state) {
        auto preview = board;
        const QString id = QStringLiteral("preview-") + pooled.id();
        preview.items.append({id, pooled, QPointF((step * 7) % 2400, (step * 13) % 1800), std::nullopt, 0});
        ++step;
        benchmark::DoNotOptimize(preview.attachTargetID(id, writingAssemblyCardSize, writingAssemblyMinimumOverlap));
    }
}
BENCHMARK(attachPreviewOfPoolCard)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
