#pragma once

#include "index/VaultIndexEntryProjection.h"
#include "model/CardKinds.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace sarvinel {

// The texts, identifiers and small rules of the Index tab, its rows and
// its footer, kept apart from the widgets so that each reads as one line.

// How many entry points an expanded term lists before "… more shown in
// the Main Box".
constexpr int shownIndexEntryPoints = 4;

// "1 Zettel", "0 Zettels", "12 Zettels".
QString indexZettelCountText(qsizetype count);
// "1 more shown in the Main Box" for five links; empty for four or fewer.
QString indexMoreEntryPointsText(qsizetype linkCount);
// "Indexed under 1 term", "Indexed under 3 terms".
QString indexMembershipCountText(qsizetype count);

// "Remove 4a from Stoa": the remove control's title, its accessibility
// label and the name of the row's remove action.
QString indexRemoveTitle(const ZettelCard &card, const IndexEntry &entry);
// The remove button's help text, the term in curly quotation marks.
QString indexRemoveHelp(const ZettelCard &card, const IndexEntry &entry);

// Identifiers. The entry id is carried unchanged; the card's address
// passes through the identifier component rule with the fallback "card".
QString indexCardIdentifierComponent(const ZettelCard &card);
QString indexEntryIdentifier(const IndexEntry &entry);
QString indexEntryActionsIdentifier(const IndexEntry &entry);
QString indexEntryPointIdentifier(const IndexEntry &entry, const ZettelCard &card);
QString indexRemoveEntryPointIdentifier(const IndexEntry &entry, const ZettelCard &card);
QString indexMembershipIdentifier(const IndexEntry &entry);
QString indexRemoveMembershipIdentifier(const IndexEntry &entry, const ZettelCard &card);

// The letter buttons: "0" (titles that do not begin with a letter), then
// "A" to "Z".
const QStringList &indexLetters();

// The term a Main Box search names with an "i:" or "index:" prefix (any
// letter case), trimmed; none without the prefix or without a term.
std::optional<QString> indexTermFromMainBoxQuery(QStringView mainBoxQuery);

// The terms the card is filed under, in the projection's order, each entry
// file once: an entry that links the card twice (as "4a" and "4A") is one
// term, while two files that share an id stay two.
QList<IndexEntry> selectedCardMemberships(const VaultIndexEntryProjection &projection,
    const std::optional<ZettelCard> &card);

// Whether removing the card from the term takes the term's last entry
// point: the entry has links and every one of them names the card in some
// letter case, so the removal would send the term's file to the Trash.
bool indexRemovalTakesLastEntryPoint(const ZettelCard &card, const IndexEntry &entry);

// A removal of a card from a term that waits for the user's confirmation.
struct IndexRelationshipRemoval {
    ZettelCard card;
    IndexEntry entry;

    // The entry's id, ":" and the card's id.
    QString identity() const { return entry.id + u':' + card.id; }
    bool operator==(const IndexRelationshipRemoval &) const = default;
};

// The confirmation before a term loses its last entry point.
QString indexFinalRemovalTitle(const std::optional<IndexRelationshipRemoval> &removal);
QString indexFinalRemovalMessage(const IndexRelationshipRemoval &removal);

} // namespace sarvinel
