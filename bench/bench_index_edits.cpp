// Keeping the vault index current without a reload: the refresh for a few
// changed files and the single-card edits, on one generated vault. Goals:
// a content-only edit of a placed card within 2 ms, every other single-card
// edit within 50 ms, and the refresh for one file within 10 % of the cold
// load (BM_ColdLoad) of the same vault. The time column is what the caller
// waits for; the CPU column is the whole process's, every thread counted
// (the freeing of each new index on the release thread included), which
// stays comparable on a busy machine.

#include "BenchCPUTime.h"
#include "BenchProcess.h"
#include "BenchSize.h"
#include "VaultGenerator.h"

#include "index/BackgroundRelease.h"
#include "index/VaultIndexLoading.h"
#include "index/VaultIndexRefresh.h"
#include "model/LongCardBody.h"
#include "model/ParsedCardDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace sarvinel;

namespace {

struct LoadedVault {
    QTemporaryDir dir;
    VaultIndex index;
};

const LoadedVault &vault()
{
    static const std::unique_ptr<LoadedVault> loaded = [] {
        auto result = std::make_unique<LoadedVault>();
        if (!bench::generateVault(benchSize(30000, 50)).writeTo(result->dir.path()))
            qFatal("could not write the generated vault");
        result->index = loadVaultIndex(result->dir.path(), result->dir.path());
        return result;
    }();
    return *loaded;
}

QString path() { return vault().dir.path(); }


// A placed card from the middle of the box, away from either end, as a
// save writes it: with a new "updated" stamp, which makes it the most
// recent card.
ZettelCard middleCard()
{
    const auto &cards = vault().index.cards();
    ZettelCard card = cards.at(cards.size() / 2);
    card.metadata.insert(QStringLiteral("updated"), QStringLiteral("2099-01-01T00:00:00Z"));
    return card;
}

void appendToFile(const QString &file, const QByteArray &text)
{
    QFile out(file);
    if (!out.open(QIODevice::Append) || out.write(text) != text.size())
        qFatal("could not change %s", qPrintable(file));
}

// The load alone, timed by hand: the vault is generated and loaded once
// before, and each loaded index is freed outside the timing, as the load
// benchmark times it. The CPU column is then the load's own.
void BM_ColdLoad(benchmark::State &state)
{
    vault();
    double cpu = 0;
    for (auto _ : state) {
        // The index of the run before is freed on the release thread.
        waitForBackgroundReleases();
        const double cpuBefore = processCPUMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        VaultIndex index = loadVaultIndex(path(), path());
        const auto end = std::chrono::steady_clock::now();
        cpu += processCPUMilliseconds() - cpuBefore;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        benchmark::DoNotOptimize(index);
    }
    state.counters["cards"] = double(vault().index.indexedCards().size());
    state.counters["load_cpu_ms"] = cpu / double(state.iterations());
}

// Times what the caller waits for: `change` returns the new index, which is
// then dropped as the next change would drop it. Its data are freed on the
// release thread, waited for after the timing (a user's next edit comes
// long after), so the CPU column still counts them.
template<typename Change>
void timeEach(benchmark::State &state, Change change)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            auto changed = change(vault().index);
            benchmark::DoNotOptimize(changed);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        waitForBackgroundReleases();
    }
}

void refreshFor(benchmark::State &state, const QSet<QString> &urls)
{
    timeEach(state, [&](const VaultIndex &index) {
        std::optional<VaultIndex> refreshed = refreshIndexForChangedFiles(index, urls, path());
        if (!refreshed)
            state.SkipWithError("the refresh asked for a full load");
        return refreshed;
    });
}

void BM_RefreshOneChangedCard(benchmark::State &state)
{
    const QString file = middleCard().fileURL;
    appendToFile(file, "\nOne more line.\n");
    refreshFor(state, {file});
}

void BM_RefreshOneNewCard(benchmark::State &state)
{
    const QString file = path() + QStringLiteral("/cards/99999--new.md");
    appendToFile(file, ":ZETTEL:\n:type: zettel\n:zettel-id: 99999\n:title: New\n:END:\n\n# New\n\nA new card.\n");
    refreshFor(state, {file});
    QFile::remove(file);
}

