#pragma once

// A session over a temporary vault with a few cards, for the Writing
// Assembly view tests.

#include "assembly/WritingAssemblySession.h"
#include "index/VaultIndex.h"
#include "support/TestCards.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace sarvinel::testing {

inline VaultIndex assemblyIndexOf(const QList<ZettelCard> &cards)
{
    VaultIndexSources sources;
    sources.placedCards = cards;
    return buildVaultIndex(sources);
}

// Lets queued loads and saves run and their results reach the session.
inline void settleSession(WritingAssemblySession &session)
{
    for (int round = 0; round < 3; ++round) {
        session.waitForPersistence();
        QCoreApplication::sendPostedEvents();
    }
}

inline void openVault(WritingAssemblySession &session, const QTemporaryDir &vault, const QList<ZettelCard> &cards)
{
    session.setVault(vault.path(), assemblyIndexOf(cards));
    settleSession(session);
}

// Three cards "1", "2", "3" with UUIDs U1…U3.
inline QList<ZettelCard> threeCards()
{
    return {placedCard(QStringLiteral("1"), QStringLiteral("Origins"), QStringLiteral("Where it began."),
                       QStringLiteral("U1")),
            placedCard(QStringLiteral("2"), QStringLiteral("Turns"), QString(), QStringLiteral("U2")),
            placedCard(QStringLiteral("3"), QStringLiteral("Ends"), QStringLiteral("Last words."),
                       QStringLiteral("U3"))};
}

} // namespace sarvinel::testing
