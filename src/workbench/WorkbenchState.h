#pragma once

#include "index/VaultIndex.h"
#include "index/VaultMapProjection.h"
#include "model/CardKinds.h"
#include "model/MethodActionProposal.h"
#include "workbench/ContextRailTab.h"
#include "search/CardFieldItem.h"
#include "search/PendingCardBodyInsertion.h"
#include "vault/CardOperationError.h"
#include "vault/VaultSession.h"
#include "vault/health/VaultHealthReport.h"
#include "workbench/WorkProgress.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <limits>
#include <optional>

namespace sarvinel {

// Everything one workbench window knows about its open vault: the vault's
// status and index, the selection, the pins, the Main Box filter and focus,
// the context rail's tab and queries, the pending dialogs, the health check
// and the reload bookkeeping. Owned by the window, used on the main thread
// only.
//
// Each field has a getter and a setter; a setter that changes the value
// emits `changed` with the field, a setter given the value already held
// emits nothing (so change handlers never run for an unchanged or initial
// value). The index is the exception: every assignment counts as a change,
// since comparing two indexes would cost a walk of every card.
//
// Views never hold a copy of this state: they get snapshots of it and one
// callback per action, and the callbacks read the state live when they run.
class WorkbenchState final : public QObject {
    Q_OBJECT

public:
    enum class Field {
        isContextVisible,
        vaultStatus,
        vaultLoadError,
        vaultIndex,
        selectedCardFieldItemID,
        cardError,
        selectedPlacementAnchorID,
        selectedPlacementAction,
        anchorFinderMode,
        anchorFilterText,
        mainBoxFilterText,
        focusResetToken,
        titleFocusToken,
        pendingPlacedTitleFocusID,
        pinnedCardIDs,
        pinnedLiteratureNoteIDs,
        mainBoxScrollTargetID,
        mainBoxScrollRequest,
        mainBoxRecenterRequest,
        pendingBodyFocusID,
        mainBoxFocusMode,
        selectedContextRailTab,
        bibQuery,
        indexQuery,
        indexTermDraft,
        indexTermFocusRequest,
        pendingCardBodyInsertion,
        inboxDeletionCandidate,
        pendingLiteratureDeletionCandidate,
        isVaultHealthCheckPresented,
        isCheckingVaultHealth,
        vaultHealthReport,
        vaultHealthCheckFailure,
        vaultHealthRequestID,
        lastEditorMutationAt,
        hasLoadedInitialVault,
        reloadGeneration,
        isRefreshingVault,
        workProgress,
    };
    Q_ENUM(Field)

    // The settings key of the rail's visibility, shared by every window.
    static constexpr char contextVisibleSettingsKey[] = "mainBox.isContextVisible";

    // Seeds the vault status from the launch folder, or, without one, from
    // the remembered vault; reads no vault file. A folder that results is
    // named with zero counts until its first load is applied.
    explicit WorkbenchState(const std::optional<QString> &initialVaultURL, QObject *parent = nullptr);

    // The rail's visibility, kept in the user settings (true when absent).
    bool isContextVisible() const { return m_isContextVisible; }
    void setContextVisible(bool visible);

    const VaultStatus &vaultStatus() const { return m_vaultStatus; }
    void setVaultStatus(const VaultStatus &status) { assign(m_vaultStatus, status, Field::vaultStatus); }
    const VaultIndex &vaultIndex() const { return m_vaultIndex; }
    void setVaultIndex(const VaultIndex &index);
    // Why the open folder could not be loaded, as a sentence shown in the
    // window; none when it loaded (an empty vault included).
    const std::optional<QString> &vaultLoadError() const { return m_vaultLoadError; }
    // A folder is named but not read yet: the status still holds the seed a
    // load starts with (not readable, no counts) and no load has failed. A
    // folder that cannot be read gets its load error when its load ends.
    bool isAwaitingFirstLoad() const
    {
        return m_vaultStatus.hasVault() && !m_vaultStatus.isReadable && !m_vaultLoadError;
    }
    void setVaultLoadError(const std::optional<QString> &error) { assign(m_vaultLoadError, error, Field::vaultLoadError); }

    const std::optional<CardFieldItem::ID> &selectedCardFieldItemID() const { return m_selectedCardFieldItemID; }
    void setSelectedCardFieldItemID(const std::optional<CardFieldItem::ID> &id)
    {
        assign(m_selectedCardFieldItemID, id, Field::selectedCardFieldItemID);
    }
    const std::optional<CardOperationError> &cardError() const { return m_cardError; }
    void setCardError(const std::optional<CardOperationError> &error) { assign(m_cardError, error, Field::cardError); }
    // Shows a new "Card Error" alert with this message.
    void reportCardError(const QString &message);

