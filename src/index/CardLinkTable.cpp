/*
 * Finds the cards that link to given ids, have given file names or hold artifact references,
 * without walking every card. A base shared between copies keeps sorted hash tables, made from the
 * card lists on first use. Over it each table has its own map of changed cards, where an id
 * without an entry stands for a removed card. A lookup reads the base first, passing over cards
 * the map knows, and then tests the map's entries one by one.
 */
#include "index/CardLinkTable.h"

#include "platform/PathNames.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace sarvinel {

namespace {

// Cards changed since the table was made past which a new table answers
// faster than the growing list of changes.
constexpr qsizetype changesBeforeRemaking = 256;

// Works for the four kinds of card alike, as they name these fields the same. Link targets are
// lower-cased here because lookups compare them with lower-cased keys.
template<typename Card>
CardLinkTable::Entry entryOfCard(CardFieldItem::ID id, const Card &card)
{
    CardLinkTable::Entry entry{std::move(id), card.fileURL, {}, {}};
    for (const CardLinkReference &link : card.references.cardLinks)
        entry.linkKeys.append(link.targetZettelID.toLower());
    for (const ArtifactReference &artifact : card.references.artifactReferences)
        entry.artifactDestinations.append(artifact.destination);
    return entry;
}

// FNV-1a over code units: the tables keep hashes, not texts, and answer
// every card whose hash matches (a collision only offers a card more).
quint64 textHash(QStringView text)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const QChar c : text)
        hash = (hash ^ c.unicode()) * 0x100000001b3ULL;
    return hash;
}

// The hash of the text lower-cased, without a copy when it is ASCII.
quint64 loweredTextHash(QStringView text)
{
    // Has to start and step exactly as textHash does, since lookups hash their keys with that one:
    // "AB12" here must give the hash of "ab12" there.
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const QChar c : text) {
        char16_t unit = c.unicode();
        // Beyond ASCII a lower case can differ in length, so the whole text is lowered and hashed
        // afresh; the hash so far is dropped.
        if (unit >= 0x80)
            return textHash(text.toString().toLower());
        if (unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit + (u'a' - u'A'));
        hash = (hash ^ unit) * 0x100000001b3ULL;
    }
    return hash;
}

// The last component of a path, as `lastPathComponent` gives it.
QStringView lastComponent(QStringView path)
{
    // Stops at one character so that "/" survives, while "/a/b/" is cut to "/a/b" and gives "b".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path == u"/")
        return path;
    // Without a slash the index is -1, so the cut starts at 0 and keeps the whole text.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

using HashedPositions = std::vector<std::pair<quint64, qint32>>;

template<typename Visit>
void forEachPositionOf(const HashedPositions &table, quint64 hash, Visit visit)
{
    // Positions start at 0, so a pair with -1 sorts before every row of the same hash and the
    // search lands on the first of them.
    auto it = std::lower_bound(table.cbegin(), table.cend(), std::pair<quint64, qint32>(hash, -1));
    for (; it != table.cend() && it->first == hash; ++it)
        visit(it->second);
}

} // namespace

// The part that copies of a table share. It is changed after construction only inside the
// call_once of made(), so each read has to go through made(): reading a member directly could meet
// tables not yet filled.
class CardLinkTable::Base {
public:
    Base(QList<ZettelCard> placedCards, QList<UnplacedCard> inboxCards, QList<LiteratureNote> literatureNotes,
        QList<PendingLiteratureNote> pendingLiteratureNotes)
        : m_placedCards(std::move(placedCards))
        , m_inboxCards(std::move(inboxCards))
        , m_literatureNotes(std::move(literatureNotes))
        , m_pendingLiteratureNotes(std::move(pendingLiteratureNotes))
    {
    }

