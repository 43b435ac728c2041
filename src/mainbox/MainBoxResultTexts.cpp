#include "mainbox/MainBoxResultTexts.h"

#include "platform/Folding.h"
#include "vault/CardOperationError.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace sarvinel {

QString resultKindLabel(CardFieldItem::Kind kind)
{
    switch (kind) {
    case CardFieldItem::Kind::placed: return QCoreApplication::translate("MainBoxResultModel", "Placed");
    case CardFieldItem::Kind::unplaced: return QCoreApplication::translate("MainBoxResultModel", "Inbox");
    case CardFieldItem::Kind::literature: return QCoreApplication::translate("MainBoxResultModel", "Literature");
    case CardFieldItem::Kind::pendingLiterature:
        return QCoreApplication::translate("MainBoxResultModel", "Pending Literature");
    }
    return QString();
}

QString resultSnippet(const CardFieldItem &item)
{
    // Every line break the body may hold: LF, VT, FF, CR (CR LF as one),
    // NEL, LS and PS.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\x{0B}\\x{0C}\\r\\x{85}\\x{2028}\\x{2029}]"));
    const QString &body = item.body();
    qsizetype start = 0;
    while (start <= body.size()) {
        const QRegularExpressionMatch next = lineBreak.match(body, start);
        const qsizetype end = next.hasMatch() ? next.capturedStart() : body.size();
        const QString line = body.mid(start, end - start).trimmed();
        if (!line.isEmpty())
            return line;
        if (!next.hasMatch())
            break;
        start = next.capturedEnd();
    }
    return item.fileName();
}

QString resultAccessibilityLabel(const CardFieldItem &item)
{
    return item.displayID() + QStringLiteral(", ") + item.title() + QStringLiteral(", ") + resultKindLabel(item.kind());
}

QString resultAccessibilityIdentifier(const CardFieldItem &item)
{
    const QString fallback = QStringLiteral("note");
    if (const ZettelCard *card = item.placedCard())
        return QStringLiteral("mainBox.globalCard.") + card->zettelID;
    if (const UnplacedCard *card = item.unplacedCard())
        return QStringLiteral("mainBox.globalUnplaced.") + card->id;
    if (const LiteratureNote *note = item.literatureNote())
        return QStringLiteral("mainBox.globalLiterature.") + accessibilityIdentifierComponent(note->citekey, fallback);
    return QStringLiteral("mainBox.globalPendingLiterature.")
           + accessibilityIdentifierComponent(item.displayID(), fallback);
}

std::optional<QString> indexStatusTooltip(const QList<QString> &memberships,
                                          const std::optional<QString> &activeIndexTerm)
{
    if (memberships.isEmpty())
        return std::nullopt;
    const QString term = activeIndexTerm.value_or(QString()).trimmed();
    if (!term.isEmpty()) {
        const QString folded = fold(term);
        for (const QString &membership : memberships) {
            if (fold(membership.trimmed()) == folded)
                return QCoreApplication::translate("MainBoxResultModel", "Indexed under %1").arg(membership);
        }
    }
    constexpr qsizetype listed = 4;
    const QString names = memberships.mid(0, listed).join(QStringLiteral(", "));
    if (memberships.size() <= listed)
        return QCoreApplication::translate("MainBoxResultModel", "Indexed under: %1").arg(names);
    return QCoreApplication::translate("MainBoxResultModel", "Indexed under: %1, +%2 more")
        .arg(names, QString::number(memberships.size() - listed));
}

} // namespace sarvinel