    const std::optional<QString> &selectedPlacementAnchorID() const { return m_selectedPlacementAnchorID; }
    void setSelectedPlacementAnchorID(const std::optional<QString> &id)
    {
        assign(m_selectedPlacementAnchorID, id, Field::selectedPlacementAnchorID);
    }
    const std::optional<MethodActionKind> &selectedPlacementAction() const { return m_selectedPlacementAction; }
    void setSelectedPlacementAction(const std::optional<MethodActionKind> &action)
    {
        assign(m_selectedPlacementAction, action, Field::selectedPlacementAction);
    }
    AnchorFinderMode anchorFinderMode() const { return m_anchorFinderMode; }
    void setAnchorFinderMode(AnchorFinderMode mode) { assign(m_anchorFinderMode, mode, Field::anchorFinderMode); }
    const QString &anchorFilterText() const { return m_anchorFilterText; }
    void setAnchorFilterText(const QString &text) { assign(m_anchorFilterText, text, Field::anchorFilterText); }
    const QString &mainBoxFilterText() const { return m_mainBoxFilterText; }
    void setMainBoxFilterText(const QString &text) { assign(m_mainBoxFilterText, text, Field::mainBoxFilterText); }

    // Counters only grow; a receiver acts when the value differs from the
    // last one it handled.
    int focusResetToken() const { return m_focusResetToken; }
    void requestFocusReset() { bump(m_focusResetToken, Field::focusResetToken); }
    int titleFocusToken() const { return m_titleFocusToken; }
    void requestTitleFocus() { bump(m_titleFocusToken, Field::titleFocusToken); }
    int mainBoxScrollRequest() const { return m_mainBoxScrollRequest; }
    int mainBoxRecenterRequest() const { return m_mainBoxRecenterRequest; }
    void requestRecenter() { bump(m_mainBoxRecenterRequest, Field::mainBoxRecenterRequest); }
    int indexTermFocusRequest() const { return m_indexTermFocusRequest; }
    void requestIndexTermFocus() { bump(m_indexTermFocusRequest, Field::indexTermFocusRequest); }

