// Parsing card bodies is the heart of every vault load. This compares the
// whole body parse (tree walk, range mapping and pattern passes) with the
// bare Markdown parse of the same bodies; the goal is at most twice its cost.

#include "BenchSize.h"

#include "model/MarkdownTree.h"
#include "model/ZettelMarkdownProfile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

using namespace sarvinel;

namespace {

// Times two parses of the same generated card bodies and relates their costs. A seeded generator
// drives sentence(), which strings words and inline markup together, and cardBody(), which stacks
// such sentences into Markdown blocks. corpus() builds the bodies once, for the first benchmark
// that asks, and all three benchmarks read that one list. Two of them time one parse each over the
// whole list; the third alternates the parses body by body and reports the ratio.
class Generator {
public:
    explicit Generator(std::uint32_t seed) : m_state(seed) {}

    int below(int bound)
    {
        m_state = m_state * 1664525u + 1013904223u;
        // The low bits of such a sequence repeat quickly (the lowest one just alternates), so they
        // are shifted out before the modulo. The result lies in 0 to bound - 1; a bound of 0 would
        // divide by zero, so pick() needs a non-empty list.
        return int((m_state >> 8) % std::uint32_t(bound));
    }

    template <typename T>
    const T &pick(const QList<T> &items) { return items.at(below(int(items.size()))); }

private:
    // Advances with every draw, which is why the generator is passed by reference: a copy would
    // hand out the same numbers again.
    std::uint32_t m_state;
};

const QStringList words = {
    QStringLiteral("the"),       QStringLiteral("card"),      QStringLiteral("index"),
    QStringLiteral("thought"),   QStringLiteral("branch"),    QStringLiteral("of"),
    QStringLiteral("and"),       QStringLiteral("memory"),    QStringLiteral("Begriff"),
    QStringLiteral("\u00DCbersicht"), QStringLiteral("caf\u00E9"), QStringLiteral("na\u00EFve"),
    QStringLiteral("system"),    QStringLiteral("is"),        QStringLiteral("a"),
    QStringLiteral("note"),      QStringLiteral("\u201Cquoted\u201D"), QStringLiteral("\u2014"),
    QStringLiteral("argument"),  QStringLiteral("which"),     QStringLiteral("links"),
    QStringLiteral("reading"),   QStringLiteral("to"),        QStringLiteral("\U0001F4DA"),
};

QString sentence(Generator &random)
{
    QString text;
    const int length = 6 + random.below(14);
    for (int i = 0; i < length; ++i) {
        if (i > 0)
            text += u' ';
        // Seven of the 40 draws give inline markup and the other 33 a plain word, so roughly one
        // position in six carries markup.
        switch (random.below(40)) {
        case 0:
            text += QStringLiteral("**%1 %2**").arg(random.pick(words), random.pick(words));
            break;
        case 1:
            text += QStringLiteral("*%1*").arg(random.pick(words));
            break;
        case 2:
            text += QStringLiteral("`%1()`").arg(random.pick(words));
            break;
        case 3:
            // A link to an address of number, letter and number: draws of 11, 1 and 2 give
            // [[12b3]].
            text += QStringLiteral("[[%1%2%3]]")
                        .arg(1 + random.below(40))
                        .arg(QChar(u'a' + random.below(6)))
                        .arg(1 + random.below(9));
            break;
        case 4:
            text += QStringLiteral("[@%1%2, p. %3]").arg(random.pick(words)).arg(1950 + random.below(70)).arg(random.below(300));
            break;
        case 5:
            text += QStringLiteral("[%1](https://example.org/%2)").arg(random.pick(words), random.pick(words));
            break;
        case 6:
            text += QStringLiteral("~~%1~~").arg(random.pick(words));
            break;
        default:
            text += random.pick(words);
        }
    }
    return text + u'.';
}

QString cardBody(Generator &random)
{
    QString body;
    const int blocks = 3 + random.below(6);
    for (int b = 0; b < blocks; ++b) {
        switch (random.below(8)) {
        case 0:
            body += QStringLiteral("## %1 %2\n\n").arg(random.pick(words), random.pick(words));
            break;
        case 1:
        case 2: {
            const int items = 2 + random.below(4);
            // The marker is drawn anew for each item, so one list may mix bullets and numbers; a
            // numbered third item gets "3. " whatever came before it.
            for (int i = 0; i < items; ++i)
                body += (random.below(2) ? QStringLiteral("- ") : QStringLiteral("%1. ").arg(i + 1)) + sentence(random) + u'\n';
            body += u'\n';
            break;
        }
        case 3:
            body += QStringLiteral("> %1\n\n").arg(sentence(random));
            break;
        default: {
            const int sentences = 2 + random.below(4);
            // Two sentences share a line: even s ends in a space, odd s in a newline, so longer
            // paragraphs span several source lines.
            for (int s = 0; s < sentences; ++s)
                body += sentence(random) + (s % 2 ? u'\n' : u' ');
            body += u'\n';
        }
        }
    }
    if (random.below(3) == 0)
        body += QStringLiteral("\n![%1](../images/%2 %3.png)\n").arg(random.pick(words), random.pick(words)).arg(random.below(9));
    return body;
}

const QStringList &corpus()
{
    // Filled on first use and kept for the whole process; the fixed seed keeps runs of the same
    // build and size comparable.
    static const QStringList bodies = [] {
        Generator random(20261213);
        QStringList result;
        const int count = benchSize(3000, 20);
        for (int i = 0; i < count; ++i)
            result << cardBody(random);
        return result;
    }();
    return bodies;
}

// Counts bytes rather than characters: "café" adds 5 here, though its QString holds 4 units.
qint64 utf8Bytes(const QList<QByteArray> &bodies)
{
    qint64 bytes = 0;
    for (const QByteArray &body : bodies)
        bytes += body.size();
    return bytes;
}

void BM_BareMarkdownParse(benchmark::State &state)
{
    // Converted before the timed loop, so the bare figure holds no UTF-16 to UTF-8 conversion.
    QList<QByteArray> bodies;
    for (const QString &body : corpus())
        bodies << body.toUtf8();
    for (auto _ : state) {
        for (const QByteArray &body : bodies) {
            MarkdownTree tree = MarkdownTree::parse(body);
            benchmark::DoNotOptimize(tree);
        }
    }
    state.SetItemsProcessed(state.iterations() * bodies.size());
    state.SetBytesProcessed(state.iterations() * utf8Bytes(bodies));
}
BENCHMARK(BM_BareMarkdownParse)->Unit(benchmark::kMillisecond);

void BM_ZettelBodyParse(benchmark::State &state)
{
    const QStringList &bodies = corpus();
    QList<QByteArray> encoded;
    for (const QString &body : bodies)
        encoded << body.toUtf8();
    for (auto _ : state) {
        for (const QString &body : bodies) {
            // Takes the QString itself, so any conversion the profile needs falls inside the
            // timing.
            ZettelMarkdownProfile::Document document = ZettelMarkdownProfile::parse(body);
            benchmark::DoNotOptimize(document);
        }
    }
    state.SetItemsProcessed(state.iterations() * bodies.size());
    state.SetBytesProcessed(state.iterations() * utf8Bytes(encoded));
}
BENCHMARK(BM_ZettelBodyParse)->Unit(benchmark::kMillisecond);

// Both parses of each body in turn, so that a busy machine slows both
// alike; "ratio" is the whole parse's cost over the bare parse's.
void BM_CostOverBareParse(benchmark::State &state)
{
    const QStringList &bodies = corpus();
    QList<QByteArray> encoded;
    for (const QString &body : bodies)
        encoded << body.toUtf8();
    using Clock = std::chrono::steady_clock;
    Clock::duration bare{};
    Clock::duration whole{};
    for (auto _ : state) {
        for (qsizetype i = 0; i < bodies.size(); ++i) {
            const Clock::time_point start = Clock::now();
            {
                MarkdownTree tree = MarkdownTree::parse(encoded.at(i));
                benchmark::DoNotOptimize(tree);
            }
            // Ends the bare parse and starts the whole one. The inner braces destroy each result
            // before the clock is read, so freeing it is charged to the parse that made it.
            const Clock::time_point middle = Clock::now();
            {
                ZettelMarkdownProfile::Document document = ZettelMarkdownProfile::parse(bodies.at(i));
                benchmark::DoNotOptimize(document);
            }
            bare += middle - start;
            whole += Clock::now() - middle;
        }
    }
    // A ratio of totals, so costly bodies weigh more than cheap ones: 40 ms bare and 70 ms whole
    // give 1.75. The max keeps the divisor above zero if no time was measured.
    state.counters["ratio"] = double(whole.count()) / double(std::max<Clock::rep>(bare.count(), 1));
    state.counters["bare_us_per_body"] =
        std::chrono::duration<double, std::micro>(bare).count() / double(state.iterations() * bodies.size());
    state.counters["whole_us_per_body"] =
        std::chrono::duration<double, std::micro>(whole).count() / double(state.iterations() * bodies.size());
}
BENCHMARK(BM_CostOverBareParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
