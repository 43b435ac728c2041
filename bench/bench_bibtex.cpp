/*
 * Measures three stages of working with a BibTeX library: parsing its text, building a
 * bibliography from the parsed entries, and searching that bibliography. library() generates the
 * same text for the same count, and each benchmark prepares its input before the timed loop, so
 * only its own stage is measured. The size is 5000 entries, or 50 in a smoke run.
 */
#include "BenchSize.h"

#include "bibliography/BibTeXBibliography.h"
#include "bibliography/BibTeXParser.h"

#include <QLocale>
#include <QString>

#include <benchmark/benchmark.h>

using namespace sarvinel;

namespace {

// The text is generated in memory; the code here neither creates nor opens a file at this path.
const QString fileURL = QStringLiteral("/vault/bibliography/bibliography.bib");

// A library in the shape reference managers export: aligned fields, wrapped
// titles, TeX accents, several attachments, a few comment blocks.
QString library(int count)
{
    static const char *const surnames[] = {"M{\\\"u}ller", "Nu{\\~n}ez", "Dvo\\v{r}\\'ak", "Smith", "{\\O}stergaard",
                                           "Garc\\'{\\i}a", "Sat{\\=o}", "Kowalski", "Lef{\\`e}vre", "Brown"};
    static const char *const topics[] = {"Memory", "Retrieval Practice", "Index Cards", "Knowledge Graphs",
                                         "Marginalia", "Spaced Repetition", "Note-Taking", "Reading"};
    // The articles below name their journal by the bare macro natrev, which BibTeX wants defined
    // before it is used.
    QString text = QStringLiteral("@preamble{ \"\\providecommand{\\noopsort}[1]{}\" }\n"
                                  "@string{natrev = {Nature Reviews Neuroscience}}\n\n");
    // Reserves the space at once, so that the text is not copied again and again as it grows.
    text.reserve(count * 700);
    for (int i = 0; i < count; ++i) {
        const QString surname = QString::fromLatin1(surnames[i % 10]);
        const QString topic = QString::fromLatin1(topics[i % 8]);
        // Steps by 7 through 75 years, which share no factor, so each year from 1950 to 2024 comes
        // up; entry 11 gets 1952.
        const int year = 1950 + (i * 7) % 75;
        switch (i % 3) {
        case 0:
            // Each call of arg fills all places of the lowest marker left, so %3 puts i into the
            // key, title, pages, DOI and both file names. Entry 3 becomes Smith1971-3 with pages
            // 3--20.
            text += QStringLiteral(
                        "@Article{%1%2-%3,\n"
                        "  Title                    = {{%4} and the Long-Term Retention of Conceptual\n"
                        "                              Knowledge: Study %3},\n"
                        "  Author                   = {%1, Anna and Jos{\\'e} Pereira and others},\n"
                        "  Journal                  = natrev,\n"
                        "  Year                     = {%2},\n"
                        "  Volume                   = {%5},\n"
                        "  Number                   = {%6},\n"
                        "  Pages                    = {%3--%7},\n"
                        "  Doi                      = {10.1038/s41583-%3},\n"
                        "  File                     = {/home/reader/Papers/%3.pdf;/home/reader/Papers/%3 - Supplement.pdf},\n"
                        "  date_added               = {2020-01-14 10:32:11 +0100}\n"
                        "}\n\n")
                        .arg(surname)
                        .arg(year)
                        .arg(i)
                        .arg(topic)
                        .arg(i % 40)
                        .arg(i % 12)
                        .arg(i + 17);
            break;
        case 1:
            // The %20 in the file URL is meant to stay, yet arg would take it for marker 20. It
            // survives because there are exactly four values for the four lower markers; a fifth
            // would replace it.
            text += QStringLiteral("@book{book%1,\n  title = \"Notes on %2, Volume %1\",\n"
                                   "  editor = {%3, Claire},\n  publisher = {Holloway \\& Sons},\n"
                                   "  address = {Z{\\\"u}rich},\n  edition = {2},\n  year = %4,\n  month = mar,\n"
                                   "  file = {file:///home/reader/Library/Notes%20%1.pdf}\n}\n\n")
                        .arg(i)
                        .arg(topic, surname)
                        .arg(year);
            break;
        default:
            // Here %5F must stay in the URL in the same way, so no fifth value may be added.
            text += QStringLiteral("@InProceedings{proc_%1,\n  author    = {%2, Haruki},\n"
                                   "  title     = {{%3} for Personal Knowledge Bases %1},\n"
                                   "  booktitle = {Proc. of the Workshop on Personal Information Management},\n"
                                   "  pages     = {7},\n  date      = {%4-05},\n"
                                   "  url       = {https://example.org/pim/%1%5Fgraphs.html},\n}\n\n")
                        .arg(i)
                        .arg(surname, topic)
                        .arg(year);
            break;
        }
        // Entry 0 is followed by a comment block too, so even a smoke run contains one.
        if (i % 500 == 0)
            text += QStringLiteral("@comment{jabref-meta: databaseType:bibtex;}\n\n");
    }
    return text;
}

void useEnglishLocale()
{
    // Applies to QLocale objects default-constructed from now on, so callers run it before they
    // build a bibliography. It holds for the whole process.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void parseLibrary(benchmark::State &state)
{
    const QString text = library(benchSize(5000));
    for (auto _ : state) {
        const QList<BibTeXEntry> entries = parseBibTeX(text, fileURL);
        benchmark::DoNotOptimize(entries.size());
    }
    // Parses once more outside the timed loop, just to count the entries.
    state.counters["entries"] = double(parseBibTeX(text, fileURL).size());
    // The size in memory, two bytes per UTF-16 unit, not the size of a UTF-8 file.
    state.counters["bytes"] = double(text.size() * 2);
}
BENCHMARK(parseLibrary)->Unit(benchmark::kMillisecond);

// Keying, sorting into bibliography order and building the search records.
void buildBibliography(benchmark::State &state)
{
    useEnglishLocale();
    const QList<BibTeXEntry> entries = parseBibTeX(library(benchSize(5000)), fileURL);
    for (auto _ : state) {
        const BibTeXBibliography bibliography(fileURL, keyBibTeXEntries(entries));
        benchmark::DoNotOptimize(bibliography.sortedEntries.size());
    }
}
BENCHMARK(buildBibliography)->Unit(benchmark::kMillisecond);

// One query as the Bib tab runs it on every keystroke.
void searchLibrary(benchmark::State &state, const char *query)
{
    useEnglishLocale();
    // Built once per run of the function and shared by its iterations, so the timing covers the
    // search alone.
    const BibTeXBibliography bibliography(fileURL, keyBibTeXEntries(parseBibTeX(library(benchSize(5000)), fileURL)));
    const QString text = QString::fromUtf8(query);
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<BibTeXEntry> result = bibliography.search(text);
        found = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["matches"] = double(found);
}
// Memory is the topic of every eighth entry, 625 of 5000.
BENCHMARK_CAPTURE(searchLibrary, one_common_word, "memory")->Unit(benchmark::kMicrosecond);
// At full size 36 generated keys begin this way, from book121 on; among the 50 entries of a smoke
// run there are none.
BENCHMARK_CAPTURE(searchLibrary, key_prefix, "book12")->Unit(benchmark::kMicrosecond);
// Entries 70, 220, 370 and so on pair this surname with 1990, but the library spells it with a TeX
// accent. A smoke run stops before the first of them.
BENCHMARK_CAPTURE(searchLibrary, two_words, "m\u00FCller 1990")->Unit(benchmark::kMicrosecond);
// The word occurs nowhere in the generated text.
BENCHMARK_CAPTURE(searchLibrary, no_match, "zebra")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(searchLibrary, blank, "")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