    const std::optional<QString> &pendingPlacedTitleFocusID() const { return m_pendingPlacedTitleFocusID; }
    void setPendingPlacedTitleFocusID(const std::optional<QString> &id)
    {
        assign(m_pendingPlacedTitleFocusID, id, Field::pendingPlacedTitleFocusID);
    }
    const QList<QString> &pinnedCardIDs() const { return m_pinnedCardIDs; }
    void setPinnedCardIDs(const QList<QString> &ids) { assign(m_pinnedCardIDs, ids, Field::pinnedCardIDs); }
    const QList<QString> &pinnedLiteratureNoteIDs() const { return m_pinnedLiteratureNoteIDs; }
    void setPinnedLiteratureNoteIDs(const QList<QString> &ids)
    {
        assign(m_pinnedLiteratureNoteIDs, ids, Field::pinnedLiteratureNoteIDs);
    }
    const std::optional<CardFieldItem::ID> &mainBoxScrollTargetID() const { return m_mainBoxScrollTargetID; }
    // Asks the result list to scroll to the item (a new request each time).
    void requestScroll(const std::optional<CardFieldItem::ID> &target);
    // Changes what the last scroll request aims at without a new request.
    void setMainBoxScrollTargetID(const std::optional<CardFieldItem::ID> &target)
    {
        assign(m_mainBoxScrollTargetID, target, Field::mainBoxScrollTargetID);
    }
    const std::optional<CardFieldItem::ID> &pendingBodyFocusID() const { return m_pendingBodyFocusID; }
    void setPendingBodyFocusID(const std::optional<CardFieldItem::ID> &id)
    {
        assign(m_pendingBodyFocusID, id, Field::pendingBodyFocusID);
    }
    MainBoxFocusMode mainBoxFocusMode() const { return m_mainBoxFocusMode; }
    void setMainBoxFocusMode(MainBoxFocusMode mode) { assign(m_mainBoxFocusMode, mode, Field::mainBoxFocusMode); }
    ContextRailTab selectedContextRailTab() const { return m_selectedContextRailTab; }
    void setSelectedContextRailTab(ContextRailTab tab)
    {
        assign(m_selectedContextRailTab, tab, Field::selectedContextRailTab);
    }
    const QString &bibQuery() const { return m_bibQuery; }
    void setBibQuery(const QString &text) { assign(m_bibQuery, text, Field::bibQuery); }
    const QString &indexQuery() const { return m_indexQuery; }
    void setIndexQuery(const QString &text) { assign(m_indexQuery, text, Field::indexQuery); }
    const QString &indexTermDraft() const { return m_indexTermDraft; }
    void setIndexTermDraft(const QString &text) { assign(m_indexTermDraft, text, Field::indexTermDraft); }
    const std::optional<PendingCardBodyInsertion> &pendingCardBodyInsertion() const
    {
        return m_pendingCardBodyInsertion;
    }
    void setPendingCardBodyInsertion(const std::optional<PendingCardBodyInsertion> &insertion)
    {
        assign(m_pendingCardBodyInsertion, insertion, Field::pendingCardBodyInsertion);
    }
    const std::optional<UnplacedCard> &inboxDeletionCandidate() const { return m_inboxDeletionCandidate; }
    void setInboxDeletionCandidate(const std::optional<UnplacedCard> &card)
    {
        assign(m_inboxDeletionCandidate, card, Field::inboxDeletionCandidate);
    }
    const std::optional<PendingLiteratureNote> &pendingLiteratureDeletionCandidate() const
    {
        return m_pendingLiteratureDeletionCandidate;
    }
    void setPendingLiteratureDeletionCandidate(const std::optional<PendingLiteratureNote> &note)
    {
        assign(m_pendingLiteratureDeletionCandidate, note, Field::pendingLiteratureDeletionCandidate);
    }
    bool isVaultHealthCheckPresented() const { return m_isVaultHealthCheckPresented; }
    void setVaultHealthCheckPresented(bool presented)
    {
        assign(m_isVaultHealthCheckPresented, presented, Field::isVaultHealthCheckPresented);
    }
    bool isCheckingVaultHealth() const { return m_isCheckingVaultHealth; }
    void setCheckingVaultHealth(bool checking) { assign(m_isCheckingVaultHealth, checking, Field::isCheckingVaultHealth); }
    const std::optional<VaultHealthReport> &vaultHealthReport() const { return m_vaultHealthReport; }
    void setVaultHealthReport(const std::optional<VaultHealthReport> &report)
    {
        assign(m_vaultHealthReport, report, Field::vaultHealthReport);
    }
    // Why the latest check ended without a report, as a sentence for the
    // sheet; absent while a check runs or once one reported.
    const std::optional<QString> &vaultHealthCheckFailure() const { return m_vaultHealthCheckFailure; }
    void setVaultHealthCheckFailure(const std::optional<QString> &failure)
    {
        assign(m_vaultHealthCheckFailure, failure, Field::vaultHealthCheckFailure);
    }
    const std::optional<QUuid> &vaultHealthRequestID() const { return m_vaultHealthRequestID; }
    void setVaultHealthRequestID(const std::optional<QUuid> &id)
    {
        assign(m_vaultHealthRequestID, id, Field::vaultHealthRequestID);
    }
    // When the window last wrote a card itself, in milliseconds since the
    // epoch on the wall clock; the distant past (the smallest value) at first.
    qint64 lastEditorMutationAt() const { return m_lastEditorMutationAt; }
    void setLastEditorMutationAt(qint64 msecsSinceEpoch)
    {
        assign(m_lastEditorMutationAt, msecsSinceEpoch, Field::lastEditorMutationAt);
    }
    bool hasLoadedInitialVault() const { return m_hasLoadedInitialVault; }
    void setHasLoadedInitialVault(bool loaded) { assign(m_hasLoadedInitialVault, loaded, Field::hasLoadedInitialVault); }

    const VaultReloadGeneration &reloadGeneration() const { return m_reloadGeneration; }
    // Stores a fresh request id: from now on only a result carrying it may
    // be applied.
    QUuid beginReloadRequest();
    bool isCurrentReloadRequest(const QUuid &requestID) const
    {
        return m_reloadGeneration.isCurrentReloadRequest(requestID);
    }
    // The reload-generation rule: a result is applied only while its
    // request is current and the open folder is the one it was started for
    // (two absent folders count as equal).
    bool mayApplyResult(const QUuid &requestID, const std::optional<QString> &folderURL) const
    {
        return isCurrentReloadRequest(requestID) && m_vaultStatus.url == folderURL;
    }
    bool isRefreshingVault() const { return m_isRefreshingVault; }
    void setRefreshingVault(bool refreshing) { assign(m_isRefreshingVault, refreshing, Field::isRefreshingVault); }
    // The long work the window shows, none when nothing long runs.
    const std::optional<WorkProgress> &workProgress() const { return m_workProgress; }
    void setWorkProgress(const std::optional<WorkProgress> &progress)
    {
        assign(m_workProgress, progress, Field::workProgress);
    }

