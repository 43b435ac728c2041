#pragma once

#include "bibliography/BibTeXBibliography.h"
#include "card/CardBodyImagePreviews.h"
#include "model/CardKinds.h"
#include "model/MethodActionProposal.h"
#include "search/CardFieldItem.h"
#include "search/PendingCardBodyInsertion.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace sarvinel {

// What the workbench hands every card pane unchanged: values of the open
// vault and one action per operation. The per-kind actions take the card
// they act on; each pane hands them its own.
struct CardPaneActions {
    // The Under This and Beside This proposals of the selected placed card.
    MethodActionProposals proposals;
    // Each new value asks the title field for the keyboard once.
    int titleFocusToken = 0;
    std::optional<PendingCardBodyInsertion> pendingBodyInsertion;
    std::function<void(const PendingCardBodyInsertion &)> consumePendingBodyInsertion;
    // Lower-cased addresses of the vault's placed cards, for card links.
    QSet<QString> cardKeys;
    BibTeXBibliography bibliography;

    // Saves of a card's new title or body.
    std::function<void(const CardFieldItem &, const QString &)> updateTitle;
    std::function<void(const CardFieldItem &, const QString &)> updateBody;
    std::function<void(const ZettelCard &, bool)> updateCardHubStatus;
    // Only ask: the workbench confirms with the user first.
    std::function<void(const UnplacedCard &)> deleteUnplacedCard;
    std::function<void(const PendingLiteratureNote &)> discardPendingLiteratureNote;
    std::function<void(const MethodActionProposal &)> createFromProposal;
    std::function<void(const QString &)> openCardID;
    std::function<void(const ArtifactReference &, const ZettelCard &)> openArtifactReference;
    std::function<void(const ArtifactReference &, const ZettelCard &)> revealArtifactReference;
    // Opens an artifact that the body of any item links to; the item's
    // file resolves a relative link.
    std::function<void(const ArtifactReference &, const QString &itemFileURL)> openBodyArtifact;
    // Copies the images among files dropped on an item's body into the
    // vault; their lines come back as a pending insertion for the item.
    std::function<void(const CardFieldItem &, const QStringList &filePaths)> importImages;
    ReadCardImagePreviews readImagePreviews;
    std::function<void(const QString &)> focusBibTeXKey;
    std::function<void(const QString &)> stageSelectionForIndex;
};

// How one pane takes part in the Main Box's keyboard focus: whether a
// request names its title or body, whether it may take the keyboard now,
// how it clears a request it served, and how it reports focus.
struct CardPaneFocus {
    bool autoFocusTitle = false;
    std::function<bool()> canFocusTitle;
    std::function<void()> consumeTitleFocus;
    bool autoFocusBody = false;
    std::function<bool()> canFocusBody;
    std::function<void()> consumeBodyFocus;
    // Moves the keyboard into the selected item's body.
    std::function<void()> focusBody;
    std::function<void()> onTitleFocus;
    std::function<void()> onBodyFocus;
};

struct CardDetailPaneInputs {
    CardFieldItem item;
    CardPaneActions actions;
    CardPaneFocus focus;
};

// The identifiers of a pane and of its title and body editors: keyed by a
// placed card's address as written, by a note's key made identifier-safe,
// fixed for an inbox card.
struct CardPaneIdentifiers {
    QString pane;
    QString title;
    QString body;

    bool operator==(const CardPaneIdentifiers &) const = default;
};

CardPaneIdentifiers cardPaneIdentifiers(const CardFieldItem &item);

// What keeps one pane for an item across saves and renames: its kind and
// uuid, or a placed card's id when it has no uuid.
QString cardPaneIdentityTag(const CardFieldItem &item);

} // namespace sarvinel
