/*
 * Keeps one entry for each card and field whose save failed, in the order they first failed, and
 * answers from that list what is owed and why. recordFailure adds an entry or updates the one
 * there, and recordSuccess removes it. An entry holds two identities: the card as it was at the
 * first failure, used for matching and as the base of a new save, and currentID, which follows the
 * card through renames.
 */
#include "workbench/FailedCardSaves.h"

#include "model/ZettelMarkdownProfile.h"
#include "platform/OneLineText.h"

#include <QCoreApplication>

#include <algorithm>

namespace sarvinel {

namespace {

// `item` with the title or body a save was to write; a body's references
// follow it, as when the card is read from its file.
CardFieldItem withText(const CardFieldItem &item, CardSaveField field, const QString &text)
{
    // The card is taken by value, so the item passed in stays unchanged. Any field other than
    // title is written as the body, so a hubStatus failure must not carry an unsaved text.
    const auto edited = [&field, &text]<typename Card>(Card card) {
        if (field == CardSaveField::title) {
            card.title = text;
        } else {
            card.body = text;
            card.references = ZettelMarkdownProfile::parseReferences(text);
        }
        return CardFieldItem(std::move(card));
    };
    switch (item.kind()) {
    case CardFieldItem::Kind::placed:
        return edited(*item.placedCard());
    case CardFieldItem::Kind::unplaced:
        return edited(*item.unplacedCard());
    case CardFieldItem::Kind::literature:
        return edited(*item.literatureNote());
    case CardFieldItem::Kind::pendingLiterature:
        return edited(*item.pendingLiteratureNote());
    }
    return item;
}

} // namespace

bool FailedCardSaves::recordFailure(const CardFieldItem &card, CardSaveField field, const QString &reason,
    std::function<void()> retry, std::optional<QString> unsavedText)
{
    const auto sameCard = std::find_if(m_failures.cbegin(), m_failures.cend(),
        [&card](const Failure &failure) { return failure.card.isSameCard(card); });
    const bool cardWasFailing = sameCard != m_failures.cend();
    // A further failing field inherits the id its card already has in the list. If the body failed
    // under id A and a title save then renamed the card to B, a later hubStatus failure is filed
    // under B, even when the caller still passes the card with A.
    const CardFieldItem::ID currentID = cardWasFailing ? sameCard->currentID : card.id();
    const QString name = card.title().isEmpty() ? card.fileName() : card.title();
    for (Failure &failure : m_failures) {
        // A repeated failure replaces the reason, retry and text but leaves the entry's card and
        // currentID alone: readVersion must keep returning the card from before the first failure.
        if (failure.field == field && failure.card.isSameCard(card)) {
            failure.name = name;
            failure.reason = reason;
            // The later save of the field holds all the earlier one held.
            failure.retry = std::move(retry);
            failure.unsavedText = std::move(unsavedText);
            return false;
        }
    }
    m_failures.append({card, field, name, reason, std::move(retry), std::move(unsavedText), currentID});
    return !cardWasFailing;
}

void FailedCardSaves::recordSuccess(const CardFieldItem &card, CardSaveField field, const CardFieldItem &saved)
{
    // The saved field's entry goes first; what remains for the card is other fields, which take
    // the id the save produced.
    m_failures.removeIf(
        [&](const Failure &failure) { return failure.field == field && failure.card.isSameCard(card); });
    for (Failure &failure : m_failures) {
        if (failure.card.isSameCard(card))
            failure.currentID = saved.id();
    }
}

std::optional<CardFieldItem> FailedCardSaves::readVersion(const CardFieldItem &card) const
{
    for (const Failure &failure : m_failures) {
        // Entries without a text, such as a failed hubStatus, are passed over, as they leave
        // nothing on screen that differs from the file.
        if (failure.unsavedText && failure.card.isSameCard(card))
            return failure.card;
    }
    return std::nullopt;
}

std::optional<QString> FailedCardSaves::failureOf(const CardFieldItem &card) const
{
    for (const Failure &failure : m_failures) {
        if (failure.card.isSameCard(card))
            return failure.reason;
    }
    return std::nullopt;
}

QList<CardFieldItem::ID> FailedCardSaves::cardsWithUnsavedTexts() const
{
    QList<CardFieldItem::ID> ids;
    for (const Failure &failure : m_failures) {
        // A card owing both title and body has two entries but is listed once.
        if (failure.unsavedText && !ids.contains(failure.currentID))
            ids.append(failure.currentID);
    }
    return ids;
}

CardFieldItem FailedCardSaves::withUnsavedTexts(const CardFieldItem &stored) const
{
    CardFieldItem shown = stored;
    for (const Failure &failure : m_failures) {
        // The id finds a card that was renamed since the failure, and isSameCard finds one whose
        // stored id does not equal currentID; either is enough.
        if (!failure.unsavedText || !(failure.currentID == stored.id() || failure.card.isSameCard(stored)))
            continue;
        // The comparison is with the result so far, so an owed title and an owed body both end up
        // in it. Equal text is skipped, which spares parsing the references again.
        const bool differs = *failure.unsavedText
            != (failure.field == CardSaveField::title ? shown.title() : shown.body());
        if (differs)
            shown = withText(shown, failure.field, *failure.unsavedText);
    }
    return shown;
}

QList<std::function<void()>> FailedCardSaves::takeRetries()
{
    QList<std::function<void()>> retries;
    for (Failure &failure : m_failures) {
        // Taking a retry leaves an empty function behind, so a second call does not hand out the
        // same one. The retries are returned and not run here, because running one may call
        // recordFailure or recordSuccess and change the list during the loop.
        if (failure.retry)
            retries.append(std::exchange(failure.retry, {}));
    }
    return retries;
}

QStringList FailedCardSaves::descriptions() const
{
    QStringList lines;
    QList<CardFieldItem> named;
    for (const Failure &failure : m_failures) {
        // One line per card, however many of its fields are owed.
        if (std::any_of(named.cbegin(), named.cend(),
                [&failure](const CardFieldItem &card) { return card.isSameCard(failure.card); }))
            continue;
        named.append(failure.card);
        // Passing both values to one arg call fills the places in a single pass, so a card title
        // containing "%2" is shown as typed.
        lines.append(QCoreApplication::translate("FailedCardSaves", "\u201C%1\u201D: %2")
                         .arg(oneLineText(failure.name), failure.reason));
    }
    return lines;
}

} // namespace sarvinel
