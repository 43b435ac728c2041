// Board exports: a Word outline of a 500-item board whose cards link to 200
// images; wall time and the peak resident memory of one export.

#include "BenchMemory.h"
#include "BenchSize.h"

#include "assembly/WritingAssemblyBoard.h"
#include "export/WritingAssemblyDocx.h"
#include "index/VaultIndex.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace sarvinel;

namespace {

// Times the Word export of a generated board and measures how far it raises the peak resident
// memory. makeFixture() builds the board and the index from the same cards, so the board's
// references and the index agree; wordOutlineExport() makes that fixture once, then exports it
// repeatedly to one file in a temporary directory.
struct BoardFixture {
    WritingAssemblyBoard board;
    VaultIndex index;
};

// `count` placed cards on one board, nested three levels deep; card i links
// to the next card, and `images` of them show an image.
BoardFixture makeFixture(int count, int images)
{
    BoardFixture fixture;
    fixture.board = WritingAssemblyBoard{QStringLiteral("B"), QStringLiteral("Bench"), {}, {}, 1.0};
    VaultIndexSources sources;
    for (int i = 0; i < count; ++i) {
        const QString address = QString::number(i + 1);
        ZettelCard card;
        card.fileURL = QStringLiteral("/vault/cards/%1--card.md").arg(address);
        card.id = card.fileURL;
        card.uuid = QStringLiteral("UUID-%1").arg(i);
        card.zettelID = address;
        card.folgezettel = FolgezettelID::parse(address);
        card.title = QStringLiteral("Card %1 on the method").arg(i);
        // Card i has address i + 1, hence the link to i + 2; the last card's link names an address
        // no card has. repeated(6) applies after both arg() calls, to the finished paragraph.
        QString body = QStringLiteral("A paragraph about card %1 that links to [[%2]] and goes on for a while "
                                      "so that the text has a realistic length.\n\n")
                           .arg(i)
                           .arg(i + 2)
                           .repeated(6);
        if (i < images)
            body += QStringLiteral("![figure %1](images/figure-%1.png)\n").arg(i);
        card.body = body;
        sources.placedCards.append(card);

        // Each run of four items hangs under its first: items 5, 6 and 7 get ITEM-4 as parent,
        // item 4 gets none.
        const std::optional<QString> parent =
            i % 4 == 0 ? std::nullopt : std::optional<QString>(QStringLiteral("ITEM-%1").arg(i - i % 4));
        fixture.board.items.append({QStringLiteral("ITEM-%1").arg(i), WritingAssemblyCardReference::make(card),
                                    QPointF(200, 100.0 * i), parent, qint64(i % 4)});
    }
    fixture.index = buildVaultIndex(sources);
    return fixture;
}

void wordOutlineExport(benchmark::State &state)
{
    const BoardFixture fixture = makeFixture(benchSize(500), benchSize(200, 20));
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("board.docx"));
    qint64 peak = 0;
    for (auto _ : state) {
        resetPeakResident();
        // Read right after the reset, so it is the level the export starts from, and the
        // difference is the growth during the export. The largest growth of all iterations is
        // kept.
        const qint64 before = peakResidentBytes();
        exportWritingAssemblyDocx(fixture.board, fixture.index, destination, QDateTime::currentDateTimeUtc());
        peak = std::max(peak, peakResidentBytes() - before);
    }
    state.counters["peak_MB"] = double(peak) / (1024.0 * 1024.0);
}
BENCHMARK(wordOutlineExport)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
