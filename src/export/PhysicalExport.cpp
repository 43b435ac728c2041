/*
 * Exports a vault's contents as a set of Word documents and a Markdown manifest. The main function
 * checks its input, works out the referenced sources and the number of documents, then writes the
 * placed cards in chunks, the inbox, the literature notes, the bibliography and the index by
 * letter. Files are written to staged paths while their final paths are collected, and the run
 * folder commits them together at the end. Cancellation is checked before each document and before
 * the manifest, and leaves as an exception before that commit. The helpers below turn vault
 * records into items, gather citation keys, group index entries and compose the text.
 */
#include "export/PhysicalExport.h"

#include "export/DocxPackage.h"
#include "export/PhysicalDocxWriter.h"
#include "export/PhysicalExportRendering.h"
#include "export/PhysicalExportRunFolder.h"
#include "export/WritingAssemblyExportOutline.h"
#include "index/VaultIndex.h"
#include "model/FileNameSlug.h"
#include "platform/FileReplacement.h"
#include "platform/FileError.h"
#include "platform/Folding.h"
#include "platform/Graphemes.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <optional>

namespace sarvinel {

namespace {

// Document names already given out in this export: a repeated name gets
// "-2", "-3" ... so that no document of this export replaces another.
class DocumentNames {
public:
    // The whole path is compared, so the same stem in another folder keeps its plain name. Only
    // names given out by this object count; files already on disk are not looked at. A stem "a"
    // asked for three times in one folder gives a.docx, a-2.docx and a-3.docx.
    QString unique(const QString &folder, const QString &stem)
    {
        QString name = stem + QStringLiteral(".docx");
        for (int k = 2; m_used.contains(appendingPathComponent(folder, name)); ++k)
            name = stem + u'-' + QString::number(k) + QStringLiteral(".docx");
        const QString path = appendingPathComponent(folder, name);
        m_used.insert(path);
        return path;
    }

private:
    // Full final paths, not staged ones.
    QSet<QString> m_used;
};

// Names a stack by its range: slugs "1a" and "9c" with the prefix "zettels-" give
// "zettels-1a-to-9c". A stack of one card repeats the same slug on both sides.
QString stackName(const QString &prefix, const QString &first, const QString &last)
{
    return prefix + fileNameSlug(first) + QStringLiteral("-to-") + fileNameSlug(last);
}

// The fields are filled by position, and several are strings, so a swapped pair would still
// compile. The same holds for the other item functions below.
PhysicalExportItem placedItem(const ZettelCard &card)
{
    return {card.zettelID, card.title, card.body, card.references, card.metadata, card.fileURL, std::nullopt};
}

// An inbox card has no place id to show, so the first 14 characters of its file name stand in for
// it.
PhysicalExportItem inboxItem(const UnplacedCard &card)
{
    return {graphemePrefix(lastPathComponent(card.fileURL), 14),
            card.title,
            card.body,
            card.references,
            card.metadata,
            card.fileURL,
            std::nullopt};
}

// The citekey takes the place of the card id.
PhysicalExportItem literatureItem(const LiteratureNote &note)
{
    return {note.citekey, note.title, note.body, note.references, note.metadata, note.fileURL, std::nullopt};
}

// Keeps the order of the cards, on which the range in a stack's name depends. The compiler finds
// Card from the list and the function passed with it.
template <typename Card>
QList<PhysicalExportItem> itemsOf(const QList<Card> &cards, PhysicalExportItem (*item)(const Card &))
{
    QList<PhysicalExportItem> items;
    items.reserve(cards.size());
    for (const Card &card : cards)
        items.append(item(card));
    return items;
}

// A bibliography entry has no card text of its own, so its body is composed from its fields, its
// references are empty, and its two metadata pairs are made here.
PhysicalExportItem bibliographyItem(const BibTeXEntry &entry)
{
    return {entry.key,
            entry.displayTitle(),
            bibliographyEntryBody(entry),
            CardReferences::empty,
            {{QStringLiteral("type"), entry.type}, {QStringLiteral("citekey"), entry.key}},
            entry.fileURL,
            std::nullopt};
}

} // namespace

// A type of its own, so that a caller can tell a cancelled export from a failed one.
PhysicalExportCancelled::PhysicalExportCancelled()
    : std::runtime_error("The physical export was cancelled.")
{
}

// The base class gets the same short text for each case; the message that tells them apart comes
// from description().
PhysicalDuduradiduzaExportError::PhysicalDuduradiduzaExportError(Case errorCase)
    : std::runtime_error("physical export")
    , m_case(errorCase)
{
}

// Texts are looked up at the time of the call, so they follow the translation installed then.
QString PhysicalDuduradiduzaExportError::description() const
{
    switch (m_case) {
    case Case::missingVault:
        return QCoreApplication::translate(
            "PhysicalExport", "Open a vault before exporting a physical Duduradiduza package.");
    case Case::emptyVault:
        return QCoreApplication::translate("PhysicalExport", "The open vault has no cards or notes to export.");
    case Case::invalidChunkSize:
        return QCoreApplication::translate(
            "PhysicalExport", "The physical export chunk size must be greater than zero.");
    }
    // Reached only for a value outside the enum. With no default branch above, compilers can warn
    // when a new case lacks a text.
    return {};
}

// Works through the stacks in a fixed order, which is also the order of the returned file list.
// Both input errors are thrown before the run folder is created. Later failures leave as
// exceptions too, before commit is reached.
PhysicalDuduradiduzaExportResult exportPhysicalDuduradiduza(const QString &vaultURL, const VaultIndex &index,
                                                            const QString &exportFolder,
                                                            const PhysicalDuduradiduzaExportOptions &options,
                                                            int chunkSize, const QDateTime &exportTime,
                                                            const PhysicalExportProgress &progress,
                                                            const PhysicalExportCancellation &isCancelled)
{
    // Comes first because the size is used below as a divisor and as a loop step: zero would
    // divide by zero, and a negative step would never reach the end.
    if (chunkSize < 1)
        throw PhysicalDuduradiduzaExportError(PhysicalDuduradiduzaExportError::Case::invalidChunkSize);
    const qsizetype placedCount = index.cards().size();
    // Pending literature notes count as content, though no stack is made of them. Index entries
    // and bibliography entries alone do not make a vault exportable.
    if (placedCount + index.unplacedCards().size() + index.literatureNotes().size()
            + index.pendingLiteratureNotes().size()
        < 1) {
        throw PhysicalDuduradiduzaExportError(PhysicalDuduradiduzaExportError::Case::emptyVault);
    }
    PhysicalExportRunFolder run(exportFolder);

    QList<BibTeXEntry> referenced;
    // The keys arrive in lower case and are looked up in that form. A cited key with no
    // bibliography entry is passed over, so it appears neither in the stack nor in the manifest's
    // count.
    for (const QString &key : referencedCitationKeys(index)) {
        const auto entry = index.bibliography().entriesByKey.constFind(key);
        if (entry != index.bibliography().entriesByKey.cend())
            referenced.append(*entry);
    }
    // The standard comparison is a total order, so a stable sort is safe.
    std::stable_sort(referenced.begin(), referenced.end(),
                     [](const BibTeXEntry &a, const BibTeXEntry &b) { return standardLess(a.key, b.key); });

    // Grouped before anything is written because the number of groups is part of the total
    // reported to progress.
    const QList<std::pair<QString, QList<IndexEntry>>> indexGroups = physicalIndexGroups(index.indexEntries());
    // Rounds up: 101 cards in chunks of 50 give (101 + 49) / 50 = 3 documents, and no cards give
    // 0.
    const int placedDocuments = int((placedCount + chunkSize - 1) / chunkSize);
    // Must equal the number of calls to written below, or progress would stop short of the total
    // or pass it. Each stack added to the export needs its term here. The manifest is not counted.
    const int total = placedDocuments + (index.unplacedCards().isEmpty() ? 0 : 1)
        + (index.literatureNotes().isEmpty() ? 0 : 1) + (referenced.isEmpty() ? 0 : 1) + int(indexGroups.size());

    // Made once, so that all documents of a run carry the same time however long it takes.
    const QString stamp = exportTimestamp(exportTime);
    const PhysicalExportContext context{vaultURL, index.cardsByZettelID(), index.bibliography()};
    DocumentNames names;
    QStringList documents;
    // Between documents. What the run wrote so far is aside, and goes with
    // `run` as the exception leaves.
    const auto stopIfCancelled = [&] {
        // The callback is optional, and calling an empty one would throw an error of its own.
        if (isCancelled && isCancelled())
            throw PhysicalExportCancelled();
    };
    // Called after a document is written, so the first report is 1 and the last equals the total.
    // The path recorded is the final one.
    const auto written = [&](const QString &path) {
        documents.append(path);
        if (progress)
            progress(int(documents.size()), total);
    };
    // One stack document: its items are made, rendered and written before
    // the next document's are.
    const auto writeStack = [&](const QString &name, const QString &title, const QString &subtitle,
                                const QList<PhysicalExportItem> &items) {
        // Checked before a name is given out or anything is written. The name is made unique
        // against the final folder, while the document itself goes to the staged path that belongs
        // to it.
        stopIfCancelled();
        const QString path = names.unique(exportFolder, name);
        writePhysicalStackDocument(title, subtitle + stamp, items, context, options.includeMetadata,
                                   run.stagedPath(path));
        written(path);
    };

    const PlacedCardList &cards = index.cards();
    // With 120 cards and a chunk size of 50 the ranges start at 0, 50 and 100, and the last holds
    // 20 cards. Without cards the loop does not run.
    for (qsizetype start = 0; start < placedCount; start += chunkSize) {
        const qsizetype end = std::min<qsizetype>(start + chunkSize, placedCount);
        // Safe to index at end - 1, because a chunk holds at least one card. The two ids give both
        // the file name and the title their range.
        const QString &first = cards.at(start).zettelID;
        const QString &last = cards.at(end - 1).zettelID;
        // Only this chunk's items are built, so a large vault does not have all its cards copied
        // at once.
        QList<PhysicalExportItem> items;
        items.reserve(end - start);
        for (qsizetype i = start; i < end; ++i)
            items.append(placedItem(cards.at(i)));
        writeStack(stackName(QStringLiteral("zettels-"), first, last),
                   QStringLiteral("Physical Duduradiduza: ") + first + QStringLiteral(" to ") + last,
                   QStringLiteral("Placed Zettels exported "), items);
    }
    if (const QList<UnplacedCard> &inbox = index.unplacedCards(); !inbox.isEmpty()) {
        // The first eight characters of the file name mark the range. The first and last cards are
        // taken in list order; nothing is sorted here.
        const auto date = [](const UnplacedCard &card) { return graphemePrefix(lastPathComponent(card.fileURL), 8); };
        writeStack(stackName(QStringLiteral("inbox-"), date(inbox.first()), date(inbox.last())),
                   QStringLiteral("Physical Duduradiduza: Inbox"), QStringLiteral("Inbox stack exported "),
                   itemsOf(inbox, inboxItem));
    }
    if (const QList<LiteratureNote> &notes = index.literatureNotes(); !notes.isEmpty()) {
        writeStack(stackName(QStringLiteral("literature-"), notes.first().citekey, notes.last().citekey),
                   QStringLiteral("Physical Duduradiduza: Literature Notes"),
                   QStringLiteral("Literature stack exported "), itemsOf(notes, literatureItem));
    }
    // The list was sorted by key above, so its first and last entries are the true ends of the
    // range in the file name.
    if (!referenced.isEmpty()) {
        writeStack(stackName(QStringLiteral("bibliography-"), referenced.first().key, referenced.last().key),
                   QStringLiteral("Physical Duduradiduza: Bibliography"),
                   QStringLiteral("Referenced source stack exported "), itemsOf(referenced, bibliographyItem));
    }
    // Index documents go into a subfolder, one for each letter that has entries, such as
    // index-A.docx, with index-0.docx for the rest.
    if (!index.indexEntries().isEmpty()) {
        const QString indexFolder = appendingPathComponent(exportFolder, u"index");
        for (const auto &[letter, entries] : indexGroups) {
            stopIfCancelled();
            const QString path = names.unique(indexFolder, QStringLiteral("index-") + letter);
            writePhysicalIndexDocument(QStringLiteral("Physical Duduradiduza: Index ") + letter,
                                       QStringLiteral("Index entries exported ") + stamp, entries,
                                       run.stagedPath(path));
            written(path);
        }
    }

    // The last chance to cancel: after this the manifest is written and the run is committed
    // without another check.
    stopIfCancelled();
    const QString manifest = appendingPathComponent(exportFolder, u"manifest.md");
    // The manifest is staged like the documents, so it becomes part of the same commit. It is
    // written last because it lists them all.
    replaceFileWith(run.stagedPath(manifest),
        physicalExportManifestText(vaultURL, index, documents, referenced, options, exportTime, chunkSize).toUtf8());
    // Takes final paths, each of which must have been written through stagedPath before this call.
    run.commit(documents + QStringList{manifest});
    return {exportFolder, manifest, documents + QStringList{manifest}};
}

// Needs a chunk size of at least 1, or the loop would not advance. Seven cards by three give
// chunks of 3, 3 and 1; an empty list gives no chunks.
QList<QList<ZettelCard>> chunkedCards(const QList<ZettelCard> &cards, int chunkSize)
{
    QList<QList<ZettelCard>> chunks;
    for (qsizetype start = 0; start < cards.size(); start += chunkSize)
        chunks.append(cards.mid(start, chunkSize));
    return chunks;
}

// Lower-casing before the insert makes "Smith2020" and "smith2020" one key. The set has no fixed
// order, so the result is sorted by code point to be the same from run to run.
QStringList referencedCitationKeys(const VaultIndex &index)
{
    QSet<QString> keys;
    const auto addCitations = [&](const CardReferences &references) {
        for (const CitationReference &citation : references.citationReferences)
            keys.insert(citation.key.toLower());
    };
    for (const ZettelCard &card : index.cards())
        addCitations(card.references);
    for (const UnplacedCard &card : index.unplacedCards())
        addCitations(card.references);
    for (const LiteratureNote &note : index.literatureNotes())
        addCitations(note.references);
    // A literature note counts as a reference to its own source, so that source is listed even
    // when no card cites it.
    for (const LiteratureNote &note : index.literatureNotes())
        keys.insert(note.citekey.toLower());
    QStringList sorted(keys.cbegin(), keys.cend());
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return codePointCompare(a, b) < 0; });
    return sorted;
}

