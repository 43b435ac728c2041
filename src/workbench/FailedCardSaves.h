#pragma once

#include "search/CardFieldItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace sarvinel {

// What of a card a save writes: a later save of the same field holds
// everything an earlier one of it was to write, one of another field not.
enum class CardSaveField { body, title, hubStatus };

// The cards of one window whose latest save of a field failed: what was
// typed there is not on disk. A card's field leaves the list when a later
// save of that field succeeds, and every card leaves it when the window
// opens another vault.
class FailedCardSaves {
public:
    // Files a failed save of `card`'s field, with why it failed and how to
    // run it again. True when no save of the card was failing yet: the first
    // failure is worth an alert, a retry that fails again is not. Cards are
    // matched as CardFieldItem::isSameCard does, across a rename.
    bool recordFailure(const CardFieldItem &card, CardSaveField field, const QString &reason,
        std::function<void()> retry);
    // A save of the card's field succeeded: it holds what was typed there.
    void recordSuccess(const CardFieldItem &card, CardSaveField field);
    void clear() { m_failures.clear(); }
    // The latest failed save of each card's field, to run again; the cards
    // stay failing until a save of them succeeds.
    QList<std::function<void()>> takeRetries();

    bool isEmpty() const { return m_failures.isEmpty(); }
    // One line per card: its title (or file name) and why its first owed
    // save failed, in the order the cards first failed.
    QStringList descriptions() const;

private:
    struct Failure {
        CardFieldItem card;
        CardSaveField field;
        QString name;
        QString reason;
        std::function<void()> retry;
    };
    QList<Failure> m_failures;
};

} // namespace sarvinel
