#pragma once

#include "model/CardKinds.h"
#include "store/CardFileGuard.h"
#include "store/IndexEntry.h"
#include "workbench/FailedCardSaves.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace sarvinel {

class CardFieldItem;
class CardMutationQueue;
class WorkbenchState;

// The file writers the card saves run on the queue; the real ones unless a
// test puts its own in place.
struct CardSaveWriters {
    std::function<CardWriteResult<ZettelCard>(const ZettelCard &, const QString &title, const QString &body,
        const std::optional<QList<IndexEntry>> &indexEntries, const QDateTime &now)>
        rewritePlacedCard;
    std::function<CardWriteResult<ZettelCard>(const ZettelCard &, bool isHub, const QDateTime &now)> updateHubStatus;
    std::function<CardWriteResult<UnplacedCard>(const UnplacedCard &, const QString &title, const QString &body, const QDateTime &)>
        updateInboxCard;
    std::function<CardWriteResult<LiteratureNote>(const LiteratureNote &, const QString &title, const QString &body,
        const QDateTime &)>
        updateLiteratureNote;
    std::function<CardWriteResult<PendingLiteratureNote>(const PendingLiteratureNote &, const QString &title, const QString &body,
        const QDateTime &)>
        updatePendingLiteratureNote;

    static CardSaveWriters standard();
};

// Tells the user, in one "Card Error" alert, which versions of other
// programs a writer kept aside and where; nothing for an empty list.
void reportKeptCardVersions(WorkbenchState &state, const QList<KeptCardVersion> &kept);

// The nine edits the card panes commit: the title and body of each kind of
// card and a placed card's hub flag. Each stamps the window's last edit time
// at once, writes the card on the window's card mutation queue (one save at
// a time, in commit order, each starting from what the save before it wrote
// of the same card), and patches the saved card into the index. Title and
// hub saves then select the saved card; a placed title save moves the pins,
// the placement anchor, the scroll target and a pending body focus to the
// card's new id, as does any other save that renamed a placed card's file
// (its name was not the one its title gives). Any save that renamed the
// selected card's file moves the selection from the card's old id. Another
// program's version of a card that a save found and kept aside is told to
// the user. A failed save moves nothing: its card is
// kept among the failed saves, and its error is shown on the card's first
// failure only, not again on each autosave that fails the same way until a
// save of the card succeeds. Until then the title or body it failed to
// write is the card's text in the index, whatever else sets the index, so
// that the panes show it and later edits build on it. A save that finishes
// after another vault was opened only reports its error.
class CardSaveActions final : public QObject {
    Q_OBJECT

public:
    CardSaveActions(WorkbenchState &state, CardMutationQueue &queue,
        CardSaveWriters writers = CardSaveWriters::standard(), QObject *parent = nullptr);

    void updateCardBody(const ZettelCard &card, const QString &body);
    void updateCardTitle(const ZettelCard &card, const QString &title);
    void updateCardHubStatus(const ZettelCard &card, bool isHub);
    void updateUnplacedBody(const UnplacedCard &card, const QString &body);
    void updateUnplacedTitle(const UnplacedCard &card, const QString &title);
    void updateLiteratureNoteBody(const LiteratureNote &note, const QString &body);
    void updateLiteratureNoteTitle(const LiteratureNote &note, const QString &title);
    void updatePendingLiteratureNoteBody(const PendingLiteratureNote &note, const QString &body);
    void updatePendingLiteratureNoteTitle(const PendingLiteratureNote &note, const QString &title);

    // What saves the unsaved edits of the window's card editors (the shown
    // pane's title and body) through these actions; set by the window that
    // holds the editors.
    void setEditorFlush(std::function<void()> flush) { m_flushEditors = std::move(flush); }
    // For a command that moves or removes `card`'s file: saves the editors'
    // unsaved edits now and, once every save queued so far has landed,
    // hands `proceed` the card as the last save wrote it (`card` itself
    // when no save wrote it). While a save of the card is failing, what was
    // typed is not on disk: `stopped` gets the failure's description
    // instead. Neither runs when another vault was opened meanwhile. Never
    // blocks: both run on a later turn of the event loop.
    void afterSavingEdits(const CardFieldItem &card, std::function<void(const CardFieldItem &saved)> proceed,
        std::function<void(const QString &failure)> stopped);

    // Remaps the window's references to a placed card whose file (its id)
    // was renamed; the pins file is not rewritten (it names uuids).
    void replacePlacedCardID(const QString &oldID, const QString &newID);

    // The cards whose typed text could not be saved, of the open vault.
    const FailedCardSaves &failedSaves() const { return m_failedSaves; }
    // Queues the latest failed save of each card's field again (before a
    // quit, say); their outcomes come as any save's do.
    void retryFailedSaves();

signals:
    // A save's card was patched into the index (for the index's other
    // readers: a refresh started before it must not undo it), with the
    // stamp of its file as read back, when known.
    void savedCardApplied(const sarvinel::CardFieldItem &saved, const std::optional<sarvinel::FileStamp> &readBackStamp);
    // A save renamed a placed card's file, which gives the card `newID` in
    // place of `oldID`; sent before the window's pins and selection follow.
    void placedCardRenamed(const QString &oldID, const QString &newID);

private:
    enum class Follow { keepSelection, selectSaved, selectSavedAndRemap };
    using Writer = std::function<CardWriteResult<CardFieldItem>(const CardFieldItem &base, const QDateTime &now)>;
    // `text` is the title or body the save writes (none for the hub flag).
    void schedule(const CardFieldItem &handedIn, Writer writer, Follow follow, CardSaveField field,
        std::optional<QString> text);
    // Puts the owed texts of the failed saves into the index where it
    // holds their cards with other texts.
    void showUnsavedTexts();

    WorkbenchState &m_state;
    CardMutationQueue &m_queue;
    CardSaveWriters m_writers;
    FailedCardSaves m_failedSaves;
    std::function<void()> m_flushEditors;
    bool m_isShowingUnsavedTexts = false;
};

} // namespace sarvinel