    // The entry of the card at `position`, with its link keys and artifact
    // destinations held in the tables instead.
    Entry entry(qint32 position) const
    {
        const Card &card = made().cards.at(position);
        return Entry{card.id, card.fileURL, {}, {}};
    }
    void prepare() const { made(); }
    template<typename Visit>
    void forEachLinking(const QString &key, Visit visit) const
    {
        // The key is hashed as it stands, so it has to be lower-cased already. A card that links
        // twice to one target has two rows and is visited twice.
        forEachPositionOf(made().byLinkKey, textHash(key), visit);
    }
    template<typename Visit>
    void forEachNamed(const QString &name, Visit visit) const
    {
        forEachPositionOf(made().byFileName, textHash(name), visit);
    }
    const QList<qint32> &withArtifacts() const { return made().withArtifacts; }
    // A position without artifacts gives an empty list.
    QStringList artifactDestinations(qint32 entry) const { return made().artifactDestinations.value(entry); }

private:
    // What the table keeps of a card: an entry without its lists, which
    // would take more room than the card's id and file together.
    struct Card {
        ID id;
        QString fileURL;
    };

    struct Tables {
        std::vector<Card> cards;
        // (hash of a lower-cased link target, entry), sorted.
        HashedPositions byLinkKey;
        // (hash of a file name, entry), sorted.
        HashedPositions byFileName;
        // Positions in ascending order, which the hash of destinations below would not give.
        QList<qint32> withArtifacts;
        QHash<qint32, QStringList> artifactDestinations;
    };

    const Tables &made() const
    {
        // Threads that ask at the same time wait here until one of them has filled the tables.
        std::call_once(m_made, [this] {
            Tables &tables = m_tables;
            const qsizetype count = m_placedCards.size() + m_inboxCards.size() + m_literatureNotes.size()
                + m_pendingLiteratureNotes.size();
            tables.cards.reserve(std::size_t(count));
            tables.byFileName.reserve(std::size_t(count));
            // One row per link rather than per card: cards with 3, 0 and 2 links reserve 5.
            tables.byLinkKey.reserve(linkCount(m_placedCards) + linkCount(m_inboxCards)
                + linkCount(m_literatureNotes) + linkCount(m_pendingLiteratureNotes));
            // The four lists share one numbering in this order: after 10 placed cards the first
            // inbox card has position 10.
            addAll(m_placedCards, ID::placed);
            addAll(m_inboxCards, ID::unplaced);
            addAll(m_literatureNotes, ID::literature);
            addAll(m_pendingLiteratureNotes, ID::pendingLiterature);
            // Sorting has to come after the last list is added and before any lookup, which
            // searches by halves.
            std::sort(tables.byLinkKey.begin(), tables.byLinkKey.end());
            std::sort(tables.byFileName.begin(), tables.byFileName.end());
            // The lists were only needed to make the tables.
            m_placedCards = {};
            m_inboxCards = {};
            m_literatureNotes = {};
            m_pendingLiteratureNotes = {};
        });
        return m_tables;
    }

    template<typename Kind>
    static std::size_t linkCount(const QList<Kind> &cards)
    {
        std::size_t count = 0;
        for (const Kind &card : cards)
            count += std::size_t(card.references.cardLinks.size());
        return count;
    }

    template<typename Kind>
    void addAll(const QList<Kind> &cards, ID (*idOf)(const QString &)) const
    {
        Tables &tables = m_tables;
        for (const Kind &card : cards) {
            // Taken before the card is pushed, so it is the index the card is about to get, and
            // the rows below can refer to it.
            const qint32 position = qint32(tables.cards.size());
            tables.cards.push_back(Card{idOf(card.id), card.fileURL});
            for (const CardLinkReference &link : card.references.cardLinks)
                tables.byLinkKey.emplace_back(loweredTextHash(link.targetZettelID), position);
            tables.byFileName.emplace_back(textHash(lastComponent(card.fileURL)), position);
            if (!card.references.artifactReferences.isEmpty()) {
                tables.withArtifacts.append(position);
                QStringList destinations;
                for (const ArtifactReference &artifact : card.references.artifactReferences)
                    destinations.append(artifact.destination);
                tables.artifactDestinations.insert(position, destinations);
            }
        }
    }

    mutable std::once_flag m_made;
    mutable Tables m_tables;
    mutable QList<ZettelCard> m_placedCards;
    mutable QList<UnplacedCard> m_inboxCards;
    mutable QList<LiteratureNote> m_literatureNotes;
    mutable QList<PendingLiteratureNote> m_pendingLiteratureNotes;
};

