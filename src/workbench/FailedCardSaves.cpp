#include "workbench/FailedCardSaves.h"

#include <QCoreApplication>

namespace sarvinel {

bool FailedCardSaves::recordFailure(const CardFieldItem &card, const QString &reason, std::function<void()> retry)
{
    const QString name = card.title().isEmpty() ? card.fileName() : card.title();
    for (Failure &failure : m_failures) {
        if (failure.card == card.id()) {
            failure.name = name;
            failure.reason = reason;
            failure.retries.append(std::move(retry));
            return false;
        }
    }
    m_failures.append({card.id(), name, reason, {std::move(retry)}});
    return true;
}

QList<std::function<void()>> FailedCardSaves::takeRetries()
{
    QList<std::function<void()>> retries;
    for (Failure &failure : m_failures)
        retries += std::exchange(failure.retries, {});
    return retries;
}

void FailedCardSaves::recordSuccess(const CardFieldItem::ID &card)
{
    m_failures.removeIf([&card](const Failure &failure) { return failure.card == card; });
}

QStringList FailedCardSaves::descriptions() const
{
    QStringList lines;
    for (const Failure &failure : m_failures)
        lines.append(QCoreApplication::translate("FailedCardSaves", "\u201C%1\u201D: %2").arg(failure.name, failure.reason));
    return lines;
}

} // namespace sarvinel
