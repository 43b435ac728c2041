#pragma once

#include "search/CardFieldItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace sarvinel {

// The cards of one window whose latest save failed: what was typed in them
// is not on disk. A card leaves the list when a later save of it succeeds,
// and every card leaves it when the window opens another vault.
class FailedCardSaves {
public:
    // Files a failed save of `card`, with why it failed and how to run it
    // again. True when the card was not failing yet: the first failure is
    // worth an alert, a retry that fails again is not.
    bool recordFailure(const CardFieldItem &card, const QString &reason, std::function<void()> retry);
    // A save of the card succeeded: it holds what was typed since.
    void recordSuccess(const CardFieldItem::ID &card);
    void clear() { m_failures.clear(); }
    // The failed saves of every card, in the order they were made, to run
    // again; the cards stay failing until a save of them succeeds.
    QList<std::function<void()>> takeRetries();

    bool isEmpty() const { return m_failures.isEmpty(); }
    // One line per card: its title (or file name) and why its save failed,
    // oldest failure first.
    QStringList descriptions() const;

private:
    struct Failure {
        CardFieldItem::ID card;
        QString name;
        QString reason;
        QList<std::function<void()>> retries;
    };
    QList<Failure> m_failures;
};

} // namespace sarvinel
