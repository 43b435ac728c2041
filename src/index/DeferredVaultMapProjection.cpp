#include "index/DeferredVaultMapProjection.h"

#include <atomic>
#include <mutex>

namespace sarvinel {

namespace {

// Patches waiting on an unmade projection past this many are applied, so
// that a long session of saves neither keeps their cards nor makes a deep
// chain to walk on the first read.
constexpr int maximumPendingPatches = 32;

// What a patch reads of a card: its body is never part of the graph, and
// keeping a saved body for every save of a session would be a leak.
ZettelCard withoutBody(ZettelCard card)
{
    card.body = QString();
    return card;
}

} // namespace

struct DeferredVaultMapProjection::State {
    std::once_flag once;
    std::function<VaultMapProjection()> make;
    VaultMapProjection value;
    std::atomic<bool> made{false};
    int pendingPatches = 0;
};

DeferredVaultMapProjection::DeferredVaultMapProjection()
    : DeferredVaultMapProjection(VaultMapProjection())
{
}

DeferredVaultMapProjection::DeferredVaultMapProjection(VaultMapProjection made)
    : m_state(std::make_shared<State>())
{
    m_state->value = std::move(made);
    m_state->made = true;
    // Nothing is left to make: a read passes the once flag at once.
    std::call_once(m_state->once, [] {});
}

DeferredVaultMapProjection::DeferredVaultMapProjection(std::function<VaultMapProjection()> make, int pendingPatches)
    : m_state(std::make_shared<State>())
{
    m_state->make = std::move(make);
    m_state->pendingPatches = pendingPatches;
}

DeferredVaultMapProjection DeferredVaultMapProjection::ofLists(PlacedCardList cards, QList<LiteratureNote> notes)
{
    return DeferredVaultMapProjection(
        [cards = std::move(cards), notes = std::move(notes)] { return makeVaultMapProjection(cards.toList(), notes); },
        0);
}

const VaultMapProjection &DeferredVaultMapProjection::value() const
{
    std::call_once(m_state->once, [state = m_state.get()] {
        state->value = state->make();
        // What it was made of is no longer needed.
        state->make = nullptr;
        state->made = true;
    });
    return m_state->value;
}

bool DeferredVaultMapProjection::isMade() const
{
    return m_state->made;
}

DeferredVaultMapProjection DeferredVaultMapProjection::replacingCard(const ZettelCard &old,
    const ZettelCard &updated) const
{
    if (isMade() || m_state->pendingPatches >= maximumPendingPatches)
        return DeferredVaultMapProjection(value().replacingCard(old, updated));
    return DeferredVaultMapProjection(
        [before = *this, old = withoutBody(old), updated = withoutBody(updated)] {
            return before.value().replacingCard(old, updated);
        },
        m_state->pendingPatches + 1);
}

} // namespace sarvinel
