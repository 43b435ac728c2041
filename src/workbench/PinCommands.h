#pragma once

#include "model/CardKinds.h"
#include "platform/SerialLane.h"
#include "search/CardFieldItem.h"
#include "workbench/WorkbenchState.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace sarvinel {

class Workbench;

// Pins: the user's short list of placed cards and literature notes. Every
// change is saved at once, away from the main thread, and shown in the
// Vault Map before the file is written; the two insert commands queue a
// pinned card's hub reference or link for the selected card's body.
//
// Saves run one at a time in the order of the changes. Each applies its one
// change to the pins the file holds then, so the file ends with the latest
// lists and keeps the pins another program (a sync service, a second copy
// of this one) changed meanwhile; a load or refresh that read the file
// before the latest change was saved does not bring back the earlier lists.
class PinCommands final : public QObject {
    Q_OBJECT

public:
    explicit PinCommands(Workbench &workbench);
    ~PinCommands() override;

    // The selected placed card or literature note; any other selection does nothing.
    void togglePinForSelection();
    void togglePinnedItem(const CardFieldItem &item);
    void unpinItem(const CardFieldItem &item);
    void openPinnedItem(const CardFieldItem &item);
    void insertPinnedCardReference(const ZettelCard &pinned);
    void insertPinnedCardLink(const ZettelCard &pinned);

    // Blocks until every started save has been written.
    void waitForSaves() { m_saveLane.waitForDone(); }

private:
    // One pin or unpin of a placed card (`isNote` false) or literature note.
    struct PinChange {
        bool isNote = false;
        QString cardID;
        bool pinned = false;
    };

    // Saves `pin` into the pins as the file holds them when it is
    // written, so that pins another program changed meanwhile stay.
    void persistPins(const PinChange &pin);
    void setPins(const QList<QString> &cardIDs, const QList<QString> &noteIDs);
    void handleStateChange(WorkbenchState::Field field);
    // The lists last saved name a renamed card by its new id, so that they
    // bring back no id that names no card.
    void followRenamedCard(const QString &oldID, const QString &newID);
    // The selected placed card to insert into, or none after reporting
    // `noTargetMessage` or `selfMessage`.
    std::optional<ZettelCard> insertionTarget(const ZettelCard &pinned, const QString &noTargetMessage,
        const QString &selfMessage);

    Workbench &m_workbench;
    // Saves keep their order and yield to the rest.
    SerialLane m_saveLane{SerialLane::Priority::belowMainThread};
    // Numbers of the changes: the latest, the latest one saved, and the one
    // saved when the newest load or refresh request began.
    quint64 m_latestChange = 0;
    quint64 m_savedChange = 0;
    quint64 m_savedAtRequest = 0;
    // The lists of the latest change and the vault they belong to.
    QList<QString> m_latestCardIDs;
    QList<QString> m_latestNoteIDs;
    std::optional<QString> m_latestVault;
    bool m_settingPins = false;
};

// "[[address | title]]" of a card, the title as sanitizedLinkTitle makes it.
QString pinnedCardLinkText(const ZettelCard &card);

} // namespace sarvinel
