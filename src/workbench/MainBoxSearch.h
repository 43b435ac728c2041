#pragma once

#include "index/VaultIndex.h"
#include "platform/SerialLane.h"
#include "search/CardFieldItem.h"
#include "search/CardFieldSearchCache.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace sarvinel {

// The Main Box's search for the filter text, which never makes the main
// thread wait. A scope of a few thousand cards is searched at once, on the
// main thread, as quickly as it is asked; a larger one is searched on a lane
// of its own while the window goes on handling keys, and its results come
// back as `resultsArrived`. Results for a filter or an index value that is
// no longer the latest are dropped. Used on the main thread only.
class MainBoxSearch final : public QObject {
    Q_OBJECT

public:
    // Scopes of up to `largestScopeSearchedAtOnce` records are searched on
    // the main thread.
    explicit MainBoxSearch(qsizetype largestScopeSearchedAtOnce = 2048, QObject *parent = nullptr);
    ~MainBoxSearch() override;

    // The ranked results for the (trimmed) filter over the index when they
    // are known; else the search starts, if it has not yet, and none.
    std::optional<QList<CardFieldItem>> results(const QString &trimmedFilter, const VaultIndex &index);
    // The same, or while the search runs the results found last: what the
    // result list shows until the new ones are there.
    QList<CardFieldItem> resultsOrLatest(const QString &trimmedFilter, const VaultIndex &index);
    // True while the results are being searched for and the ones found
    // last came from an index without cards (the empty one a window starts
    // with): the list has nothing of this vault to show yet, and an empty
    // list would read as "nothing matches".
    bool awaitsFirstResults(const QString &trimmedFilter, const VaultIndex &index);
    // Runs `action` once results arrive for the latest filter and index;
    // actions run in the order they were handed in.
    void afterNextResults(std::function<void()> action);

signals:
    void resultsArrived();

private:
    struct Key {
        QString trimmedFilter;
        std::weak_ptr<const void> index;

        bool operator==(const Key &other) const;
    };
    struct Found {
        Key key;
        // None when a newer search was asked for before this one started.
        std::optional<QList<CardFieldItem>> items;
    };

    bool searchesAtOnce(const QString &trimmedFilter, const VaultIndex &index) const;
    void startSearch(const Key &key, const VaultIndex &index);
    void applyFound(const Found &found);
    void runWaitingActions();

    qsizetype m_largestScopeSearchedAtOnce;
    // The cache of the searches done at once, on the main thread.
    CardFieldSearchCache m_cacheAtOnce;
    std::optional<Key> m_latestKey;
    QList<CardFieldItem> m_latestResults;
    bool m_latestIndexHoldsCards = false;
    // The search on the lane that the latest filter and index wait for.
    std::optional<Key> m_pendingKey;
    bool m_pendingIndexHoldsCards = false;
    QList<std::function<void()>> m_waitingActions;
    // Touched on the lane only, one search after another.
    std::shared_ptr<CardFieldSearchCache> m_laneCache = std::make_shared<CardFieldSearchCache>();
    // The number of the newest search started: a queued older one is skipped.
    std::shared_ptr<std::atomic<quint64>> m_newestSearch = std::make_shared<std::atomic<quint64>>(0);
    // Last, so that it is destroyed first: it waits for a search under way,
    // which still reads the values above.
    SerialLane m_lane;
};

} // namespace sarvinel
