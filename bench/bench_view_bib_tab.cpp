// Typing into the Bib tab's search field over a generated bibliography,
// offscreen: per keystroke, the time from the key press until the list of
// results is laid out and painted (the search, the rows made or kept, the
// rows it discards deleted, the detail when the text is a key, the layout
// and the paint), median and 95th percentile over a typed sequence of
// queries.
//
// Run by hand for real numbers (5,000 sources):
//   build/Release/bench/bench_view_bib_tab
// Set SARVINEL_BENCH_CARDS to try another size.

#include "BenchProcess.h"
#include "GeneratedVaultIndex.h"
#include "ViewBench.h"

#include "rail/BibContextRail.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace sarvinel;

namespace {

int sourceCount()
{
    return bench::generatedCardCount(5000, 60);
}

// Sources in the shape of a reference manager's export: authors with
// accents, titles of several words, years, journals, DOIs and files.
BibTeXBibliography generatedBibliography(int count)
{
    static const char *const surnames[] = {"Müller", "Nuñez", "Dvořák", "Smith", "Østergaard", "García", "Satō",
        "Kowalski", "Lefèvre", "Brown", "Okafor", "Lindqvist"};
    static const char *const topics[] = {"Memory", "Retrieval Practice", "Index Cards", "Knowledge Graphs",
        "Marginalia", "Spaced Repetition", "Note-Taking", "Reading", "Hypertext", "Commonplace Books"};
    const QString file = QStringLiteral("/vault/bibliography/bibliography.bib");
    QList<BibTeXEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString surname = QString::fromUtf8(surnames[i % 12]);
        const QString topic = QString::fromUtf8(topics[i % 10]);
        const QString year = QString::number(1950 + (i * 7) % 75);
        QMap<QString, QString> fields{{QStringLiteral("author"), surname + QStringLiteral(", Anna and Pereira, José")},
            {QStringLiteral("title"), topic + QStringLiteral(" and the Retention of Knowledge: Study ") + QString::number(i)},
            {QStringLiteral("year"), year}};
        QString type = QStringLiteral("book");
        if (i % 3 == 0) {
            type = QStringLiteral("article");
            fields.insert(QStringLiteral("journal"), QStringLiteral("Journal of ") + topic);
            fields.insert(QStringLiteral("doi"), QStringLiteral("10.1038/s41583-") + QString::number(i));
            fields.insert(QStringLiteral("file"), QStringLiteral("/papers/%1.pdf;/papers/%1 - Supplement.pdf").arg(i));
        } else {
            fields.insert(QStringLiteral("publisher"), QStringLiteral("Holloway & Sons"));
            fields.insert(QStringLiteral("url"), QStringLiteral("https://example.org/") + QString::number(i));
        }
        entries.append({type, surname.left(3) + year + QStringLiteral("-") + QString::number(i), fields, file});
    }
    return BibTeXBibliography(file, keyBibTeXEntries(entries));
}

// Words a reader types: an author, a topic, a year, a key.
const QStringList typedQueries{QStringLiteral("muller memory"), QStringLiteral("spaced repetition"),
    QStringLiteral("1985"), QStringLiteral("okafor knowledge study 4"), QStringLiteral("Smi1971-3")};

void keystrokeToPaintedList(benchmark::State &state)
{
    BibContextSnapshot snapshot;
    snapshot.bibliography = generatedBibliography(sourceCount());
    QString query;
    BibContextRail tab({[&query] { return query; }, [&query](const QString &text) { query = text; }}, {});
    tab.resize(380, 900);
    tab.setSnapshot(snapshot);
    tab.show();
    QCoreApplication::processEvents();

    // The rows a keystroke discards are deleted in the same turn of the
    // application's event loop; a benchmark that runs no loop must ask.
    const auto deleteDiscardedRows = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    TypingSteps steps;
    steps.type = [&](QChar character) {
        QTest::keyClicks(tab.searchField(), QString(character));
        snapshot.query = query;
        tab.setSnapshot(snapshot);
        deleteDiscardedRows();
    };
    steps.clear = [&] {
        tab.searchField()->clear();
        query.clear();
        snapshot.query = query;
        tab.setSnapshot(snapshot);
        deleteDiscardedRows();
    };
    steps.shownRows = [&tab] { return qsizetype(tab.resultsList()->rows().size()); };
    timeKeystrokes(state, tab, typedQueries, steps);
    state.counters["sources"] = sourceCount();
}
BENCHMARK(keystrokeToPaintedList)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runViewBenchmarks(argc, argv);
}