// One line for each detail that is present, in a fixed order. The text is never empty, as a
// fallback sentence is returned when nothing was found.
QString bibliographyEntryBody(const BibTeXEntry &entry)
{
    QStringList lines;
    if (const auto creator = entry.creator())
        lines.append(QStringLiteral("Creator: ") + *creator);
    // The date serves only when there is no year field, and it is printed whole: a date of 2019-03
    // gives "Year: 2019-03".
    if (const auto year = entry.field(QStringLiteral("year")))
        lines.append(QStringLiteral("Year: ") + *year);
    else if (const auto date = entry.field(QStringLiteral("date")))
        lines.append(QStringLiteral("Year: ") + *date);
    if (const auto publication = entry.referenceLine())
        lines.append(QStringLiteral("Publication: ") + *publication);
    // A field of blanks is treated as absent, which avoids a label with nothing after it. The
    // trimmed text is used for the test only; the value is printed as it stands.
    for (const auto &[field, label] : {std::pair{"doi", "DOI: "}, std::pair{"url", "URL: "}}) {
        const auto value = entry.field(QLatin1String(field));
        if (value && !trimBlanksAndLineEnds(*value).isEmpty())
            lines.append(QLatin1String(label) + *value);
    }
    for (const BibTeXAttachment &attachment : entry.attachments())
        lines.append(QStringLiteral("Attachment: ") + attachment.rawPath);
    return lines.isEmpty() ? QStringLiteral("No bibliography details.") : lines.join(QLatin1Char('\n'));
}

