// Inputs a hostile user or a broken sync tool can put into a vault, each of
// which once stalled a load for seconds to minutes: one long line of image
// openers, TeX accents nested thousands deep, long runs of combining marks of
// alternating classes, and one huge card. Goals: time linear in the input
// (doubling the size roughly doubles the time), and a huge card loaded in a
// few seconds within a small multiple of its size in memory.

#include "BenchMemory.h"
#include "BenchProcess.h"
#include "BenchSize.h"
#include "VaultGenerator.h"

#include "bibliography/BibTeXParser.h"
#include "index/VaultIndexLoading.h"
#include "model/ZettelMarkdownProfile.h"
#include "platform/UnicodeNormalization.h"
#include "vault/health/VaultHealthCheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace sarvinel;

namespace {

void BM_LineOfImageOpeners(benchmark::State &state)
{
    const QString body = QStringLiteral("![").repeated(state.range(0) * 512);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZettelMarkdownProfile::parse(body));
    state.counters["KB"] = double(body.size()) / 1024;
}

// "\'{" (one class of mark) or "\c{\'{" (two alternating classes) nested.
void BM_NestedAccents(benchmark::State &state)
{
    const bool alternating = state.range(1) != 0;
    const QString opener = alternating ? QStringLiteral("\\c{\\'{") : QStringLiteral("\\'{");
    const int levels = int(state.range(0) * 1024 / opener.size());
    const QString value = opener.repeated(levels) + u'e' + QString(levels * (alternating ? 2 : 1), u'}');
    for (auto _ : state)
        benchmark::DoNotOptimize(cleanBibTeXValue(value));
    state.counters["KB"] = double(value.size()) / 1024;
}

void BM_AlternatingMarks(benchmark::State &state)
{
    QString text = QStringLiteral("e");
    for (int64_t i = 0; i < state.range(0); ++i)
        text += i % 2 ? QChar(0x0301) : QChar(0x0327);
    for (auto _ : state)
        benchmark::DoNotOptimize(composedNormalForm(text));
}

// A vault holding one card of the given size in KB: generated card bodies
// one after the other, with their links, citations, images and headings.
const QTemporaryDir &vaultWithHugeCard(int kilobytes)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> vaults;
    auto &slot = vaults[kilobytes];
    if (!slot) {
        slot = std::make_unique<QTemporaryDir>();
        const bench::GeneratedVault generated = bench::generateVault(400);
        QByteArray text = ":ZETTEL:\n:id: HUGE\n:type: zettel\n:zettel-id: 1\n:title: Huge\n:END:\n\n# Huge\n\n";
        for (qsizetype i = 0; text.size() < qsizetype(kilobytes) * 1024; ++i) {
            const QString &card = generated.cardFiles.at(i % generated.cardFiles.size()).text;
            text += card.mid(card.indexOf(QStringLiteral(":END:")) + 5).toUtf8();
        }
        QDir().mkpath(slot->filePath(QStringLiteral("cards")));
        QFile file(slot->filePath(QStringLiteral("cards/1--huge.md")));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("could not write the huge card");
    }
    return *slot;
}

void reportPeak(benchmark::State &state, qint64 peak)
{
    const double cardBytes = double(state.range(0)) * 1024;
    state.counters["card_MB"] = cardBytes / 1e6;
    state.counters["peak_growth_MB"] = double(peak) / 1e6;
    state.counters["peak_per_card_byte"] = double(peak) / cardBytes;
}

void BM_HugeCardLoad(benchmark::State &state)
{
    const QString path = vaultWithHugeCard(int(state.range(0))).path();
    qint64 peak = 0;
    for (auto _ : state) {
        resetPeakResident();
        const qint64 before = peakResidentBytes();
        VaultIndex index = loadVaultIndex(path, path);
        benchmark::DoNotOptimize(index);
        peak = std::max(peak, peakResidentBytes() - before);
    }
    reportPeak(state, peak);
}

void BM_HugeCardHealthCheck(benchmark::State &state)
{
    const QString path = vaultWithHugeCard(int(state.range(0))).path();
    qint64 peak = 0;
    for (auto _ : state) {
        resetPeakResident();
        const qint64 before = peakResidentBytes();
        VaultHealthReport report = runVaultHealthCheck(path, QDateTime::currentDateTimeUtc());
        benchmark::DoNotOptimize(report);
        peak = std::max(peak, peakResidentBytes() - before);
    }
    reportPeak(state, peak);
}

void kilobytes(benchmark::internal::Benchmark *benchmark, int smoke, std::initializer_list<int> real)
{
    if (benchSize(1, 0) == 1) {
        for (int size : real)
            benchmark->Arg(size);
    } else {
        benchmark->Arg(smoke);
    }
}

} // namespace

BENCHMARK(BM_LineOfImageOpeners)
    ->Apply([](auto *b) { kilobytes(b, 4, {64, 128, 256, 1024}); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedAccents)
    ->Apply([](auto *b) {
        for (int alternating : {0, 1}) {
            if (benchSize(1, 0) == 1) {
                for (int size : {64, 128, 192, 512})
                    b->Args({size, alternating});
            } else {
                b->Args({4, alternating});
            }
        }
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlternatingMarks)
    ->Apply([](auto *b) { kilobytes(b, 1000, {40000, 80000, 400000}); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeCardLoad)
    ->Apply([](auto *b) { kilobytes(b, 64, {5 * 1024, 50 * 1024}); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_HugeCardHealthCheck)
    ->Apply([](auto *b) { kilobytes(b, 64, {5 * 1024, 50 * 1024}); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
