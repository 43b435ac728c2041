#include "workbench/CardSaveActions.h"

#include "index/BackgroundRelease.h"
#include "index/VaultIndexedCard.h"
#include "model/LongCardBody.h"
#include "platform/HeapTuning.h"
#include "search/CardFieldItem.h"
#include "store/CardSaves.h"
#include "workbench/CardMutationQueue.h"
#include "workbench/PlacedCardRewrite.h"
#include "workbench/SelectionResolution.h"
#include "workbench/WorkbenchState.h"

#include <QScopedValueRollback>
#include <QTimer>

namespace sarvinel {

CardSaveWriters CardSaveWriters::standard()
{
    CardSaveWriters writers;
    writers.rewritePlacedCard = [](const ZettelCard &card, const QString &title, const QString &body,
                                    const std::optional<QList<IndexEntry>> &entries, const QDateTime &now) {
        return rewritePlacedCardFile(card, title, body, entries, now);
    };
    writers.updateHubStatus = &sarvinel::updateHubStatus;
    writers.updateInboxCard = &sarvinel::updateInboxCard;
    writers.updateLiteratureNote = &sarvinel::updateLiteratureNote;
    writers.updatePendingLiteratureNote = &sarvinel::updatePendingLiteratureNote;
    return writers;
}

CardSaveActions::CardSaveActions(
    WorkbenchState &state, CardMutationQueue &queue, CardSaveWriters writers, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_queue(queue)
    , m_writers(std::move(writers))
{
    // The cards of a vault the window has left are no longer in its panes.
    connect(&m_state, &WorkbenchState::changed, this,
        [this, openVaultURL = m_state.vaultStatus().url](WorkbenchState::Field field) mutable {
            if (field != WorkbenchState::Field::vaultStatus || m_state.vaultStatus().url == openVaultURL)
                return;
            openVaultURL = m_state.vaultStatus().url;
            m_failedSaves.clear();
        });
    // Whatever gave the index (a save, a refresh, a load), the owed texts
    // stay what the window shows.
    connect(&m_state, &WorkbenchState::changed, this, [this](WorkbenchState::Field field) {
        if (field == WorkbenchState::Field::vaultIndex)
            showUnsavedTexts();
    });
}

namespace {

// A long card's save lets go of the card's earlier value, body, references
// and all, in pieces: the index it replaced on the release thread, and
// what the panes, the rail and the Main Box's search drop as they take the
// saved card in. The heaps would keep those pages for the process; once
// that has settled, they go back to the system.
void handFreedHeapBackOnceSettled()
{
    constexpr int settlingMilliseconds = 1000;
    QTimer::singleShot(settlingMilliseconds, [] { releaseInBackground(returnFreedHeapToSystem); });
}

// The card of `item`'s kind; the writers are only ever handed their own kind.
template <typename Card>
const Card &cardOf(const CardFieldItem &item);
template <>
const ZettelCard &cardOf(const CardFieldItem &item) { return *item.placedCard(); }
template <>
const UnplacedCard &cardOf(const CardFieldItem &item) { return *item.unplacedCard(); }
template <>
const LiteratureNote &cardOf(const CardFieldItem &item) { return *item.literatureNote(); }
template <>
const PendingLiteratureNote &cardOf(const CardFieldItem &item) { return *item.pendingLiteratureNote(); }

// A writer's saved card as the kind-neutral item the queue goes on from.
template <typename Card>
CardWriteResult<CardFieldItem> asItem(CardWriteResult<Card> result)
{
    return {CardFieldItem(std::move(result.card)), std::move(result.keptVersions), result.readBackStamp};
}

struct SaveOutcome {
    // The id the state knew the card by when the save started from it.
    QString baseID;
    CardFieldItem saved;
    QList<KeptCardVersion> keptVersions;
    std::optional<FileStamp> readBackStamp;
};

} // namespace

void CardSaveActions::updateCardBody(const ZettelCard &card, const QString &body)
{
    auto writer = m_writers.rewritePlacedCard;
    schedule(CardFieldItem(card), [writer, body](const CardFieldItem &base, const QDateTime &now) {
        const ZettelCard &from = cardOf<ZettelCard>(base);
        return asItem(writer(from, from.title, body, std::nullopt, now));
    }, Follow::keepSelection, CardSaveField::body, body);
}

void CardSaveActions::updateCardTitle(const ZettelCard &card, const QString &title)
{
    // The Index as the window has it, read before the save is queued.
    const QList<IndexEntry> entries = m_state.vaultIndex().indexEntries();
    auto writer = m_writers.rewritePlacedCard;
    schedule(CardFieldItem(card), [writer, title, entries](const CardFieldItem &base, const QDateTime &now) {
        const ZettelCard &from = cardOf<ZettelCard>(base);
        return asItem(writer(from, title, from.body, entries, now));
    }, Follow::selectSavedAndRemap, CardSaveField::title, title);
}

void CardSaveActions::updateCardHubStatus(const ZettelCard &card, bool isHub)
{
    auto writer = m_writers.updateHubStatus;
    schedule(CardFieldItem(card), [writer, isHub](const CardFieldItem &base, const QDateTime &now) {
        return asItem(writer(cardOf<ZettelCard>(base), isHub, now));
    }, Follow::selectSaved, CardSaveField::hubStatus, std::nullopt);
}

namespace {

template <typename Card, typename Update>
auto bodyWriter(Update update, const QString &body)
{
    return [update, body](const CardFieldItem &base, const QDateTime &now) {
        const Card &from = cardOf<Card>(base);
        return asItem(update(from, from.title, body, now));
    };
}

template <typename Card, typename Update>
auto titleWriter(Update update, const QString &title)
{
    return [update, title](const CardFieldItem &base, const QDateTime &now) {
        const Card &from = cardOf<Card>(base);
        return asItem(update(from, title, from.body, now));
    };
}

} // namespace

void CardSaveActions::updateUnplacedBody(const UnplacedCard &card, const QString &body)
{
    schedule(CardFieldItem(card), bodyWriter<UnplacedCard>(m_writers.updateInboxCard, body), Follow::keepSelection,
        CardSaveField::body, body);
}

void CardSaveActions::updateUnplacedTitle(const UnplacedCard &card, const QString &title)
{
    schedule(CardFieldItem(card), titleWriter<UnplacedCard>(m_writers.updateInboxCard, title), Follow::selectSaved,
        CardSaveField::title, title);
}

void CardSaveActions::updateLiteratureNoteBody(const LiteratureNote &note, const QString &body)
{
    schedule(CardFieldItem(note), bodyWriter<LiteratureNote>(m_writers.updateLiteratureNote, body),
        Follow::keepSelection, CardSaveField::body, body);
}

void CardSaveActions::updateLiteratureNoteTitle(const LiteratureNote &note, const QString &title)
{
    schedule(CardFieldItem(note), titleWriter<LiteratureNote>(m_writers.updateLiteratureNote, title),
        Follow::selectSaved, CardSaveField::title, title);
}

void CardSaveActions::updatePendingLiteratureNoteBody(const PendingLiteratureNote &note, const QString &body)
{
    schedule(CardFieldItem(note), bodyWriter<PendingLiteratureNote>(m_writers.updatePendingLiteratureNote, body),
        Follow::keepSelection, CardSaveField::body, body);
}

void CardSaveActions::updatePendingLiteratureNoteTitle(const PendingLiteratureNote &note, const QString &title)
{
    schedule(CardFieldItem(note), titleWriter<PendingLiteratureNote>(m_writers.updatePendingLiteratureNote, title),
        Follow::selectSaved, CardSaveField::title, title);
}

void CardSaveActions::schedule(const CardFieldItem &handedIn, Writer writer, Follow follow, CardSaveField field,
    std::optional<QString> text)
{
    // Stamped at commit, before any file work: changes delivered from disk
    // are held back until the echo of this save has passed.
    m_state.setLastEditorMutationAt(QDateTime::currentMSecsSinceEpoch());
    const std::optional<QString> vaultURL = m_state.vaultStatus().url;
    // A card with an owed text is shown with it; its file still holds what
    // was read, which the store must find unchanged.
    const CardFieldItem from = m_failedSaves.readVersion(handedIn).value_or(handedIn);

    // The same save once more, should this one fail.
    auto retry = [this, handedIn, writer, follow, field, text] { schedule(handedIn, writer, follow, field, text); };
    m_queue.enqueue<SaveOutcome>(
        [from, writer = std::move(writer)](SavedCardRecords &records) {
            const CardFieldItem base = records.rebased(from);
            CardWriteResult<CardFieldItem> written = writer(base, QDateTime::currentDateTimeUtc());
            records.remember({from, base}, written.card);
            return SaveOutcome{
                base.cardID(), std::move(written.card), std::move(written.keptVersions), written.readBackStamp};
        },
        [this, from, vaultURL, follow, field, text, retry = std::move(retry)](
            const BackgroundOutcome<SaveOutcome> &outcome) {
            if (const auto *failure = std::get_if<BackgroundFailure>(&outcome)) {
                if (m_state.vaultStatus().url != vaultURL) {
                    m_state.reportCardError(failure->description);
                    return;
                }
                // An autosave that keeps failing (a read-only vault, a full
                // disk) alerts once, not at every pause in the typing.
                if (m_failedSaves.recordFailure(from, field, failure->description, retry, text))
                    m_state.reportCardError(failure->description);
                showUnsavedTexts();
                return;
            }
            const SaveOutcome &result = std::get<SaveOutcome>(outcome);
            m_failedSaves.recordSuccess(from, field, result.saved);
            // A save that lands after another vault was opened touches
            // nothing of that vault, but what it kept aside is still told.
            if (m_state.vaultStatus().url != vaultURL) {
                reportKeptCardVersions(m_state, result.keptVersions);
                return;
            }
            reportKeptCardVersions(m_state, result.keptVersions);
            if (const ZettelCard *placed = result.saved.placedCard())
                m_state.setVaultIndex(m_state.vaultIndex().applyPlacedCardEdit(*placed));
            else
                m_state.setVaultIndex(m_state.vaultIndex().applyCardEdit(VaultIndexedCard(result.saved)));
            emit savedCardApplied(result.saved, result.readBackStamp);
            if (result.saved.body().size() >= LongCardBody::heapHandBackLength)
                handFreedHeapBackOnceSettled();
            // Any save renames the card's file when the name no longer
            // follows the title (or a literature note's key): another
            // program renamed it, or the user did by hand. The window
            // follows it there as after a title save.
            const bool renamed = result.saved.cardID() != result.baseID;
            const bool wasSelected
                = m_state.selectedCardFieldItemID() == CardFieldItem::ID{result.saved.kind(), result.baseID};
            if (follow == Follow::selectSavedAndRemap || (renamed && result.saved.placedCard()))
                replacePlacedCardID(result.baseID, result.saved.cardID());
            if (follow != Follow::keepSelection || (renamed && wasSelected))
                m_state.setSelectedCardFieldItemID(result.saved.id());
        });
}

void CardSaveActions::afterSavingEdits(const CardFieldItem &card,
    std::function<void(const CardFieldItem &saved)> proceed, std::function<void(const QString &failure)> stopped)
{
    if (m_flushEditors)
        m_flushEditors();
    const std::optional<QString> vaultURL = m_state.vaultStatus().url;
    // Behind the saves on the queue, so its outcome comes after theirs: by
    // then their failures are filed and their cards are in the records.
    m_queue.enqueue<CardFieldItem>([card](SavedCardRecords &records) { return records.rebased(card); },
        [this, card, vaultURL, proceed = std::move(proceed), stopped = std::move(stopped)](
            const BackgroundOutcome<CardFieldItem> &outcome) {
            if (m_state.vaultStatus().url != vaultURL)
                return;
            if (const std::optional<QString> failure = m_failedSaves.failureOf(card)) {
                stopped(*failure);
                return;
            }
            const auto *saved = std::get_if<CardFieldItem>(&outcome);
            proceed(saved ? *saved : card);
        });
}

void CardSaveActions::showUnsavedTexts()
{
    if (m_isShowingUnsavedTexts || m_failedSaves.isEmpty())
        return;
    const QScopedValueRollback showing(m_isShowingUnsavedTexts, true);
    VaultIndex index = m_state.vaultIndex();
    bool changed = false;
    for (const CardFieldItem::ID &id : m_failedSaves.cardsWithUnsavedTexts()) {
        const std::optional<CardFieldItem> stored = cardFieldItem(index, id);
        if (!stored)
            continue;
        const CardFieldItem shown = m_failedSaves.withUnsavedTexts(*stored);
        if (shown == *stored)
            continue;
        if (const ZettelCard *placed = shown.placedCard())
            index = index.applyPlacedCardEdit(*placed);
        else
            index = index.applyCardEdit(VaultIndexedCard(shown));
        changed = true;
    }
    if (changed)
        m_state.setVaultIndex(index);
}

void CardSaveActions::retryFailedSaves()
{
    for (const std::function<void()> &retry : m_failedSaves.takeRetries())
        retry();
}

void reportKeptCardVersions(WorkbenchState &state, const QList<KeptCardVersion> &kept)
{
    if (kept.isEmpty())
        return;
    QStringList sentences;
    for (const KeptCardVersion &version : kept)
        sentences.append(version.description());
    state.reportCardError(sentences.join(u' '));
}

void CardSaveActions::replacePlacedCardID(const QString &oldID, const QString &newID)
{
    if (oldID == newID)
        return;
    emit placedCardRenamed(oldID, newID);
    QList<QString> pins = m_state.pinnedCardIDs();
    std::replace(pins.begin(), pins.end(), oldID, newID);
    m_state.setPinnedCardIDs(pins);
    if (m_state.selectedPlacementAnchorID() == oldID)
        m_state.setSelectedPlacementAnchorID(newID);
    const auto oldItem = CardFieldItem::ID::placed(oldID);
    const auto newItem = CardFieldItem::ID::placed(newID);
    if (m_state.mainBoxScrollTargetID() == oldItem)
        m_state.setMainBoxScrollTargetID(newItem);
    if (m_state.pendingBodyFocusID() == oldItem)
        m_state.setPendingBodyFocusID(newItem);
}

} // namespace sarvinel