// The keys are "A" to "Z" and "0", and only letters that have entries appear. Within a group the
// entries keep the order they came in.
QMap<QString, QList<IndexEntry>> indexEntriesByLetter(const QList<IndexEntry> &entries)
{
    QMap<QString, QList<IndexEntry>> groups;
    for (const IndexEntry &entry : entries) {
        // Trimmed to find the letter only; the entry is stored with its title unchanged.
        const QString title = trimBlanksAndLineEnds(entry.title);
        QString key = QStringLiteral("0");
        // Two UTF-16 units are enough for one whole code point, even outside the basic plane. An
        // empty title gives 0, which is no letter, and avoids taking the first element of an empty
        // list.
        const char32_t first = title.isEmpty() ? 0 : QStringView(title).left(2).toUcs4().constFirst();
        // A title such as "12 rules" fails this test and keeps the key "0". A title starting with
        // "ß" passes and lands under "S".
        if (QChar::isLetter(first)) {
            // One character of the upper-cased fold: "ß" folds to "ss".
            const QString letter = fold(title).left(1).toUpper();
            // Letters that fold to no letter from A to Z join the "0" group
            // rather than vanish from the print.
            if (letter.size() == 1 && letter.at(0) >= u'A' && letter.at(0) <= u'Z')
                key = letter;
        }
        groups[key].append(entry);
    }
    return groups;
}