// Only hands the lists over; the hashing waits for the first lookup or for prepare().
CardLinkTable CardLinkTable::of(const QList<ZettelCard> &placedCards, const QList<UnplacedCard> &inboxCards,
    const QList<LiteratureNote> &literatureNotes, const QList<PendingLiteratureNote> &pendingLiteratureNotes)
{
    CardLinkTable table;
    table.m_base = std::make_shared<Base>(placedCards, inboxCards, literatureNotes, pendingLiteratureNotes);
    return table;
}

CardLinkTable::Entry CardLinkTable::entryOf(const CardFieldItem &card)
{
    switch (card.kind()) {
    case CardFieldItem::Kind::placed:
        return entryOfCard(card.id(), *card.placedCard());
    case CardFieldItem::Kind::unplaced:
        return entryOfCard(card.id(), *card.unplacedCard());
    case CardFieldItem::Kind::literature:
        return entryOfCard(card.id(), *card.literatureNote());
    case CardFieldItem::Kind::pendingLiterature:
        return entryOfCard(card.id(), *card.pendingLiteratureNote());
    }
    return {};
}

// Leaves this table as it is and returns a copy with the same base, so a change costs no new
// hashing.
CardLinkTable CardLinkTable::changing(const QList<ID> &removed, const QList<Entry> &added) const
{
    CardLinkTable table = *this;
    // Removals go in first, so a card in both lists ends with its new entry. An id without an
    // entry still hides the card's row in the base.
    for (const ID &id : removed)
        table.m_changed.insert(id, std::nullopt);
    for (const Entry &entry : added)
        table.m_changed.insert(entry.id, entry);
    return table;
}

void CardLinkTable::prepare() const
{
    if (m_base)
        m_base->prepare();
}

bool CardLinkTable::wantsRemaking() const
{
    // Counts distinct ids, removed ones included: a card changed ten times counts once, and 256
    // ids are still accepted while 257 are not.
    return m_changed.size() > changesBeforeRemaking;
}

// Visits may repeat a card or offer one that only shares a hash, and entries from the base carry
// no link keys to tell by. Changed cards are compared by text and visited at most once.
void CardLinkTable::forEachCardLinking(const QSet<QString> &keys, const std::function<void(const Entry &)> &visit) const
{
    if (keys.isEmpty())
        return;
    if (m_base) {
        for (const QString &key : keys) {
            m_base->forEachLinking(key, [&](qint32 position) {
                const Entry entry = m_base->entry(position);
                // The base row of a changed card is out of date: the loop below answers for it, or
                // nothing does if the card was removed.
                if (!m_changed.contains(entry.id))
                    visit(entry);
            });
        }
    }
    for (const std::optional<Entry> &entry : m_changed) {
        if (entry && std::any_of(entry->linkKeys.cbegin(), entry->linkKeys.cend(),
                [&](const QString &key) { return keys.contains(key); }))
            visit(*entry);
    }
}

// Names match with their case, unlike link keys.
void CardLinkTable::forEachCardNamed(const QSet<QString> &names, const std::function<void(const Entry &)> &visit) const
{
    if (m_base) {
        for (const QString &name : names) {
            m_base->forEachNamed(name, [&](qint32 position) {
                const Entry entry = m_base->entry(position);
                if (!m_changed.contains(entry.id))
                    visit(entry);
            });
        }
    }
    for (const std::optional<Entry> &entry : m_changed) {
        // Has to cut the name as lastComponent does for the base, or a card could be found before
        // a change and missed after it.
        if (entry && names.contains(lastPathComponent(entry->fileURL)))
            visit(*entry);
    }
}

// Goes by positions and not by hashes, so no card is offered by a collision.
void CardLinkTable::forEachCardWithArtifacts(const std::function<void(const Entry &)> &visit) const
{
    if (m_base) {
        for (const qint32 position : m_base->withArtifacts()) {
            Entry entry = m_base->entry(position);
            if (m_changed.contains(entry.id))
                continue;
            // Filled in only here, once the card is known to be unchanged, so that skipped cards
            // cost no lookup; the link keys stay empty.
            entry.artifactDestinations = m_base->artifactDestinations(position);
            visit(entry);
        }
    }
    for (const std::optional<Entry> &entry : m_changed) {
        if (entry && !entry->artifactDestinations.isEmpty())
            visit(*entry);
    }
}

} // namespace sarvinel
