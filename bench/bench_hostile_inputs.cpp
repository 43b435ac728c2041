// Inputs a hostile user or a broken sync tool can put into a vault, each of
// which once stalled a load for seconds to minutes: one long line of image
// openers, TeX accents nested thousands deep, long runs of combining marks of
// alternating classes, one huge card, and one huge card of a single
// paragraph. Goals: time linear in the input (doubling the size roughly
// doubles the time), and a huge card loaded in a few seconds within a small
// multiple of its size in memory: a card of one paragraph within 10 times
// its size, and a vault holding it loaded within 3 s more than without it.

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

// A vault of `otherCards` generated cards and, unless `kilobytes` is 0, a
// card of that size in one paragraph: lines that each hold a card link, a
// citation and an emphasis, and no blank line (text pasted from a log or an
// export). The Markdown parser keeps the inline nodes of a whole paragraph
// at once.
const QTemporaryDir &vaultWithOneParagraphCard(int kilobytes, int otherCards)
{
    static std::map<std::pair<int, int>, std::unique_ptr<QTemporaryDir>> vaults;
    auto &slot = vaults[{kilobytes, otherCards}];
    if (!slot) {
        slot = std::make_unique<QTemporaryDir>();
        QDir().mkpath(slot->filePath(QStringLiteral("cards")));
        if (otherCards > 0 && !bench::generateVault(otherCards).writeTo(slot->path()))
            qFatal("could not write the vault");
        if (kilobytes > 0) {
            QByteArray text = ":ZETTEL:\n:id: ONE-PARAGRAPH\n:type: zettel\n:zettel-id: 999999\n:title: Pasted\n"
                              ":END:\n\n# Pasted\n\n";
            for (qsizetype line = 1; text.size() < qsizetype(kilobytes) * 1024; ++line) {
                text += "Line " + QByteArray::number(line) + " follows [[4a" + QByteArray::number(line % 97)
                    + "]] and cites [@smith2020, p. " + QByteArray::number(line % 300) + "] with *emphasis*.\n";
            }
            QFile file(slot->filePath(QStringLiteral("cards/999999--pasted.md")));
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
                qFatal("could not write the one-paragraph card");
        }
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

void BM_OneParagraphCardLoad(benchmark::State &state)
{
    const QString path = vaultWithOneParagraphCard(int(state.range(0)), 0).path();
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

// The same card among other cards, against the same vault without it: the
// difference of the two times is what the card costs a load.
// The stage counters say where the time went: reading and parsing the
// files, and building the index from the cards.
void BM_VaultLoadWithOneParagraphCard(benchmark::State &state)
{
    const QString path = vaultWithOneParagraphCard(int(state.range(0)), benchSize(10000, 100)).path();
    double readAndParse = 0;
    double build = 0;
    for (auto _ : state) {
        VaultLoadTimings timings;
        VaultIndex index = loadVaultIndex(path, path, &timings);
        benchmark::DoNotOptimize(index);
        readAndParse += timings.reading + timings.parsing + timings.bibliography + timings.indexEntries;
        build += timings.build;
    }
    const double runs = double(state.iterations());
    state.counters["card_MB"] = double(state.range(0)) * 1024 / 1e6;
    state.counters["read_parse_ms"] = readAndParse / runs;
    state.counters["build_ms"] = build / runs;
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
BENCHMARK(BM_OneParagraphCardLoad)
    ->Apply([](auto *b) { kilobytes(b, 64, {5 * 1024, 50 * 1024}); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_VaultLoadWithOneParagraphCard)
    ->Apply([](auto *b) {
        b->Arg(0);
        kilobytes(b, 64, {50 * 1024});
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_HugeCardHealthCheck)
    ->Apply([](auto *b) { kilobytes(b, 64, {5 * 1024, 50 * 1024}); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