// New Inbox Card: the command's refresh reads the note it wrote.
void BM_RefreshOneNewInboxNote(benchmark::State &state)
{
    const QString file = path() + QStringLiteral("/cards/inbox/20991231235959--new.md");
    appendToFile(file, ":ZETTEL:\n:id: NEW-INBOX\n:type: inbox\n:title: New\n:END:\n\n# New\n\nA new note.\n");
    refreshFor(state, {file});
    QFile::remove(file);
}

void BM_RefreshOneDeletedCard(benchmark::State &state)
{
    const ZettelCard card = vault().index.cards().at(vault().index.cards().size() / 3);
    QFile file(card.fileURL);
    file.open(QIODevice::ReadOnly);
    const QByteArray text = file.readAll();
    file.close();
    QFile::remove(card.fileURL);
    refreshFor(state, {card.fileURL});
    appendToFile(card.fileURL, text);
}

// Delete Inbox Note: the note's file moves to the vault's trash folder,
// and the watcher reports the note, the trash folder and the moved file.
void BM_RefreshInboxNoteMovedToTrash(benchmark::State &state)
{
    const UnplacedCard note = vault().index.unplacedCards().at(vault().index.unplacedCards().size() / 2);
    const QString trash = path() + QStringLiteral("/trash");
    const QString moved = trash + u'/' + note.fileURL.section(u'/', -1);
    QDir().mkpath(trash);
    if (!QFile::rename(note.fileURL, moved))
        qFatal("could not move %s", qPrintable(note.fileURL));
    refreshFor(state, {note.fileURL, trash, moved});
    QFile::rename(moved, note.fileURL);
}

// The watcher's report of the pins file the window just wrote.
void BM_RefreshApplicationStateOnly(benchmark::State &state)
{
    const QString folder = path() + QStringLiteral("/.duduradiduza");
    refreshFor(state, {folder, folder + QStringLiteral("/workbench-state.json")});
}

// A title save renames the card file; the save is patched into the index
// at once, and the watcher then reports the old and the new name.
void BM_RefreshRenamedCardEcho(benchmark::State &state)
{
    const ZettelCard stored = vault().index.cards().at(vault().index.cards().size() / 2);
    const QString renamed = path() + QStringLiteral("/cards/") + stored.zettelID + QStringLiteral("--renamed.md");
    if (!QFile::rename(stored.fileURL, renamed))
        qFatal("could not rename %s", qPrintable(stored.fileURL));
    const std::optional<ZettelCard> saved = ZettelCard::fromDocument(ParsedCardDocument::fromContentsOf(renamed));
    const VaultIndex afterSave = vault().index.applyPlacedCardEdit(*saved);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            std::optional<VaultIndex> refreshed
                = refreshIndexForChangedFiles(afterSave, {stored.fileURL, renamed}, path());
            if (!refreshed)
                state.SkipWithError("the refresh asked for a full load");
            benchmark::DoNotOptimize(refreshed);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        waitForBackgroundReleases();
    }
    QFile::rename(renamed, stored.fileURL);
}

void BM_RefreshHundredChangedCards(benchmark::State &state)
{
    const auto &cards = vault().index.cards();
    QSet<QString> urls;
    const qsizetype step = std::max<qsizetype>(1, cards.size() / 100);
    for (qsizetype i = 0; i < cards.size() && urls.size() < 100; i += step) {
        appendToFile(cards.at(i).fileURL, "\nChanged.\n");
        urls.insert(cards.at(i).fileURL);
    }
    refreshFor(state, urls);
}


void BM_EditContentOnly(benchmark::State &state)
{
    ZettelCard saved = middleCard();
    saved.body += QStringLiteral("\n\nA new paragraph with [[1]].");
    timeEach(state, [&](const VaultIndex &index) { return index.applyPlacedCardEdit(saved); });
}

// A content save of a card of a megabyte, which lets go of its earlier
// value everywhere rather than shadowing it: the lists that held it are
// copied. Timed from an index that holds the long card already.
void BM_EditLongCardContentOnly(benchmark::State &state)
{
    ZettelCard saved = middleCard();
    const QString paragraph = QStringLiteral("A paragraph with [[1]] in it.\n\n");
    saved.body = paragraph.repeated(LongCardBody::everyTableReplacedLength / paragraph.size() + 1);
    const VaultIndex withLongCard = vault().index.applyPlacedCardEdit(saved);
    saved.body += QStringLiteral("One more.");
    timeEach(state, [&](const VaultIndex &) { return withLongCard.applyPlacedCardEdit(saved); });
}

