#pragma once

#include "bibliography/BibTeXBibliography.h"
#include "index/VaultIndexDiagnostic.h"
#include "model/CardKinds.h"
#include "model/CardOrders.h"
#include "model/CardReferences.h"
#include "model/ParsedCardDocument.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace sarvinel {

class CardLinkTable;

// The rules that check card files, drawers and references. Every rule is a
// function of its inputs (only the local-artifact rule asks the file system
// whether a path exists) and returns new diagnostics in production order.

// Zero or one diagnostic for a card file as read: an unsupported type, or
// a placed card without an address.
QList<VaultIndexDiagnostic> documentParseDiagnostics(const ParsedCardDocument &document);
// The diagnostic of a card file whose text is not valid UTF-8.
VaultIndexDiagnostic undecodableFileDiagnostic(const QString &fileURL);
// The diagnostic of a card whose body is beyond the card body parse limit
// (CardBodyParseLimit.h): its body is not parsed, so its references are
// not checked; it takes the place of the reference rules of that card.
VaultIndexDiagnostic unparsedBodyDiagnostic(const QString &fileURL);
// The parse diagnostics of every document in order, then one per file that
// failed to read.
QList<VaultIndexDiagnostic> collectParseDiagnostics(const QList<ParsedCardDocument> &documents,
    const QStringList &undecodableFileURLs);

// Every card in a group of two or more that share a UUID (any letter case),
// pooled over the four kinds. Placed cards without a non-blank UUID take no
// part; notes always do, their UUID taken as it is.
QList<VaultIndexDiagnostic> duplicateUUIDDiagnostics(const QList<ZettelCard> &placedCards,
    const QList<UnplacedCard> &inboxCards, const QList<LiteratureNote> &literatureNotes,
    const QList<PendingLiteratureNote> &pendingLiteratureNotes);
// Every placed card in a group of two or more that share an address (any
// letter case).
QList<VaultIndexDiagnostic> duplicateZettelIDDiagnostics(const QList<ZettelCard> &placedCards);

// One diagnostic per card link to an address no placed card has, per local
// file or folder that does not exist, and (once the bibliography has any
// entry) per citation of a key it lacks. `placedAddresses` holds every
// placed card's address in lower case.
QList<VaultIndexDiagnostic> referenceDiagnostics(const QList<CardLinkReference> &cardLinks,
    const QList<ArtifactReference> &artifactReferences, const QList<CitationReference> &citationReferences,
    const QString &fileURL, const QSet<QString> &placedAddresses, const BibTeXBibliography &bibliography);

// The drawer rules of one card of each kind, in their fixed order, then
// the reference rules of its body (or, for a body too large to be parsed,
// the diagnostic that says so).
QList<VaultIndexDiagnostic> validatePlacedCard(const ZettelCard &card, const QSet<QString> &placedAddresses,
    const BibTeXBibliography &bibliography);
QList<VaultIndexDiagnostic> validateInboxCard(const UnplacedCard &card, const QSet<QString> &placedAddresses,
    const BibTeXBibliography &bibliography);
QList<VaultIndexDiagnostic> validateLiteratureNote(const LiteratureNote &note, const QSet<QString> &placedAddresses,
    const BibTeXBibliography &bibliography);
QList<VaultIndexDiagnostic> validatePendingLiteratureNote(const PendingLiteratureNote &note,
    const QSet<QString> &placedAddresses, const BibTeXBibliography &bibliography);

// The lower-cased address of every placed card.
QSet<QString> placedAddressSet(const QList<ZettelCard> &placedCards);

// The whole vault's diagnostics as the index keeps them: the parse
// diagnostics, the duplicate rules, every card's rules (each list walked in
// the order given, which is its canonical order), sorted in diagnostic
// order.
QList<VaultIndexDiagnostic> vaultDiagnostics(const QList<VaultIndexDiagnostic> &parseDiagnostics,
    const QList<ZettelCard> &placedCards, const QList<UnplacedCard> &inboxCards,
    const QList<LiteratureNote> &literatureNotes, const QList<PendingLiteratureNote> &pendingLiteratureNotes,
    const BibTeXBibliography &bibliography);

// The cards an edit changed, as `vaultDiagnosticsAfterEdit` needs them:
// the files of the cards before and after the edit, and the lower-cased
// addresses that may have been taken or freed.
struct EditedCardFiles {
    QSet<QString> fileURLs;
    QSet<QString> zettelIDs;
    // Whether every list still holds the same files with the same uuid and
    // address keys in the same order, which leaves the duplicate rules'
    // findings as they were.
    bool keepsDuplicateKeys = false;
    // The lower-cased addresses of the placed cards after the edit, when
    // the caller has them at hand.
    std::optional<QSet<QString>> placedAddresses;
};

// What `vaultDiagnostics` gives for these lists, made from `previous` (its
// result before the edit) by finding again only what the edit can change:
// the duplicate rules, and the rules of every card that shares a file name
// with an edited file, links to an edited address or names an edited file
// in a local reference. Every other card's findings read only the card,
// the occupied addresses and the bibliography, which the edit left as they
// were. With `links`, a table of these lists, those cards are looked up
// instead of every card being read.
QList<VaultIndexDiagnostic> vaultDiagnosticsAfterEdit(const QList<VaultIndexDiagnostic> &previous,
    const EditedCardFiles &edited, const QList<VaultIndexDiagnostic> &parseDiagnostics,
    const QList<ZettelCard> &placedCards, const QList<UnplacedCard> &inboxCards,
    const QList<LiteratureNote> &literatureNotes, const QList<PendingLiteratureNote> &pendingLiteratureNotes,
    const BibTeXBibliography &bibliography, const CardLinkTable *links = nullptr);

} // namespace sarvinel
