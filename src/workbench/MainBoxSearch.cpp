#include "workbench/MainBoxSearch.h"

#include "platform/BackgroundWork.h"
#include "search/CardFieldQuery.h"
#include "search/CardFieldSearchIndex.h"

#include <QDebug>

#include <utility>

namespace sarvinel {

namespace {

bool holdsCards(const VaultIndex &index)
{
    return !index.cards().isEmpty() || !index.unplacedCards().isEmpty() || !index.literatureNotes().isEmpty()
        || !index.pendingLiteratureNotes().isEmpty();
}

} // namespace

bool MainBoxSearch::Key::operator==(const Key &other) const
{
    // The same index value, even after it is gone: a later value never
    // shares its name.
    return trimmedFilter == other.trimmedFilter && !index.owner_before(other.index)
        && !other.index.owner_before(index);
}

MainBoxSearch::MainBoxSearch(qsizetype largestScopeSearchedAtOnce, QObject *parent)
    : QObject(parent)
    , m_largestScopeSearchedAtOnce(largestScopeSearchedAtOnce)
{
}

MainBoxSearch::~MainBoxSearch() = default;

bool MainBoxSearch::searchesAtOnce(const QString &trimmedFilter, const VaultIndex &index) const
{
    const CardFieldSearch::Query query = CardFieldSearch::parseQuery(trimmedFilter);
    // The Index scope reads the Index's entries, never the cards' texts.
    if (query.scope == CardFieldSearch::Scope::index)
        return true;
    return index.cardFieldSearchIndex().storedRecords(query.scope).size() <= m_largestScopeSearchedAtOnce;
}

std::optional<QList<CardFieldItem>> MainBoxSearch::results(const QString &trimmedFilter, const VaultIndex &index)
{
    const Key key{trimmedFilter, index.cardFieldSearchIndex().valueIdentity()};
    if (searchesAtOnce(trimmedFilter, index)) {
        m_pendingKey.reset();
        m_latestResults = m_cacheAtOnce.cachedResults(trimmedFilter, index);
        m_latestKey = key;
        m_latestIndexHoldsCards = holdsCards(index);
        // Actions that waited for a search that became one done at once (a
        // smaller vault came in) run after the caller's turn.
        if (!m_waitingActions.isEmpty())
            QMetaObject::invokeMethod(this, &MainBoxSearch::runWaitingActions, Qt::QueuedConnection);
        return m_latestResults;
    }
    if (m_latestKey == key)
        return m_latestResults;
    if (m_pendingKey != key)
        startSearch(key, index);
    return std::nullopt;
}

QList<CardFieldItem> MainBoxSearch::resultsOrLatest(const QString &trimmedFilter, const VaultIndex &index)
{
    return results(trimmedFilter, index).value_or(m_latestResults);
}

bool MainBoxSearch::awaitsFirstResults(const QString &trimmedFilter, const VaultIndex &index)
{
    return !results(trimmedFilter, index) && !m_latestIndexHoldsCards;
}

void MainBoxSearch::afterNextResults(std::function<void()> action)
{
    m_waitingActions.append(std::move(action));
}

void MainBoxSearch::startSearch(const Key &key, const VaultIndex &index)
{
    m_pendingKey = key;
    m_pendingIndexHoldsCards = holdsCards(index);
    const quint64 number = ++*m_newestSearch;
    runInBackground<Found>(
        this,
        [key, index, number, newest = m_newestSearch, cache = m_laneCache]() -> Found {
            // Keys typed faster than the searches run leave only the newest
            // worth doing.
            if (newest->load() != number)
                return {key, std::nullopt};
            return {key, cache->cachedResults(key.trimmedFilter, index)};
        },
        [this](const Found &found) { applyFound(found); },
        [this, key](const QString &description) {
            qWarning().noquote() << "The Main Box search failed:" << description;
            if (m_pendingKey != key)
                return;
            // The next render asks again; what waited for it is not done.
            m_pendingKey.reset();
            m_waitingActions.clear();
        },
        m_lane.pool());
}

void MainBoxSearch::applyFound(const Found &found)
{
    if (!found.items || m_pendingKey != found.key)
        return;
    m_pendingKey.reset();
    m_latestKey = found.key;
    m_latestResults = *found.items;
    m_latestIndexHoldsCards = m_pendingIndexHoldsCards;
    emit resultsArrived();
    runWaitingActions();
}

void MainBoxSearch::runWaitingActions()
{
    // An action that finds its filter changed again waits anew.
    const QList<std::function<void()>> actions = std::exchange(m_waitingActions, {});
    for (const std::function<void()> &action : actions)
        action();
}

} // namespace sarvinel
