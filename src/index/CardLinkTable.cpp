#include "index/CardLinkTable.h"

#include "platform/PathNames.h"

#include <mutex>

namespace sarvinel {

namespace {

// Cards changed since the table was made past which a new table answers
// faster than the growing list of changes.
constexpr qsizetype changesBeforeRemaking = 256;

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

} // namespace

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

    // The entries of every card, with their link keys and artifact
    // destinations held in the tables instead.
    const QList<Entry> &entries() const { return made().entries; }
    const QHash<QString, QList<qint32>> &byLinkKey() const { return made().byLinkKey; }
    const QHash<QString, QList<qint32>> &byFileName() const { return made().byFileName; }
    const QList<qint32> &withArtifacts() const { return made().withArtifacts; }
    QStringList artifactDestinations(qint32 entry) const { return made().artifactDestinations.value(entry); }

private:
    struct Tables {
        QList<Entry> entries;
        QHash<QString, QList<qint32>> byLinkKey;
        QHash<QString, QList<qint32>> byFileName;
        QList<qint32> withArtifacts;
        QHash<qint32, QStringList> artifactDestinations;
    };

    const Tables &made() const
    {
        std::call_once(m_made, [this] {
            addAll(m_placedCards, ID::placed);
            addAll(m_inboxCards, ID::unplaced);
            addAll(m_literatureNotes, ID::literature);
            addAll(m_pendingLiteratureNotes, ID::pendingLiterature);
            // The lists were only needed to make the tables.
            m_placedCards = {};
            m_inboxCards = {};
            m_literatureNotes = {};
            m_pendingLiteratureNotes = {};
        });
        return m_tables;
    }

    template<typename Card>
    void addAll(const QList<Card> &cards, ID (*idOf)(const QString &)) const
    {
        Tables &tables = m_tables;
        for (const Card &card : cards) {
            const qint32 position = qint32(tables.entries.size());
            tables.entries.append(Entry{idOf(card.id), card.fileURL, {}, {}});
            QString previous;
            for (const CardLinkReference &link : card.references.cardLinks) {
                QString key = link.targetZettelID.toLower();
                // A card linking one address twice in a row is listed once.
                if (key == previous)
                    continue;
                tables.byLinkKey[key].append(position);
                previous = std::move(key);
            }
            tables.byFileName[lastPathComponent(card.fileURL)].append(position);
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

CardLinkTable CardLinkTable::changing(const QList<ID> &removed, const QList<Entry> &added) const
{
    CardLinkTable table = *this;
    for (const ID &id : removed)
        table.m_changed.insert(id, std::nullopt);
    for (const Entry &entry : added)
        table.m_changed.insert(entry.id, entry);
    return table;
}

bool CardLinkTable::wantsRemaking() const
{
    return m_changed.size() > changesBeforeRemaking;
}

void CardLinkTable::forEachCardLinking(const QSet<QString> &keys, const std::function<void(const Entry &)> &visit) const
{
    if (keys.isEmpty())
        return;
    if (m_base) {
        const QList<Entry> &entries = m_base->entries();
        for (const QString &key : keys) {
            for (const qint32 position : m_base->byLinkKey().value(key)) {
                const Entry &entry = entries.at(position);
                if (!m_changed.contains(entry.id))
                    visit(entry);
            }
        }
    }
    for (const std::optional<Entry> &entry : m_changed) {
        if (entry && std::any_of(entry->linkKeys.cbegin(), entry->linkKeys.cend(),
                [&](const QString &key) { return keys.contains(key); }))
            visit(*entry);
    }
}

void CardLinkTable::forEachCardNamed(const QSet<QString> &names, const std::function<void(const Entry &)> &visit) const
{
    if (m_base) {
        const QList<Entry> &entries = m_base->entries();
        for (const QString &name : names) {
            for (const qint32 position : m_base->byFileName().value(name)) {
                const Entry &entry = entries.at(position);
                if (!m_changed.contains(entry.id))
                    visit(entry);
            }
        }
    }
    for (const std::optional<Entry> &entry : m_changed) {
        if (entry && names.contains(lastPathComponent(entry->fileURL)))
            visit(*entry);
    }
}

void CardLinkTable::forEachCardWithArtifacts(const std::function<void(const Entry &)> &visit) const
{
    if (m_base) {
        const QList<Entry> &entries = m_base->entries();
        for (const qint32 position : m_base->withArtifacts()) {
            const Entry &entry = entries.at(position);
            if (m_changed.contains(entry.id))
                continue;
            Entry withDestinations = entry;
            withDestinations.artifactDestinations = m_base->artifactDestinations(position);
            visit(withDestinations);
        }
    }
    for (const std::optional<Entry> &entry : m_changed) {
        if (entry && !entry->artifactDestinations.isEmpty())
            visit(*entry);
    }
}

} // namespace sarvinel