// A content save that leaves the card where it stands in recency order:
// its "updated" stamp is kept.
void BM_EditContentOnlyNotNewest(benchmark::State &state)
{
    const auto &cards = vault().index.cards();
    ZettelCard saved = cards.at(cards.size() / 2);
    saved.body += QStringLiteral("\n\nA new paragraph with [[1]].");
    timeEach(state, [&](const VaultIndex &index) { return index.applyPlacedCardEdit(saved); });
}

void BM_EditTitle(benchmark::State &state)
{
    ZettelCard saved = middleCard();
    saved.title += QStringLiteral(" revised");
    timeEach(state, [&](const VaultIndex &index) { return index.applyPlacedCardEdit(saved); });
}

// A new title renames the card file, which is the card's id.
void BM_EditTitleRenamingFile(benchmark::State &state)
{
    ZettelCard saved = middleCard();
    saved.title = QStringLiteral("Renamed");
    saved.id = saved.fileURL = path() + QStringLiteral("/cards/") + saved.zettelID + QStringLiteral("--renamed.md");
    timeEach(state, [&](const VaultIndex &index) { return index.applyPlacedCardEdit(saved); });
}

void BM_EditHubFlip(benchmark::State &state)
{
    ZettelCard saved = middleCard();
    if (saved.isHub())
        saved.metadata.remove(QStringLiteral("hub"));
    else
        saved.metadata.insert(QStringLiteral("hub"), QStringLiteral("yes"));
    timeEach(state, [&](const VaultIndex &index) { return index.applyPlacedCardEdit(saved); });
}

void BM_EditAddress(benchmark::State &state)
{
    ZettelCard saved = middleCard();
    saved.zettelID = QStringLiteral("99999");
    saved.folgezettel = FolgezettelID::parse(saved.zettelID);
    saved.metadata.insert(QStringLiteral("zettel-id"), saved.zettelID);
    timeEach(state, [&](const VaultIndex &index) { return index.applyPlacedCardEdit(saved); });
}

void BM_EditInboxCard(benchmark::State &state)
{
    const auto &inbox = vault().index.unplacedCards();
    UnplacedCard saved = inbox.at(inbox.size() / 2);
    saved.body += QStringLiteral("\n\nMore.");
    const VaultIndexedCard item{CardFieldItem(saved)};
    timeEach(state, [&](const VaultIndex &index) { return index.applyCardEdit(item); });
}

void BM_InsertPlacedCard(benchmark::State &state)
{
    ZettelCard card = middleCard();
    card.id = card.fileURL = path() + QStringLiteral("/cards/99998--inserted.md");
    card.zettelID = QStringLiteral("99998");
    card.folgezettel = FolgezettelID::parse(card.zettelID);
    card.uuid = QStringLiteral("INSERTED");
    timeEach(state, [&](const VaultIndex &index) { return index.insertPlacedCard(card); });
}

// What the first edit that moves a card after a load pays besides: the
// table of the cards linking each address, made on first use.
void BM_LinkTableFirstUse(benchmark::State &state)
{
    const VaultIndex &index = vault().index;
    for (auto _ : state) {
        const CardLinkTable table = CardLinkTable::of(
            index.cards(), index.unplacedCards(), index.literatureNotes(), index.pendingLiteratureNotes());
        int linking = 0;
        table.forEachCardLinking({QStringLiteral("1")}, [&](const CardLinkTable::Entry &) { ++linking; });
        benchmark::DoNotOptimize(linking);
    }
}

} // namespace

BENCHMARK(BM_ColdLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_RefreshOneChangedCard)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_RefreshOneNewCard)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_RefreshOneNewInboxNote)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_RefreshOneDeletedCard)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_RefreshInboxNoteMovedToTrash)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_RefreshApplicationStateOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_RefreshRenamedCardEcho)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_RefreshHundredChangedCards)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_EditContentOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_EditLongCardContentOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_EditContentOnlyNotNewest)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_EditTitle)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_EditTitleRenamingFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_EditHubFlip)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_EditAddress)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_EditInboxCard)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_InsertPlacedCard)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseManualTime();
BENCHMARK(BM_LinkTableFirstUse)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

BENCHMARK_MAIN();
