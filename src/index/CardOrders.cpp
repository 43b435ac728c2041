#include "index/CardOrders.h"

#include "platform/PathNames.h"
#include "platform/TextCompare.h"

#include <QChar>

#include <algorithm>
#include <numeric>
#include <vector>

namespace sarvinel {

namespace {

// Text with every code point case-folded, as the case-insensitive
// comparison sees it. Ordering by the standard comparison of this key,
// rather than of the original text, keeps text that is equal ignoring case
// together: otherwise a key differing only in width could sort between two
// such texts and the order would no longer be a strict weak order.
QString caseInsensitiveKey(const QString &text)
{
    const QString normalized = text.normalized(QString::NormalizationForm_C);
    QString key;
    key.reserve(normalized.size());
    for (const char32_t c : normalized.toUcs4()) {
        const char32_t folded = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(folded)) {
            key.append(QChar(QChar::highSurrogate(folded)));
            key.append(QChar(QChar::lowSurrogate(folded)));
        } else {
            key.append(QChar(char16_t(folded)));
        }
    }
    return key;
}

// Negative when `a` comes first: by the standard comparison of the text,
// texts equal ignoring case counting as equal (zero).
int compareIgnoringCase(const QString &a, const QString &b)
{
    if (a == b)
        return 0;
    return standardCompare(caseInsensitiveKey(a), caseInsensitiveKey(b));
}

const QString &recencyStamp(const ZettelCard &card)
{
    static const QString none;
    const auto updated = card.metadata.constFind(QStringLiteral("updated"));
    if (updated != card.metadata.constEnd())
        return *updated;
    const auto created = card.metadata.constFind(QStringLiteral("created"));
    if (created != card.metadata.constEnd())
        return *created;
    return none;
}

} // namespace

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
    // The address comparison ignores the conformance reason, so hand-made
    // addresses that differ only there count as equal and the order stays
    // strict weak.
    if (const int order = FolgezettelID::compare(a.folgezettel, b.folgezettel))
        return order < 0;
    return standardCompare(lastPathComponent(a.fileURL), lastPathComponent(b.fileURL)) < 0;
}

bool isMoreRecent(const ZettelCard &a, const ZettelCard &b)
{
    // Plain code-point order: stamps are not read as dates.
    if (const int order = codePointCompare(recencyStamp(a), recencyStamp(b)))
        return order > 0;
    return precedesInBoxOrder(a, b);
}

void sortCardsByRecency(QList<ZettelCard> &cards)
{
    std::stable_sort(cards.begin(), cards.end(), isMoreRecent);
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

namespace {

// What the box order reads of one card, taken once per sort: the file name
// is cut out of the path once instead of twice in every comparison.
struct BoxOrderKey {
    const ZettelCard *card = nullptr;
    QString fileName;
};

// Negative, zero or positive as `a` comes before, with or after `b` in box
// order; precedesInBoxOrder(a, b) is exactly compareInBoxOrder(a, b) < 0.
int compareInBoxOrder(const BoxOrderKey &a, const BoxOrderKey &b)
{
    // The address order is antisymmetric, so "neither precedes" is the
    // same as equal here.
    if (const int order = FolgezettelID::compare(a.card->folgezettel, b.card->folgezettel))
        return order;
    if (a.fileName == b.fileName)
        return 0;
    return standardCompare(a.fileName, b.fileName);
}

} // namespace

void sortCardsInBoxOrder(QList<ZettelCard> &cards)
{
    // The cards are sorted as indexes over keys taken once, then moved into
    // place once each: sorting the cards themselves moved every card many
    // times and cut the file names out of their paths in every comparison.
    std::vector<BoxOrderKey> keys;
    keys.reserve(size_t(cards.size()));
    for (const ZettelCard &card : std::as_const(cards))
        keys.push_back(BoxOrderKey{&card, lastPathComponent(card.fileURL)});
    const auto precedes = [&keys](qsizetype a, qsizetype b) {
        return compareInBoxOrder(keys[size_t(a)], keys[size_t(b)]) < 0;
    };
    // A list kept in order by single-card edits needs no sort, and asking
    // through constant iterators leaves a shared list unshared.
    bool sorted = true;
    for (size_t i = 1; i < keys.size() && sorted; ++i)
        sorted = compareInBoxOrder(keys[i], keys[i - 1]) >= 0;
    if (sorted)
        return;
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // A stable sort has one outcome for a strict weak order, whatever moves
    // it makes, so this is the order a stable sort of the cards gives.
    std::stable_sort(order.begin(), order.end(), precedes);
    keys.clear();
    QList<ZettelCard> inOrder;
    inOrder.reserve(cards.size());
    for (const qsizetype index : order)
        inOrder.append(std::move(cards[index]));
    cards = std::move(inOrder);
}

bool precedesInInboxOrder(const UnplacedCard &a, const UnplacedCard &b)
{
    return standardCompare(lastPathComponent(a.fileURL), lastPathComponent(b.fileURL)) > 0;
}

void sortInboxCards(QList<UnplacedCard> &cards)
{
    std::stable_sort(cards.begin(), cards.end(), precedesInInboxOrder);
}

bool precedesInLiteratureOrder(const LiteratureNote &a, const LiteratureNote &b)
{
    if (const int order = compareIgnoringCase(a.citekey, b.citekey))
        return order < 0;
    return standardCompare(a.title, b.title) < 0;
}

void sortLiteratureNotes(QList<LiteratureNote> &notes)
{
    std::stable_sort(notes.begin(), notes.end(), precedesInLiteratureOrder);
}

bool precedesInPendingOrder(const PendingLiteratureNote &a, const PendingLiteratureNote &b)
{
    if (const int order = compareIgnoringCase(a.created, b.created))
        return order > 0;
    return standardCompare(a.title, b.title) < 0;
}

void sortPendingLiteratureNotes(QList<PendingLiteratureNote> &notes)
{
    std::stable_sort(notes.begin(), notes.end(), precedesInPendingOrder);
}

bool precedesInIndexEntryOrder(const IndexEntry &a, const IndexEntry &b)
{
    return standardCompare(a.title, b.title) < 0;
}

void sortIndexEntries(QList<IndexEntry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), precedesInIndexEntryOrder);
}

} // namespace sarvinel
