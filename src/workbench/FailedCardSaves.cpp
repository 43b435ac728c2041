#include "workbench/FailedCardSaves.h"

#include <QCoreApplication>

#include <algorithm>

namespace sarvinel {

bool FailedCardSaves::recordFailure(const CardFieldItem &card, CardSaveField field, const QString &reason,
    std::function<void()> retry)
{
    const bool cardWasFailing = std::any_of(m_failures.cbegin(), m_failures.cend(),
        [&card](const Failure &failure) { return failure.card.isSameCard(card); });
    const QString name = card.title().isEmpty() ? card.fileName() : card.title();
    for (Failure &failure : m_failures) {
        if (failure.field == field && failure.card.isSameCard(card)) {
            failure.name = name;
            failure.reason = reason;
            // The later save of the field holds all the earlier one held.
            failure.retry = std::move(retry);
            return false;
        }
    }
    m_failures.append({card, field, name, reason, std::move(retry)});
    return !cardWasFailing;
}

void FailedCardSaves::recordSuccess(const CardFieldItem &card, CardSaveField field)
{
    m_failures.removeIf(
        [&](const Failure &failure) { return failure.field == field && failure.card.isSameCard(card); });
}

QList<std::function<void()>> FailedCardSaves::takeRetries()
{
    QList<std::function<void()>> retries;
    for (Failure &failure : m_failures) {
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
        lines.append(
            QCoreApplication::translate("FailedCardSaves", "\u201C%1\u201D: %2").arg(failure.name, failure.reason));
    }
    return lines;
}

} // namespace sarvinel
