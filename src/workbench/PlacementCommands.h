#pragma once

#include "index/VaultIndex.h"
#include "model/CardKinds.h"
#include "model/MethodActionProposal.h"

#include <QObject>
#include <QSet>
#include <QString>

namespace sarvinel {

class CardSaveActions;
class CommandFrame;
class WorkbenchState;

// Placing an inbox card into the Folgezettel tree: under or beside an anchor
// card, or as a new numeric root. What the card's editors hold unsaved is
// saved first, and the placement starts from the card as saved (or not at
// all when that save fails). The new placed card keeps the inbox card's
// id and text, the inbox file goes, and once the index is refreshed the new
// card is selected, becomes the anchor and its body takes the keyboard.
// Failures are shown as the writer's own sentence, without a prefix.
class PlacementCommands final : public QObject {
    Q_OBJECT

public:
    PlacementCommands(WorkbenchState &state, CommandFrame &frame, CardSaveActions &saves, QObject *parent = nullptr);

    // At the anchor's "Under This" (continueThought) or "Beside This"
    // (branchThought) address.
    void placeUnplacedCard(const UnplacedCard &card, const ZettelCard &anchor, MethodActionKind kind);
    // At the typed root address: trimmed, and every character a number.
    void placeUnplacedRootCard(const UnplacedCard &card, const QString &rootID);

    // The card of `index` that the placement wrote: the first in box order
    // with the inbox card's uuid (letter case ignored), else with the
    // written address (letter case ignored); else the written card's id.
    static QString placedCardID(const VaultIndex &index, const UnplacedCard &inboxCard, const ZettelCard &written);

private:
    void runPlacement(const UnplacedCard &card, const QString &vaultURL, const QString &address,
        const QSet<QString> &occupied);
    void startPlacement(const UnplacedCard &card, const QString &vaultURL, const QString &address,
        const QSet<QString> &occupied);
    void selectPlacedCardAfterRefresh(const VaultIndex &index, const UnplacedCard &inboxCard,
        const ZettelCard &written);

    WorkbenchState &m_state;
    CommandFrame &m_frame;
    CardSaveActions &m_saves;
};

} // namespace sarvinel
