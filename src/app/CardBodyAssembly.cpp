/*
 * Turns a card field item into what an editable body needs, and sends edited text to the save
 * action for the item's kind. Text, file and pending requests are read from the workbench state
 * once, at assembly; the callbacks go back to the live state when they run. Requests for focus or
 * insertion stay in that state until a callback clears them.
 */
#include "app/CardBodyAssembly.h"

#include "vault/CardOperationError.h"
#include "workbench/CardSaveActions.h"
#include "workbench/Workbench.h"

#include <QPointer>

namespace sarvinel {

// A placed card with zettelID 21a gives "mainBox.cardBody.21a"; the unplaced body has one fixed
// name, whichever card it shows.
QString cardBodyIdentifier(const CardFieldItem &item)
{
    switch (item.kind()) {
    case CardFieldItem::Kind::placed:
        return QStringLiteral("mainBox.cardBody.") + item.placedCard()->zettelID;
    case CardFieldItem::Kind::unplaced:
        return QStringLiteral("mainBox.unplacedBody");
    case CardFieldItem::Kind::literature:
        return QStringLiteral("mainBox.literatureBody.")
            + accessibilityIdentifierComponent(item.literatureNote()->citekey, QStringLiteral("note"));
    case CardFieldItem::Kind::pendingLiterature:
        return QStringLiteral("mainBox.pendingLiteratureBody.")
            + accessibilityIdentifierComponent(item.displayID(), QStringLiteral("note"));
    }
    return QString();
}

// The first accessor that returns non-null picks the save; a base with none of the four saves
// nothing.
void saveCardBody(Workbench &workbench, const CardFieldItem &base, const QString &body)
{
    CardSaveActions &saves = workbench.cardSaves();
    if (const ZettelCard *card = base.placedCard())
        saves.updateCardBody(*card, body);
    else if (const UnplacedCard *card = base.unplacedCard())
        saves.updateUnplacedBody(*card, body);
    else if (const LiteratureNote *note = base.literatureNote())
        saves.updateLiteratureNoteBody(*note, body);
    else if (const PendingLiteratureNote *note = base.pendingLiteratureNote())
        saves.updatePendingLiteratureNoteBody(*note, body);
}

EditableCardBody::Inputs cardBodyInputs(Workbench &workbench, const CardFieldItem &item)
{
    // The callbacks may outlive the workbench; the QPointer then turns null and they do nothing.
    const QPointer<Workbench> bench(&workbench);
    const WorkbenchState &state = workbench.state();
    const CardFieldItem::ID id = item.id();
    const bool isInbox = item.kind() == CardFieldItem::Kind::unplaced;

    EditableCardBody::Inputs inputs;
    inputs.text = item.body();
    inputs.fileURL = item.fileURL();
    inputs.accessibilityIdentifier = cardBodyIdentifier(item);
    inputs.autoFocus = state.pendingBodyFocusID() == id;
    inputs.canAutoFocus = [bench, id] { return bench && bench->state().pendingBodyFocusID() == id; };
    // Clears the request only while it still names this card, so a newer request for another card
    // survives.
    inputs.consumeAutoFocus = [bench, id] {
        if (bench && bench->state().pendingBodyFocusID() == id)
            bench->state().setPendingBodyFocusID(std::nullopt);
    };
    inputs.cardID = id;
    inputs.onFocus = [bench] {
        if (bench)
            bench->state().setMainBoxFocusMode(MainBoxFocusMode::body);
    };
    inputs.pendingInsertion = state.pendingCardBodyInsertion();
    // Compared by value, so an insertion queued in the meantime is kept.
    inputs.consumePendingInsertion = [bench](const PendingCardBodyInsertion &insertion) {
        if (bench && bench->state().pendingCardBodyInsertion() == insertion)
            bench->state().setPendingCardBodyInsertion(std::nullopt);
    };
    // Unplaced cards leave here, without card keys or the link and BibTeX callbacks.
    if (isInbox)
        return inputs;

    inputs.cardKeys = state.vaultIndex().occupiedZettelIDs();
    inputs.openCardID = [bench](const QString &address) {
        if (bench)
            bench->state().openCardLinkTarget(address);
    };
    inputs.focusBibTeXKey = [bench](const QString &key) {
        if (!bench)
            return;
        bench->state().setBibQuery(key);
        bench->state().setSelectedContextRailTab(ContextRailTab::bib);
    };
    return inputs;
}

} // namespace sarvinel
