/*
 * Turns cards, entries and counts into the sentences and identifiers the Index tab uses, and works
 * out a few rules from the same data: which term a search names, which terms a card is filed under
 * and whether a removal empties a term. Apart from the letter list, which is built once, nothing
 * is kept between calls. Sentences are translated as whole patterns first and get their values
 * afterwards. Card ids are matched without regard to letter case.
 */
#include "rail/IndexTabRules.h"

#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"
#include "ui/OneLineText.h"
#include "vault/CardOperationError.h"

#include <QCoreApplication>
#include <QSet>

namespace sarvinel {

namespace {

// A term or title quoted in a sentence, on one line: a line feed kept in
// it would break the sentence in the middle of the name.
QString quoted(const QString &text)
{
    return QStringLiteral("\u201C") + oneLineText(text) + QStringLiteral("\u201D");
}

} // namespace

QString indexZettelCountText(qsizetype count)
{
    // Singular and plural are separate patterns, so a translation can word each one freely.
    return (count == 1 ? QCoreApplication::translate("IndexContextRail", "%1 Zettel")
                       : QCoreApplication::translate("IndexContextRail", "%1 Zettels"))
        .arg(QString::number(count));
}

QString indexMoreEntryPointsText(qsizetype linkCount)
{
    // Seven links give 7 - 4 = 3 more; exactly four give an empty text, which the caller can take
    // as nothing to show.
    if (linkCount <= shownIndexEntryPoints)
        return {};
    return QCoreApplication::translate("IndexContextRail", "%1 more shown in the Main Box")
        .arg(QString::number(linkCount - shownIndexEntryPoints));
}

QString indexMembershipCountText(qsizetype count)
{
    return (count == 1 ? QCoreApplication::translate("IndexContextRail", "Indexed under %1 term")
                       : QCoreApplication::translate("IndexContextRail", "Indexed under %1 terms"))
        .arg(QString::number(count));
}

QString indexRemoveTitle(const ZettelCard &card, const IndexEntry &entry)
{
    // Both values go in with one arg call. Chained calls would search the inserted text again, so
    // a value that itself contains "%2" would be altered.
    return QCoreApplication::translate("IndexContextRail", "Remove %1 from %2").arg(card.zettelID, entry.title);
}

QString indexRemoveHelp(const ZettelCard &card, const IndexEntry &entry)
{
    return QCoreApplication::translate("IndexContextRail", "Remove %1 from %2").arg(card.zettelID, quoted(entry.title));
}

QString indexCardIdentifierComponent(const ZettelCard &card)
{
    return accessibilityIdentifierComponent(card.zettelID, QStringLiteral("card"));
}

QString indexEntryIdentifier(const IndexEntry &entry)
{
    return QStringLiteral("index.entry.") + entry.id;
}

QString indexEntryActionsIdentifier(const IndexEntry &entry)
{
    return QStringLiteral("index.entryActions.") + entry.id;
}

QString indexEntryPointIdentifier(const IndexEntry &entry, const ZettelCard &card)
{
    // The card's part is needed beside the entry id because one term can list several cards.
    return QStringLiteral("index.entryPoint.") + entry.id + u'.' + indexCardIdentifierComponent(card);
}

QString indexRemoveEntryPointIdentifier(const IndexEntry &entry, const ZettelCard &card)
{
    return QStringLiteral("index.removeEntryPoint.") + entry.id + u'.' + indexCardIdentifierComponent(card);
}

QString indexMembershipIdentifier(const IndexEntry &entry)
{
    return QStringLiteral("index.selectedMembership.") + entry.id;
}

QString indexRemoveMembershipIdentifier(const IndexEntry &entry, const ZettelCard &card)
{
    return QStringLiteral("index.removeMembership.") + entry.id + u'.' + indexCardIdentifierComponent(card);
}

const QStringList &indexLetters()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. It holds 27 strings, "0" first.
    static const QStringList letters = [] {
        QStringList list{QStringLiteral("0")};
        for (char16_t letter = u'A'; letter <= u'Z'; ++letter)
            list.append(QString(QChar(letter)));
        return list;
    }();
    return letters;
}

std::optional<QString> indexTermFromMainBoxQuery(QStringView mainBoxQuery)
{
    const QString trimmed = trimBlanksAndLineEnds(mainBoxQuery);
    // Lower case serves the prefix test alone; the term is cut from the trimmed text and keeps its
    // letter case. " Index: Stoa " is trimmed, matches "index:", loses 6 characters and yields
    // "Stoa".
    const QString lowered = trimmed.toLower();
    // A view into trimmed, which therefore has to outlive it.
    QStringView rest;
    if (lowered.startsWith(QLatin1String("index:")))
        rest = QStringView(trimmed).mid(6);
    else if (lowered.startsWith(QLatin1String("i:")))
        rest = QStringView(trimmed).mid(2);
    else
        return std::nullopt;
    const QString term = trimBlanksAndLineEnds(rest);
    // A bare "i:" ends here and counts as no term.
    if (term.isEmpty())
        return std::nullopt;
    return term;
}

QList<IndexEntry> selectedCardMemberships(const VaultIndexEntryProjection &projection,
    const std::optional<ZettelCard> &card)
{
    if (!card)
        return {};
    // The projection is looked up by the lower-case id, so a card "4A" is found under "4a". An id
    // without entries gives an empty list.
    const QList<IndexEntry> linking = projection.entriesByZettelID.value(card->zettelID.toLower());
    QList<IndexEntry> memberships;
    // Used just to spot repeats; the result is filled from the list, whose order it keeps.
    QSet<std::pair<QString, QString>> seen;
    for (const IndexEntry &entry : linking) {
        // The projection lists an entry once per link that names the card.
        if (!seen.contains({entry.id, entry.fileURL})) {
            seen.insert({entry.id, entry.fileURL});
            memberships.append(entry);
        }
    }
    return memberships;
}

bool indexRemovalTakesLastEntryPoint(const ZettelCard &card, const IndexEntry &entry)
{
    // all_of is true for an empty list, so without this check a term with no links would count as
    // losing its last one.
    if (entry.links.isEmpty())
        return false;
    // The removal takes every link naming the card, whatever its case.
    return std::all_of(entry.links.cbegin(), entry.links.cend(),
        [&](const IndexEntryLink &link) { return caseInsensitiveEqual(link.zettelID, card.zettelID); });
}

QString indexFinalRemovalTitle(const std::optional<IndexRelationshipRemoval> &removal)
{
    // With no removal waiting, the title is the general question without a term.
    if (!removal)
        return QCoreApplication::translate("IndexContextRail", "Delete Index Term?");
    return QCoreApplication::translate("IndexContextRail", "Delete Index Term %1?").arg(quoted(removal->entry.title));
}

QString indexFinalRemovalMessage(const IndexRelationshipRemoval &removal)
{
    // The first value joins the card's id and title inside one pair of quotation marks; the second
    // is the term.
    return QCoreApplication::translate("IndexContextRail",
        "%1 is the final entry point. Removing it also moves the Index card for %2 to Trash. "
        "The Zettel itself is not deleted.")
        .arg(quoted(removal.card.zettelID + u' ' + removal.card.title), quoted(removal.entry.title));
}

} // namespace sarvinel
