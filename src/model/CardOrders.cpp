#include "model/CardOrders.h"

#include "platform/ParallelWork.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "platform/UnicodeNormalization.h"

#include <QChar>

#include <algorithm>
#include <atomic>
#include <limits>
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
    const QString normalized = composedNormalForm(text);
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

// One address segment as the box order reads it. A "plain" letter run is
// lower-case ASCII below the saturated value: such runs are equal exactly
// when their values are, so two of them need no look at their text.
struct SegmentKey {
    qint64 value = 0;
    bool letters = false;
    bool plain = true;
};

// What the box order reads of one card, taken once per sort and held side
// by side, so that a comparison neither cuts the file name out of the path
// nor follows the card's segment list.
struct BoxOrderKey {
    const ZettelCard *card = nullptr;
    QString fileName;
    qsizetype firstSegment = 0;
    qsizetype segmentCount = 0;
    bool invalid = false;
};

// Cards below this many per thread are sorted on one thread.
constexpr qsizetype cardsPerSortingThread = 2048;

struct BoxOrderKeys {
    std::vector<BoxOrderKey> cards;
    std::vector<SegmentKey> segments;

    // The keys are taken on `threadCount` threads, each card's segments at
    // a place fixed beforehand.
    BoxOrderKeys(const QList<ZettelCard> &list, qsizetype threadCount)
    {
        cards.resize(size_t(list.size()));
        qsizetype segmentCount = 0;
        for (qsizetype i = 0; i < list.size(); ++i) {
            cards[size_t(i)].firstSegment = segmentCount;
            segmentCount += list.at(i).folgezettel.segments.size();
        }
        segments.resize(size_t(segmentCount));
        forEachChunkInParallel(threadCount, list.size(), [&](qsizetype, qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i)
                takeKey(list.at(i), cards[size_t(i)]);
        });
    }

    // Negative, zero or positive as card `a` comes before, with or after
    // card `b`; precedesInBoxOrder gives exactly compare(a, b) < 0.
    int compare(size_t a, size_t b) const
    {
        const BoxOrderKey &left = cards[a];
        const BoxOrderKey &right = cards[b];
        if (const int order = compareAddresses(left, right))
            return order;
        if (left.fileName == right.fileName)
            return 0;
        return standardCompare(left.fileName, right.fileName);
    }

private:
    void takeKey(const ZettelCard &card, BoxOrderKey &key)
    {
        const FolgezettelID &address = card.folgezettel;
        key.card = &card;
        key.fileName = lastPathComponent(card.fileURL);
        key.segmentCount = address.segments.size();
        key.invalid = address.conformance.isInvalid();
        SegmentKey *segment = segments.data() + key.firstSegment;
        for (const FolgezettelID::Segment &part : address.segments) {
            if (part.isNumber())
                *segment++ = SegmentKey{part.number(), false, true};
            else
                *segment++ = SegmentKey{part.plainLetterValue(), true, part.isPlainLetters()};
        }
    }

    int compareAddresses(const BoxOrderKey &left, const BoxOrderKey &right) const
    {
        // The address order is antisymmetric, so "neither precedes" is the
        // same as equal here. Invalid addresses and runs that are not plain
        // are left to it.
        if (left.invalid || right.invalid)
            return FolgezettelID::compare(left.card->folgezettel, right.card->folgezettel);
        const qsizetype common = std::min(left.segmentCount, right.segmentCount);
        for (qsizetype i = 0; i < common; ++i) {
            const SegmentKey &l = segments[size_t(left.firstSegment + i)];
            const SegmentKey &r = segments[size_t(right.firstSegment + i)];
            if (l.letters != r.letters)
                return l.letters ? 1 : -1;
            if (l.plain && r.plain) {
                if (l.value != r.value)
                    return l.value < r.value ? -1 : 1;
                continue;
            }
            const FolgezettelID::Segment &ls = left.card->folgezettel.segments.at(i);
            const FolgezettelID::Segment &rs = right.card->folgezettel.segments.at(i);
            if (ls < rs)
                return -1;
            if (rs < ls)
                return 1;
        }
        if (left.segmentCount != right.segmentCount)
            return left.segmentCount < right.segmentCount ? -1 : 1;
        const QString &leftRaw = left.card->folgezettel.rawValue;
        const QString &rightRaw = right.card->folgezettel.rawValue;
        return leftRaw == rightRaw ? 0 : standardCompare(leftRaw, rightRaw);
    }
};

} // namespace

// Sorts `order` stably on `threadCount` threads: each part on its own, then
// neighbouring parts merged round by round. A merge takes the left part's
// element first among equal ones, so the outcome is the one a single stable
// sort gives.
template<typename Less>
void stableSortOnThreads(std::vector<size_t> &order, qsizetype threadCount, Less less)
{
    std::vector<size_t> bounds;
    forEachChunkInParallel(threadCount, qsizetype(order.size()), [&](qsizetype, qsizetype begin, qsizetype end) {
        std::stable_sort(order.begin() + begin, order.begin() + end, less);
    });
    for (qsizetype part = 0; part <= threadCount; ++part)
        bounds.push_back(size_t(qsizetype(order.size()) * part / threadCount));
    std::vector<size_t> merged(order.size());
    while (bounds.size() > 2) {
        const qsizetype parts = qsizetype(bounds.size()) - 1;
        const qsizetype merges = (parts + 1) / 2;
        forEachChunkInParallel(merges, merges, [&](qsizetype merge, qsizetype, qsizetype) {
            const size_t begin = bounds[size_t(2 * merge)];
            const size_t middle = bounds[size_t(std::min(2 * merge + 1, parts))];
            const size_t end = bounds[size_t(std::min(2 * merge + 2, parts))];
            std::merge(order.begin() + begin, order.begin() + middle, order.begin() + middle, order.begin() + end,
                merged.begin() + begin, less);
        });
        order.swap(merged);
        std::vector<size_t> joined;
        for (size_t i = 0; i < bounds.size(); i += 2)
            joined.push_back(bounds[i]);
        if (joined.back() != bounds.back())
            joined.push_back(bounds.back());
        bounds = std::move(joined);
    }
}

