#pragma once

#include "search/CardFieldItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace sarvinel {

// What of a card a save writes: a later save of the same field holds
// everything an earlier one of it was to write, one of another field not.
enum class CardSaveField { body, title, hubStatus };

// The cards of one window whose latest save of a field failed: what was
// typed there is not on disk. A card's field leaves the list when a later
// save of that field succeeds, and every card leaves it when the window
// opens another vault.
//
// While a title or body is owed, the text of its failed save is that
// field's text for the whole window (`withUnsavedTexts`): the panes, lists
// and later edits build on it, not on the file's older text.
class FailedCardSaves {
public:
    // Files a failed save of `card`'s field, with why it failed, how to
    // run it again and, for a title or body, the text it was to write.
    // `card` is what the save started from (see `readVersion`). True when
    // no save of the card was failing yet: the first failure is worth an
    // alert, a retry that fails again is not. Cards are matched as
    // CardFieldItem::isSameCard does, across a rename.
    bool recordFailure(const CardFieldItem &card, CardSaveField field, const QString &reason,
        std::function<void()> retry, std::optional<QString> unsavedText = std::nullopt);
    // A save of the card's field succeeded and wrote `saved`: it holds
    // what was typed there. The card's other owed fields are looked for
    // under the saved card's id from now on.
    void recordSuccess(const CardFieldItem &card, CardSaveField field, const CardFieldItem &saved);
    void clear() { m_failures.clear(); }

    // The card a new save of `card` starts from while one of its texts is
    // owed: the card as read before its first failed save. The window shows
    // the owed text, which the file does not hold; a save that started
    // from what is shown would take that difference for another program's
    // change. None while no text of the card is owed.
    std::optional<CardFieldItem> readVersion(const CardFieldItem &card) const;
    // The ids of the cards with an owed text, as the index knows them now.
    QList<CardFieldItem::ID> cardsWithUnsavedTexts() const;
    // `stored` with the owed texts of its card in place of its own.
    CardFieldItem withUnsavedTexts(const CardFieldItem &stored) const;
    // The latest failed save of each card's field, to run again; the cards
    // stay failing until a save of them succeeds.
    QList<std::function<void()>> takeRetries();

    // Why the first failing save of `card` failed; none while no save of
    // the card is failing.
    std::optional<QString> failureOf(const CardFieldItem &card) const;

    bool isEmpty() const { return m_failures.isEmpty(); }
    // One line per card: its title (or file name), any line end in it
    // shown as a blank, and why its first owed save failed, in the order the
    // cards first failed.
    QStringList descriptions() const;

private:
    struct Failure {
        CardFieldItem card;
        CardSaveField field;
        QString name;
        QString reason;
        std::function<void()> retry;
        std::optional<QString> unsavedText;
        // The card's id in the index: a save of another field may rename it.
        CardFieldItem::ID currentID;
    };
    QList<Failure> m_failures;
};

} // namespace sarvinel
