#pragma once

#include "index/PlacedCardList.h"
#include "index/VaultMapProjection.h"

#include <QList>

#include <functional>
#include <memory>

namespace sarvinel {

// The index's reference graph, made the first time it is read. No window
// reads it (the Vault Map builds a display model of its own), and made at
// every load it took a sixth of what a vault's index holds: so a build
// keeps the lists it is made of, and an in-place edit keeps what its patch
// needs, until someone asks. The value read is the one the eager steps
// give, patches included. Copies share the value; reading is thread-safe.
class DeferredVaultMapProjection {
public:
    // The projection of no cards, made.
    DeferredVaultMapProjection();
    explicit DeferredVaultMapProjection(VaultMapProjection made);

    // `makeVaultMapProjection` of these lists, when first read.
    static DeferredVaultMapProjection ofLists(PlacedCardList cards, QList<LiteratureNote> notes);

    const VaultMapProjection &value() const;
    bool isMade() const;

    // `VaultMapProjection::replacingCard` of this projection: at once when
    // it is made, else when it is read.
    DeferredVaultMapProjection replacingCard(const ZettelCard &old, const ZettelCard &updated) const;

    bool operator==(const DeferredVaultMapProjection &other) const
    {
        return m_state == other.m_state || value() == other.value();
    }

private:
    struct State;

    explicit DeferredVaultMapProjection(std::function<VaultMapProjection()> make, int pendingPatches);

    std::shared_ptr<State> m_state;
};

} // namespace sarvinel