void sortCardsInBoxOrder(QList<ZettelCard> &cards)
{
    // The cards are sorted as indexes over keys taken once, then moved into
    // place once each: sorting the cards themselves moved every card many
    // times and cut the file names out of their paths in every comparison.
    // A large box takes its keys, checks its order and sorts on several
    // threads.
    const qsizetype threadCount = parallelThreadCount(cards.size(), cardsPerSortingThread);
    const BoxOrderKeys keys(std::as_const(cards), threadCount);
    const auto precedes = [&keys](size_t a, size_t b) { return keys.compare(a, b) < 0; };
    // A list kept in order by single-card edits needs no sort, and reading
    // it through constant access leaves a shared list unshared.
    std::atomic<bool> sorted = true;
    forEachChunkInParallel(threadCount, cards.size(), [&](qsizetype, qsizetype begin, qsizetype end) {
        for (size_t i = size_t(std::max<qsizetype>(begin, 1)); i < size_t(end) && sorted; ++i) {
            if (precedes(i, i - 1))
                sorted = false;
        }
    });
    if (sorted)
        return;
    std::vector<size_t> order(keys.cards.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // A stable sort has one outcome for a strict weak order, whatever moves
    // it makes, so this is the order a stable sort of the cards gives.
    stableSortOnThreads(order, threadCount, precedes);
    QList<ZettelCard> inOrder;
    inOrder.reserve(cards.size());
    for (const size_t index : order)
        inOrder.append(std::move(cards[qsizetype(index)]));
    cards = std::move(inOrder);
}

bool precedesInInboxOrder(const UnplacedCard &a, const UnplacedCard &b)
{
    return standardCompare(lastPathComponent(a.fileURL), lastPathComponent(b.fileURL)) > 0;
}

namespace {

// Sorts `items` stably by `precedes` over keys taken once per item, then
// moves each item into place once: the orders below compare text that a
// comparison would otherwise cut out or case-fold anew every time.
template<typename Item, typename MakeKey, typename Precedes>
void stableSortByKeys(QList<Item> &items, MakeKey makeKey, Precedes precedes)
{
    if (items.size() < 2)
        return;
    using Key = decltype(makeKey(items.constFirst()));
    std::vector<Key> keys;
    keys.reserve(size_t(items.size()));
    for (const Item &item : std::as_const(items))
        keys.push_back(makeKey(item));
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return precedes(keys[a], keys[b]); });
    if (std::is_sorted(order.cbegin(), order.cend()))
        return;
    QList<Item> inOrder;
    inOrder.reserve(items.size());
    for (const size_t index : order)
        inOrder.append(std::move(items[qsizetype(index)]));
    items = std::move(inOrder);
}

// A key for an order by a text ignoring case, then by a title.
struct TextAndTitle {
    QString text;
    const QString *title;
};

TextAndTitle caseInsensitiveKeyAndTitle(const QString &text, const QString &title)
{
    return {caseInsensitiveKey(text), &title};
}

} // namespace

void sortInboxCards(QList<UnplacedCard> &cards)
{
    stableSortByKeys(cards, [](const UnplacedCard &card) { return lastPathComponent(card.fileURL); },
        [](const QString &a, const QString &b) { return standardCompare(a, b) > 0; });
}

bool precedesInLiteratureOrder(const LiteratureNote &a, const LiteratureNote &b)
{
    if (const int order = compareIgnoringCase(a.citekey, b.citekey))
        return order < 0;
    return standardCompare(a.title, b.title) < 0;
}

// The standard comparison of case-folded keys is zero exactly when the keys
// are identical, which is when the texts are equal ignoring case: the same
// outcome as comparing the texts ignoring case.
void sortLiteratureNotes(QList<LiteratureNote> &notes)
{
    stableSortByKeys(notes,
        [](const LiteratureNote &note) { return caseInsensitiveKeyAndTitle(note.citekey, note.title); },
        [](const TextAndTitle &a, const TextAndTitle &b) {
            if (const int order = standardCompare(a.text, b.text))
                return order < 0;
            return standardCompare(*a.title, *b.title) < 0;
        });
}

bool precedesInPendingOrder(const PendingLiteratureNote &a, const PendingLiteratureNote &b)
{
    if (const int order = compareIgnoringCase(a.created, b.created))
        return order > 0;
    return standardCompare(a.title, b.title) < 0;
}

void sortPendingLiteratureNotes(QList<PendingLiteratureNote> &notes)
{
    stableSortByKeys(notes,
        [](const PendingLiteratureNote &note) { return caseInsensitiveKeyAndTitle(note.created, note.title); },
        [](const TextAndTitle &a, const TextAndTitle &b) {
            if (const int order = standardCompare(a.text, b.text))
                return order > 0;
            return standardCompare(*a.title, *b.title) < 0;
        });
}

} // namespace sarvinel