    // Selection accessors: the selection as resolved in the current index,
    // none when nothing is selected or the id does not resolve.
    std::optional<ZettelCard> selectedZettelCard() const;
    std::optional<UnplacedCard> selectedUnplacedCard() const;
    std::optional<LiteratureNote> selectedLiteratureNote() const;
    std::optional<PendingLiteratureNote> selectedPendingLiteratureNote() const;
    std::optional<CardFieldItem> selectedCardFieldItem() const;
    // The id and file of the first of the selected placed card, inbox card,
    // literature note and pending note that exists.
    struct ItemFile {
        CardFieldItem::ID id;
        QString fileURL;
        bool operator==(const ItemFile &) const = default;
    };
    std::optional<ItemFile> selectedItemFile() const;
    // The pins as item ids, unresolved: placed, then literature, in pin order.
    QList<CardFieldItem::ID> pinnedItemIDs() const;
    // The pins that resolve in the index, in the same order.
    QList<CardFieldItem> pinnedItems() const;
    // The selection as the rail's selected placed card.
    std::optional<QString> placedSelection() const;
    // Writing none clears any selection; an id selects that placed card and
    // resets the focus.
    void setPlacedSelection(const std::optional<QString> &cardID);

    // The Main Box selection: a placed id also becomes the placement anchor;
    // a placed or inbox selection moves the rail from Vault to Nearby.
    void setSelectedItemID(const std::optional<CardFieldItem::ID> &id);
    // Selects a placed card as the anchor too, moves the rail from Vault to
    // Nearby and clears the window's focus.
    void selectPlacedCardResettingFocus(const QString &cardID);
    // The same without the focus reset.
    void selectPlacedCard(const QString &cardID);
    // Opens the placed card with this address (letter case ignored);
    // reports "Card link target not found: " with the address otherwise.
    void openCardLinkTarget(const QString &address);
    // Opens the placed card or literature note of a map node and scrolls to it.
    void openVaultMapNode(const VaultMapNodeID &node);

signals:
    void changed(sarvinel::WorkbenchState::Field field);

private:
    template <typename T>
    void assign(T &slot, const T &value, Field field)
    {
        if (slot == value)
            return;
        slot = value;
        emit changed(field);
    }
    void bump(int &counter, Field field)
    {
        ++counter;
        emit changed(field);
    }

    bool m_isContextVisible = true;
    VaultStatus m_vaultStatus;
    std::optional<QString> m_vaultLoadError;
    VaultIndex m_vaultIndex;
    std::optional<CardFieldItem::ID> m_selectedCardFieldItemID;
    std::optional<CardOperationError> m_cardError;
    std::optional<QString> m_selectedPlacementAnchorID;
    std::optional<MethodActionKind> m_selectedPlacementAction;
    AnchorFinderMode m_anchorFinderMode = AnchorFinderMode::suggestions;
    QString m_anchorFilterText;
    QString m_mainBoxFilterText;
    int m_focusResetToken = 0;
    int m_titleFocusToken = 0;
    std::optional<QString> m_pendingPlacedTitleFocusID;
    QList<QString> m_pinnedCardIDs;
    QList<QString> m_pinnedLiteratureNoteIDs;
    std::optional<CardFieldItem::ID> m_mainBoxScrollTargetID;
    int m_mainBoxScrollRequest = 0;
    int m_mainBoxRecenterRequest = 0;
    std::optional<CardFieldItem::ID> m_pendingBodyFocusID;
    MainBoxFocusMode m_mainBoxFocusMode = MainBoxFocusMode::search;
    ContextRailTab m_selectedContextRailTab = ContextRailTab::vault;
    QString m_bibQuery;
    QString m_indexQuery;
    QString m_indexTermDraft;
    int m_indexTermFocusRequest = 0;
    std::optional<PendingCardBodyInsertion> m_pendingCardBodyInsertion;
    std::optional<UnplacedCard> m_inboxDeletionCandidate;
    std::optional<PendingLiteratureNote> m_pendingLiteratureDeletionCandidate;
    bool m_isVaultHealthCheckPresented = false;
    bool m_isCheckingVaultHealth = false;
    std::optional<VaultHealthReport> m_vaultHealthReport;
    std::optional<QString> m_vaultHealthCheckFailure;
    std::optional<QUuid> m_vaultHealthRequestID;
    qint64 m_lastEditorMutationAt = std::numeric_limits<qint64>::min();
    bool m_hasLoadedInitialVault = false;
    VaultReloadGeneration m_reloadGeneration;
    bool m_isRefreshingVault = false;
    std::optional<WorkProgress> m_workProgress;
};

// A status naming `folderURL` before anything of it is known: not readable,
// no cards folder, zero counts.
VaultStatus unloadedVaultStatus(const QString &folderURL);

} // namespace sarvinel