// Puts the groups in print order with "0" last, whereas the map itself would put it first. Letters
// without entries are left out, so the size of the result is the number of index documents.
QList<std::pair<QString, QList<IndexEntry>>> physicalIndexGroups(const QList<IndexEntry> &entries)
{
    const QMap<QString, QList<IndexEntry>> byLetter = indexEntriesByLetter(entries);
    QList<std::pair<QString, QList<IndexEntry>>> groups;
    QStringList letters;
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter)
        letters.append(QString(QChar(letter)));
    letters.append(QStringLiteral("0"));
    for (const QString &letter : letters) {
        // A copy, empty for a letter the map lacks, so sorting it leaves the map alone.
        QList<IndexEntry> group = byLetter.value(letter);
        if (group.isEmpty())
            continue;
        // A stable sort keeps entries with equal titles in the order they came in.
        std::stable_sort(group.begin(), group.end(),
                         [](const IndexEntry &a, const IndexEntry &b) { return standardLess(a.title, b.title); });
        groups.append({letter, group});
    }
    return groups;
}

// Each entry becomes one line, such as "Memory [1a], [2b]" for an entry with two links.
void writePhysicalIndexDocument(const QString &title, const QString &subtitle, const QList<IndexEntry> &entries,
                                const QString &destination)
{
    QStringList lines;
    for (const IndexEntry &entry : entries) {
        QStringList links;
        for (const IndexEntryLink &link : entry.links)
            links.append(QLatin1Char('[') + link.zettelID + QLatin1Char(']'));
        lines.append(entry.title + QLatin1Char(' ') + links.join(QStringLiteral(", ")));
    }
    // Passing the lines sets the optional, which makes the writer choose its index layout; the
    // empty item list is then not used.
    PhysicalDocxWriter(title, subtitle, {}, lines).write(destination);
}

