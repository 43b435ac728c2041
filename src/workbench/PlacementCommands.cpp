/*
 * Moves an inbox card to an address in the Main Box, either one proposed from an anchor card or a
 * root number typed by the user. Both entry points check their input, then share one path: pending
 * edits of the card are saved, the file work runs as a command of the frame, and the refreshed
 * index is used to select the placed card. The callbacks hold a guarded pointer, because the
 * object may be gone by the time they run.
 */
#include "workbench/PlacementCommands.h"

#include "model/FolgezettelID.h"
#include "platform/TextTrimming.h"
#include "store/InboxCardWriters.h"
#include "workbench/CardSaveActions.h"
#include "workbench/CommandFrame.h"
#include "workbench/WorkbenchState.h"

#include <QDateTime>
#include <QPointer>

namespace sarvinel {

PlacementCommands::PlacementCommands(WorkbenchState &state, CommandFrame &frame, CardSaveActions &saves,
    QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_frame(frame)
    , m_saves(saves)
{
}

// Any kind other than branchThought takes the continueThought proposal. The same set of occupied
// addresses serves the proposal and the later write.
void PlacementCommands::placeUnplacedCard(const UnplacedCard &card, const ZettelCard &anchor, MethodActionKind kind)
{
    const std::optional<QString> vaultURL = m_frame.requireOpenVault(tr("Open a vault before placing an inbox card."));
    if (!vaultURL)
        return;
    const QSet<QString> occupied = m_state.vaultIndex().occupiedZettelIDs();
    const MethodActionProposals proposals = methodActionProposals(anchor, occupied);
    const std::optional<MethodActionProposal> &proposal
        = kind == MethodActionKind::branchThought ? proposals.branchThought : proposals.continueThought;
    if (!proposal) {
        m_frame.failPrecondition(tr("Choose a valid placed Main Box card before placing this Zettel."));
        return;
    }
    runPlacement(card, *vaultURL, proposal->proposedID, occupied);
}

void PlacementCommands::placeUnplacedRootCard(const UnplacedCard &card, const QString &rootID)
{
    const std::optional<QString> vaultURL = m_frame.requireOpenVault(tr("Open a vault before placing an inbox card."));
    if (!vaultURL)
        return;
    // Blanks around the number are dropped, so " 7 " is placed at 7. Empty input is tested first
    // to get its own message.
    const QString address = trimBlanksAndLineEnds(rootID);
    if (address.isEmpty()) {
        m_frame.failPrecondition(tr("Enter a numeric root ID before placing this Zettel."));
        return;
    }
    if (!isNumericRootText(address)) {
        m_frame.failPrecondition(tr("Root IDs must be numeric. Letters belong in deeper Folgezettel addresses."));
        return;
    }
    runPlacement(card, *vaultURL, address, m_state.vaultIndex().occupiedZettelIDs());
}

void PlacementCommands::runPlacement(const UnplacedCard &card, const QString &vaultURL, const QString &address,
    const QSet<QString> &occupied)
{
    // Its pane's last save would otherwise come after the move and write
    // the inbox file anew.
    const QPointer<PlacementCommands> self(this);
    // Placement goes on with the card handed back by the save rather than the one passed in, so
    // that edits just saved move along. If the save fails, nothing is moved and the failure is
    // reported.
    m_saves.afterSavingEdits(
        CardFieldItem(card),
        [this, self, vaultURL, address, occupied](const CardFieldItem &saved) {
            if (self)
                startPlacement(*saved.unplacedCard(), vaultURL, address, occupied);
        },
        [this, self](const QString &failure) {
            if (self)
                m_frame.failPrecondition(failure);
        });
}

// The worker holds copies and uses no member, so it does not depend on this object while it runs.
void PlacementCommands::startPlacement(const UnplacedCard &card, const QString &vaultURL, const QString &address,
    const QSet<QString> &occupied)
{
    CardCommand<CardWriteResult<ZettelCard>> command;
    command.worker = [card, vaultURL, address, occupied] {
        return placeInboxCardAsZettel(card, vaultURL, address, occupied, QDateTime::currentDateTimeUtc());
    };
    // Placing touches two paths, the inbox file the card leaves and the file it is written to, and
    // both are named as changed.
    command.changedFiles = [inboxFile = card.fileURL](const CardWriteResult<ZettelCard> &written) {
        return QSet<QString>{inboxFile, written.card.fileURL};
    };
    command.applyAction = [this, self = QPointer<PlacementCommands>(this), card](
                              const CardWriteResult<ZettelCard> &written, const VaultIndex &index) {
        if (self)
            selectPlacedCardAfterRefresh(index, card, written.card);
    };
    command.succeeded = [this, self = QPointer<PlacementCommands>(this)](const CardWriteResult<ZettelCard> &written) {
        if (self)
            reportKeptCardVersions(m_state, written.keptVersions);
    };
    m_frame.run(std::move(command));
}

// Tries the uuid over the whole index before any address, so a card with the right uuid wins even
// if another with the same address comes earlier. An empty inbox uuid is skipped, as it would
// match a card whose uuid is empty too. Addresses ignore case: 12A finds 12a. If neither search
// succeeds, the id of the card as written is used.
QString PlacementCommands::placedCardID(const VaultIndex &index, const UnplacedCard &inboxCard,
    const ZettelCard &written)
{
    for (const ZettelCard &card : index.cards()) {
        if (card.uuid && !inboxCard.uuid.isEmpty() && card.uuid->compare(inboxCard.uuid, Qt::CaseInsensitive) == 0)
            return card.id;
    }
    for (const ZettelCard &card : index.cards()) {
        if (card.zettelID.compare(written.zettelID, Qt::CaseInsensitive) == 0)
            return card.id;
    }
    return written.id;
}

// Needs the refreshed index, since the id to select is looked up there. The placed card also
// becomes the anchor for the next placement, and the chosen action is cleared so that it does not
// carry over.
void PlacementCommands::selectPlacedCardAfterRefresh(const VaultIndex &index, const UnplacedCard &inboxCard,
    const ZettelCard &written)
{
    const QString id = placedCardID(index, inboxCard, written);
    const auto itemID = CardFieldItem::ID::placed(id);
    m_state.setSelectedCardFieldItemID(itemID);
    m_state.setSelectedPlacementAnchorID(id);
    m_state.setSelectedPlacementAction(std::nullopt);
    // Its row may lie far from the inbox row it replaces.
    m_state.requestScroll(itemID);
    m_state.setMainBoxFocusMode(MainBoxFocusMode::body);
    m_state.setPendingBodyFocusID(itemID);
}

} // namespace sarvinel
