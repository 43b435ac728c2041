/*
 * Times two string operations over generated card file names: a whole sort with standardLess, and
 * one pass of fold. The names are built before the timed loop.
 */
#include "BenchSize.h"

#include "platform/Folding.h"
#include "platform/TextCompare.h"

#include <QList>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace sarvinel;

namespace {

QList<QString> fileNames(int count)
{
    QList<QString> names;
    names.reserve(count);
    // The leading number counts down while the title number counts up: a count of 3 gives names
    // starting 3a0, 2a1, 1a2.
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("%1a%2--Card title number %3.md").arg(count - i).arg(i % 7).arg(i));
    return names;
}

void sortFileNamesInStandardOrder(benchmark::State &state)
{
    const QList<QString> names = fileNames(benchSize(20000));
    for (auto _ : state) {
        // A fresh copy gives each iteration the unsorted order again.
        QList<QString> sorted = names;
        std::sort(sorted.begin(), sorted.end(), standardLess);
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(sortFileNamesInStandardOrder)->Unit(benchmark::kMillisecond);

void foldCardTitles(benchmark::State &state)
{
    const QList<QString> names = fileNames(benchSize(20000));
    for (auto _ : state) {
        for (const QString &name : names)
            benchmark::DoNotOptimize(fold(name));
    }
}
BENCHMARK(foldCardTitles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