// Only composes the text; writing it is left to the caller. The counts come from the index, while
// the sources and files are those of the run.
QString physicalExportManifestText(const QString &vaultURL, const VaultIndex &index, const QStringList &documents,
                                   const QList<BibTeXEntry> &referencedEntries,
                                   const PhysicalDuduradiduzaExportOptions &options, const QDateTime &exportTime,
                                   int chunkSize)
{
    QString vaultPath = vaultURL;
    // Drops trailing slashes but stops at one character, so "/notes//" becomes "/notes" and the
    // root "/" stays.
    while (vaultPath.size() > 1 && vaultPath.endsWith(QLatin1Char('/')))
        vaultPath.chop(1);
    // The empty strings become blank lines, which set the heading and the two lists apart in
    // Markdown.
    QStringList lines{
        QStringLiteral("# Physical Duduradiduza Export"),
        QString(),
        QStringLiteral("- Exported: ") + exportTimestamp(exportTime),
        QStringLiteral("- Vault: ") + vaultPath,
        QStringLiteral("- Placed Zettels: ") + QString::number(index.cards().size()),
        QStringLiteral("- Inbox notes: ") + QString::number(index.unplacedCards().size()),
        QStringLiteral("- Literature notes: ") + QString::number(index.literatureNotes().size()),
        QStringLiteral("- Index entries: ") + QString::number(index.indexEntries().size()),
        QStringLiteral("- Referenced bibliography entries: ") + QString::number(referencedEntries.size()),
        QStringLiteral("- Placed-Zettel chunk size: ") + QString::number(chunkSize),
        QStringLiteral("- Metadata included: ")
            + (options.includeMetadata ? QStringLiteral("yes") : QStringLiteral("no")),
        QString(),
        QStringLiteral("## Files"),
        QString(),
    };
    // Lists file names without their folders, in the order the documents were written.
    for (const QString &document : documents)
        lines.append(QStringLiteral("- ") + lastPathComponent(document));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace sarvinel
