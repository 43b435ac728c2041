#include "index/CardOrders.h"

#include "platform/PathNames.h"
#include "platform/TextCompare.h"

#include <algorithm>

namespace sarvinel {

std::optional<QString> cardFileNameStem(const QString &fileURL)
{
    QString name = deletingPathExtension(lastPathComponent(fileURL));
    const qsizetype separator = name.indexOf(u"--");
    if (separator >= 0)
        name.truncate(separator);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

bool precedesInBoxOrder(const ZettelCard &a, const ZettelCard &b)
{
    if (a.folgezettel == b.folgezettel)
        return standardCompare(lastPathComponent(a.fileURL), lastPathComponent(b.fileURL)) < 0;
    return a.folgezettel < b.folgezettel;
}

void insertionSortCardsInBoxOrder(QList<ZettelCard> &cards, qsizetype begin, qsizetype end, qsizetype sortedEnd)
{
    for (qsizetype next = std::max(sortedEnd, begin + 1); next < end; ++next) {
        for (qsizetype i = next; i > begin && precedesInBoxOrder(cards.at(i), cards.at(i - 1)); --i)
            cards.swapItemsAt(i, i - 1);
    }
}

void insertionSortCardsInBoxOrder(QList<ZettelCard> &cards, qsizetype begin, qsizetype end)
{
    insertionSortCardsInBoxOrder(cards, begin, end, begin + 1);
}

void sortCardsInBoxOrder(QList<ZettelCard> &cards)
{
    std::stable_sort(cards.begin(), cards.end(), precedesInBoxOrder);
}

void sortInboxCards(QList<UnplacedCard> &cards)
{
    std::stable_sort(cards.begin(), cards.end(), [](const UnplacedCard &a, const UnplacedCard &b) {
        return standardCompare(lastPathComponent(a.fileURL), lastPathComponent(b.fileURL)) > 0;
    });
}

void sortLiteratureNotes(QList<LiteratureNote> &notes)
{
    std::stable_sort(notes.begin(), notes.end(), [](const LiteratureNote &a, const LiteratureNote &b) {
        if (!caseInsensitiveEqual(a.citekey, b.citekey))
            return standardCompare(a.citekey, b.citekey) < 0;
        return standardCompare(a.title, b.title) < 0;
    });
}

void sortPendingLiteratureNotes(QList<PendingLiteratureNote> &notes)
{
    std::stable_sort(notes.begin(), notes.end(), [](const PendingLiteratureNote &a, const PendingLiteratureNote &b) {
        if (!caseInsensitiveEqual(a.created, b.created))
            return standardCompare(a.created, b.created) > 0;
        return standardCompare(a.title, b.title) < 0;
    });
}

void sortIndexEntries(QList<IndexEntry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const IndexEntry &a, const IndexEntry &b) {
        return standardCompare(a.title, b.title) < 0;
    });
}

} // namespace sarvinel
