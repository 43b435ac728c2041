// The physical export of a whole box: 5,000 placed cards, 500 inbox cards,
// 300 literature notes, 100 pictures and 1,000 Index entries. Wall time and
// the peak resident memory of one export, at two chunk sizes: the peak must
// not grow with the number of documents.

#include "BenchMemory.h"
#include "BenchSize.h"

#include "export/PhysicalExport.h"
#include "index/VaultIndex.h"
#include "model/ZettelMarkdownProfile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace sarvinel;

namespace {

// A picture file as the export sees it: a PNG header stating its size,
// then 256 KiB of noise standing in for the picture data, which the export
// copies without looking at it.
void writePicture(const QString &path, quint32 width, quint32 height)
{
    // The explicit length is needed because the header contains zero bytes, at which a plain C
    // string would end. It counts 8 signature bytes, 4 length bytes and the 4 letters of IHDR.
    QByteArray bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    // PNG stores these numbers with the highest byte first: a width of 800 becomes 00 00 03 20.
    for (const quint32 value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xFF));
    }
    // The buffer starts uninitialized, and the fill below covers all of it: 262,144 bytes are
    // 65,536 values of four bytes. Seeding with the width gives each picture its own noise,
    // repeated on each run.
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(width);
    generator.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes + noise);
}

// The temporary directory is deleted together with this object, so the object has to live as long
// as exports read the pictures.
struct BoxFixture {
    QTemporaryDir dir;
    VaultIndex index;
};

const BoxFixture &box()
{
    // Built on the first call and kept until the program ends, so both chunk sizes export the same
    // box.
    static const auto fixture = [] {
        auto made = std::make_unique<BoxFixture>();
        const QString cards = made->dir.filePath(QStringLiteral("cards"));
        QDir().mkpath(cards);
        const int images = benchSize(100, 5);
        for (int i = 0; i < images; ++i)
            writePicture(cards + QStringLiteral("/figure-%1.png").arg(i), 800 + i, 600);
        // The first marker becomes the number of the cited key, the second the address of the
        // linked card.
        const QString paragraph = QStringLiteral("A paragraph of a card that cites [@key%1, p. 4] and links to [[%2]], "
                                                 "long enough to look like a real note.\n\n");
        VaultIndexSources sources;
        const int placed = benchSize(5000);
        for (int i = 0; i < placed; ++i) {
            ZettelCard card;
            card.zettelID = QString::number(i + 1);
            card.folgezettel = FolgezettelID::parse(card.zettelID);
            card.fileURL = cards + QStringLiteral("/%1--card.md").arg(card.zettelID);
            card.id = card.fileURL;
            card.title = QStringLiteral("Card %1").arg(i);
            // Card i has address i + 1, so it links to the next card, and the last one links to an
            // address no card has. The keys wrap at 300, the full number of notes.
            card.body = paragraph.arg(i % 300).arg(i + 2).repeated(4);
            // Spreads the pictures evenly: with 5,000 cards and 100 pictures the step is 50, so
            // card 0 shows figure-0, card 50 figure-1 and card 4950 figure-99. There must be at
            // least as many cards as pictures, or the step is zero.
            if (i % (placed / images) == 0)
                card.body += QStringLiteral("![figure](figure-%1.png)\n").arg(i / (placed / images));
            // Parsed once the body is complete, so that the references agree with the text.
            card.references = ZettelMarkdownProfile::parseReferences(card.body);
            sources.placedCards.append(card);
        }
        for (int i = 0; i < benchSize(500, 10); ++i) {
            UnplacedCard card;
            // The number is padded to four digits, so 7 becomes 0007 and the names have equal
            // length.
            card.fileURL = cards + QStringLiteral("/2024030109%1--inbox.md").arg(i, 4, 10, QLatin1Char('0'));
            card.id = card.uuid = card.fileURL;
            card.title = QStringLiteral("Inbox %1").arg(i);
            // At full size the inbox cards from 300 on cite keys that have no note.
            card.body = paragraph.arg(i).arg(i);
            card.references = ZettelMarkdownProfile::parseReferences(card.body);
            sources.inboxCards.append(card);
        }
        QList<BibTeXEntry> entries;
        for (int i = 0; i < benchSize(300, 10); ++i) {
            LiteratureNote note;
            // The same key goes into the BibTeX entry below, which ties the note to its
            // bibliography record.
            note.citekey = QStringLiteral("key%1").arg(i);
            note.fileURL = cards + QStringLiteral("/%1--note.md").arg(note.citekey);
            note.id = note.uuid = note.fileURL;
            note.title = QStringLiteral("Note %1").arg(i);
            note.body = paragraph.arg(i).arg(i);
            note.references = ZettelMarkdownProfile::parseReferences(note.body);
            sources.literatureNotes.append(note);
            entries.append(BibTeXEntry{QStringLiteral("book"),
                                       note.citekey,
                                       {{QStringLiteral("author"), QStringLiteral("Author %1").arg(i)},
                                        {QStringLiteral("year"), QStringLiteral("1981")}},
                                       QStringLiteral("/vault/refs.bib")});
        }
        sources.bibliography = BibTeXBibliography(QStringLiteral("/vault/refs.bib"), keyBibTeXEntries(entries));
        // The first letter cycles through the alphabet, as in aterm 0, bterm 1 and again aterm 26,
        // and each entry files one card.
        for (int i = 0; i < benchSize(1000, 20); ++i) {
            sources.indexEntries.append(IndexEntry{QString::number(i),
                                                   QStringLiteral("%1term %2").arg(QChar(u'a' + i % 26)).arg(i),
                                                   {},
                                                   {{QString::number(i + 1), {}}},
                                                   QString()});
        }
        made->index = buildVaultIndex(sources);
        return made;
    }();
    return *fixture;
}

void physicalExport(benchmark::State &state)
{
    // Fetched before the loop, so building the box counts neither as export time nor as export
    // memory.
    const BoxFixture &fixture = box();
    QTemporaryDir out;
    qint64 peak = 0;
    for (auto _ : state) {
        resetPeakResident();
        // Read right after the reset, so the subtraction below leaves out what the process already
        // held: 300 MB before and a peak of 340 MB count as 40 MB.
        const qint64 before = peakResidentBytes();
        const auto result = exportPhysicalDuduradiduza(fixture.dir.path(), fixture.index, out.path(), {true},
                                                       int(state.range(0)), QDateTime::currentDateTimeUtc());
        benchmark::DoNotOptimize(result.files.size());
        // Read while the result is still alive, and the largest value over the iterations is kept.
        peak = std::max(peak, peakResidentBytes() - before);
    }
    state.counters["peak_MB"] = double(peak) / (1024.0 * 1024.0);
}
// 15 placed documents and 100.
BENCHMARK(physicalExport)->Arg(350)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
