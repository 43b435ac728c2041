#include "workbench/CardSaveActions.h"

#include "index/VaultIndexedCard.h"
#include "search/CardFieldItem.h"
#include "store/CardSaves.h"
#include "workbench/CardMutationQueue.h"
#include "workbench/PlacedCardRewrite.h"
#include "workbench/WorkbenchState.h"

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
}

namespace {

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
    return {CardFieldItem(std::move(result.card)), std::move(result.keptVersions)};
}

struct SaveOutcome {
    // The id the state knew the card by when the save started from it.
    QString baseID;
    CardFieldItem saved;
    QList<KeptCardVersion> keptVersions;
};

} // namespace

void CardSaveActions::updateCardBody(const ZettelCard &card, const QString &body)
{
    auto writer = m_writers.rewritePlacedCard;
    schedule(CardFieldItem(card), [writer, body](const CardFieldItem &base, const QDateTime &now) {
        const ZettelCard &from = cardOf<ZettelCard>(base);
        return asItem(writer(from, from.title, body, std::nullopt, now));
    }, Follow::keepSelection, CardSaveField::body);
}

void CardSaveActions::updateCardTitle(const ZettelCard &card, const QString &title)
{
    // The Index as the window has it, read before the save is queued.
    const QList<IndexEntry> entries = m_state.vaultIndex().indexEntries();
    auto writer = m_writers.rewritePlacedCard;
    schedule(CardFieldItem(card), [writer, title, entries](const CardFieldItem &base, const QDateTime &now) {
        const ZettelCard &from = cardOf<ZettelCard>(base);
        return asItem(writer(from, title, from.body, entries, now));
    }, Follow::selectSavedAndRemap, CardSaveField::title);
}

void CardSaveActions::updateCardHubStatus(const ZettelCard &card, bool isHub)
{
    auto writer = m_writers.updateHubStatus;
    schedule(CardFieldItem(card), [writer, isHub](const CardFieldItem &base, const QDateTime &now) {
        return asItem(writer(cardOf<ZettelCard>(base), isHub, now));
    }, Follow::selectSaved, CardSaveField::hubStatus);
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
        CardSaveField::body);
}

void CardSaveActions::updateUnplacedTitle(const UnplacedCard &card, const QString &title)
{
    schedule(CardFieldItem(card), titleWriter<UnplacedCard>(m_writers.updateInboxCard, title), Follow::selectSaved,
        CardSaveField::title);
}

void CardSaveActions::updateLiteratureNoteBody(const LiteratureNote &note, const QString &body)
{
    schedule(CardFieldItem(note), bodyWriter<LiteratureNote>(m_writers.updateLiteratureNote, body),
        Follow::keepSelection, CardSaveField::body);
}

void CardSaveActions::updateLiteratureNoteTitle(const LiteratureNote &note, const QString &title)
{
    schedule(CardFieldItem(note), titleWriter<LiteratureNote>(m_writers.updateLiteratureNote, title),
        Follow::selectSaved, CardSaveField::title);
}

void CardSaveActions::updatePendingLiteratureNoteBody(const PendingLiteratureNote &note, const QString &body)
{
    schedule(CardFieldItem(note), bodyWriter<PendingLiteratureNote>(m_writers.updatePendingLiteratureNote, body),
        Follow::keepSelection, CardSaveField::body);
}

void CardSaveActions::updatePendingLiteratureNoteTitle(const PendingLiteratureNote &note, const QString &title)
{
    schedule(CardFieldItem(note), titleWriter<PendingLiteratureNote>(m_writers.updatePendingLiteratureNote, title),
        Follow::selectSaved, CardSaveField::title);
}

void CardSaveActions::schedule(const CardFieldItem &handedIn, Writer writer, Follow follow, CardSaveField field)
{
    // Stamped at commit, before any file work: changes delivered from disk
    // are held back until the echo of this save has passed.
    m_state.setLastEditorMutationAt(QDateTime::currentMSecsSinceEpoch());
    const std::optional<QString> vaultURL = m_state.vaultStatus().url;

    // The same save once more, should this one fail.
    auto retry = [this, handedIn, writer, follow, field] { schedule(handedIn, writer, follow, field); };
    m_queue.enqueue<SaveOutcome>(
        [handedIn, writer = std::move(writer)](SavedCardRecords &records) {
            const CardFieldItem base = records.rebased(handedIn);
            CardWriteResult<CardFieldItem> written = writer(base, QDateTime::currentDateTimeUtc());
            records.remember({handedIn, base}, written.card);
            return SaveOutcome{base.cardID(), std::move(written.card), std::move(written.keptVersions)};
        },
        [this, handedIn, vaultURL, follow, field, retry = std::move(retry)](
            const BackgroundOutcome<SaveOutcome> &outcome) {
            if (const auto *failure = std::get_if<BackgroundFailure>(&outcome)) {
                // An autosave that keeps failing (a read-only vault, a full
                // disk) alerts once, not at every pause in the typing.
                if (m_state.vaultStatus().url != vaultURL
                    || m_failedSaves.recordFailure(handedIn, field, failure->description, retry))
                    m_state.reportCardError(failure->description);
                return;
            }
            m_failedSaves.recordSuccess(handedIn, field);
            // A save that lands after another vault was opened touches
            // nothing of that vault, but what it kept aside is still told.
            if (m_state.vaultStatus().url != vaultURL) {
                reportKeptCardVersions(m_state, std::get<SaveOutcome>(outcome).keptVersions);
                return;
            }
            const SaveOutcome &result = std::get<SaveOutcome>(outcome);
            reportKeptCardVersions(m_state, result.keptVersions);
            if (const ZettelCard *placed = result.saved.placedCard())
                m_state.setVaultIndex(m_state.vaultIndex().applyPlacedCardEdit(*placed));
            else
                m_state.setVaultIndex(m_state.vaultIndex().applyCardEdit(VaultIndexedCard(result.saved)));
            emit savedCardApplied(result.saved);
            if (follow == Follow::selectSavedAndRemap)
                replacePlacedCardID(result.baseID, result.saved.cardID());
            if (follow != Follow::keepSelection)
                m_state.setSelectedCardFieldItemID(result.saved.id());
        });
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
