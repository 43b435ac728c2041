/*
 * Derives the label, snippet, accessibility texts and index tooltip of a result row from its item.
 * The functions keep no state; the accessibility label builds on the kind label, and the tooltip
 * works from the memberships and active term passed in. Visible texts go through translation,
 * while the accessibility identifiers are fixed strings that do not vary with the language.
 */
#include "mainbox/MainBoxResultTexts.h"

#include "platform/Folding.h"
#include "vault/CardOperationError.h"

#include <QCoreApplication>

namespace sarvinel {

QString resultKindLabel(CardFieldItem::Kind kind)
{
    // Free functions have no tr(), so the translation context is written out. Translations are
    // looked up by context and source text together, so changing either loses the translated
    // label.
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
    // NEL, LS and PS. Looked for by hand: a regular expression checks the
    // whole body for valid UTF-16 at each match, which for a body of tens of
    // megabytes took tens of milliseconds of every paint of its row.
    const auto isLineBreak = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\n' || u == 0x0B || u == 0x0C || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
    };
    const QString &body = item.body();
    qsizetype start = 0;
    // Each pass takes one line and stops at the first with text. For "\r\n  Hello \nrest", the
    // first line is empty, start moves from 0 to 2, and the second pass returns "Hello".
    while (start < body.size()) {
        qsizetype end = start;
        while (end < body.size() && !isLineBreak(body.at(end)))
            ++end;
        // Trimmed as a view before the copy, so only the text that is returned gets copied.
        const QString line = QStringView(body).mid(start, end - start).trimmed().toString();
        if (!line.isEmpty())
            return line;
        // At the end of the body there is no break character left to read, so the loop must end
        // before at(end) below.
        if (end == body.size())
            break;
        const bool isCRLF = body.at(end) == u'\r' && end + 1 < body.size() && body.at(end + 1) == u'\n';
        start = end + (isCRLF ? 2 : 1);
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
    // A term of spaces alone counts as no active term and leads to the general list below.
    const QString term = activeIndexTerm.value_or(QString()).trimmed();
    if (!term.isEmpty()) {
        const QString folded = fold(term);
        for (const QString &membership : memberships) {
            // Both sides are trimmed and folded for the comparison, but the tooltip shows the
            // membership as it is stored, not the term.
            if (fold(membership.trimmed()) == folded)
                return QCoreApplication::translate("MainBoxResultModel", "Indexed under %1").arg(membership);
        }
    }
    // Six memberships give the first four names and "+2 more"; exactly four are listed without a
    // count.
    constexpr qsizetype listed = 4;
    const QString names = memberships.mid(0, listed).join(QStringLiteral(", "));
    if (memberships.size() <= listed)
        return QCoreApplication::translate("MainBoxResultModel", "Indexed under: %1").arg(names);
    // Both values go into one arg call: with two chained calls, a "%2" inside a membership's name
    // would be taken for the second placeholder.
    return QCoreApplication::translate("MainBoxResultModel", "Indexed under: %1, +%2 more")
        .arg(names, QString::number(memberships.size() - listed));
}

} // namespace sarvinel
