#pragma once

// A small box of placed cards with links and a hub, as the map tests and
// screenshots use it.

#include "index/VaultIndex.h"
#include "map/VaultMapDisplayModel.h"
#include "model/ZettelMarkdownProfile.h"
#include "support/TestCards.h"

#include <QStringList>

namespace sarvinel::testing {

inline ZettelCard mapCard(const QString &address, const QString &title, const QString &body = QString())
{
    ZettelCard card = placedCard(address, title, body);
    card.references = ZettelMarkdownProfile::parseReferences(body);
    return card;
}

// 1 (a hub) with 1a, 1a1, 1a2, 1b; 2 with 2a; 3. Links: 1a → 2 and 2 → 1a
// (both ways), 1a → 3 (one way), 1b → 1a (one way).
inline QList<ZettelCard> mapTestCards()
{
    return {
        hub(mapCard(QStringLiteral("1"), QStringLiteral("Index of topics"))),
        mapCard(QStringLiteral("1a"), QStringLiteral("Notes on structure"), QStringLiteral("See [[2]] and [[3]].")),
        mapCard(QStringLiteral("1a1"), QStringLiteral("Trees")),
        mapCard(QStringLiteral("1a2"), QStringLiteral("Graphs")),
        mapCard(QStringLiteral("1b"), QStringLiteral("Branching"), QStringLiteral("Back to [[1a]].")),
        mapCard(QStringLiteral("2"), QStringLiteral("Reading"), QStringLiteral("Compare [[1a]].")),
        mapCard(QStringLiteral("2a"), QStringLiteral("Slow reading")),
        mapCard(QStringLiteral("3"), QStringLiteral("Writing")),
    };
}

inline VaultIndex mapTestIndex(const QList<ZettelCard> &cards = mapTestCards())
{
    VaultIndexSources sources;
    sources.placedCards = cards;
    return buildVaultIndex(std::move(sources));
}

inline VaultMapDisplayNodeID mapNode(const QString &address)
{
    return VaultMapDisplayNodeID::placed(placedCard(address).id);
}

} // namespace sarvinel::testing
