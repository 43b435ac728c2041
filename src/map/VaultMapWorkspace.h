#pragma once

#include "map/VaultMapCanvasScene.h"
#include "map/VaultMapFocusMotion.h"
#include "map/VaultMapSession.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

namespace sarvinel {

// The interaction state of the Vault Map window over the shared session:
// the node in focus and the transform that centres it, the running focus
// motion, the link and pin overlays and the link lock, and the last focus
// request applied. Every focus change, whatever its source, goes through
// `focusNode`. Reads and writes no files; reloading is the session's job.
// Lives on the main thread; `changed` follows every change of what the
// map shows.
class VaultMapWorkspace final : public QObject {
    Q_OBJECT

public:
    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;

    // The settings key that makes every focus change jump instead of glide.
    static constexpr char reduceMotionSettingsKey[] = "vaultMap.reduceMotion";
    // The vault name shown while the session names no folder.
    static QString defaultVaultName();
    // The square the disk fills in a map area of `size`: 72 points smaller
    // than the shorter side, never below 240, centred (so it may overflow).
    static QRectF diskRect(QSizeF size);
    static double steadyClockSeconds();

    explicit VaultMapWorkspace(VaultMapSession &session, QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }
    bool reduceMotion() const { return m_reduceMotion; }

    VaultMapSession &session() const { return m_session; }
    const VaultMapDisplayNodeID &focusedNodeID() const { return m_focusedNodeID; }
    // The node in whose frame the settled transform is given: the origin
    // (base positions) unless the focus lies deep in the tree, then the
    // focused node itself.
    const VaultMapDisplayNodeID &anchorNodeID() const { return m_anchorNodeID; }
    const VaultMapHyperbolicTransform &settledTransform() const { return m_settledTransform; }
    const std::optional<VaultMapFocusMotion> &focusMotion() const { return m_focusMotion; }
    bool showsOutboundLinks() const { return m_showsOutboundLinks; }
    bool showsInboundLinks() const { return m_showsInboundLinks; }
    bool showsPinnedCards() const { return m_showsPinnedCards; }
    bool showsPinnedCardLinks() const { return m_showsPinnedCardLinks; }
    const std::optional<VaultMapDisplayNodeID> &lockedLinkNodeID() const { return m_lockedLinkNodeID; }
    qint64 appliedFocusRequestSequence() const { return m_appliedFocusRequestSequence; }

    // None while both link overlays are off; else the locked node, else the
    // focused one.
    std::optional<VaultMapDisplayNodeID> visibleLinkNodeID() const;
    // The pinned cards' nodes while pins are shown; else empty.
    QSet<VaultMapDisplayNodeID> pinnedNodeIDs() const;
    bool linksLocked() const { return m_lockedLinkNodeID.has_value(); }
    // The model has no card to show (only the origin, or nothing).
    bool showsNoPlacedCards() const;
    QString vaultName() const;

    // The transform and moving flag of the frame shown now.
    VaultMapPresentedFrame presentedFrame() const;
    // What the canvas draws in a map area of `size` for `frame`.
    VaultMapCanvasInput canvasInput(QSizeF size, const VaultMapPresentedFrame &frame) const;

    // Moves the focus to the node, gliding from the frame `start` (by
    // default the settled one) unless motion is reduced or there is nowhere
    // to go. An id the model does not hold changes nothing. The glide runs
    // in the frame of the start's anchor, which it never leaves by more
    // than the transforms' reach, and settles in the target's.
    void focusNode(const VaultMapDisplayNodeID &nodeID, const std::optional<VaultMapPresentedFrame> &start = std::nullopt);
    // The end of a click or drag at `location` in the map area of `size`,
    // while `displayed` is drawn: focuses the node there, gliding on from
    // what is on screen. Outside the disk's square nothing happens.
    void pickNode(QPointF location, QSizeF size, const VaultMapPresentedFrame &displayed);

    // The toolbar's actions.
    void goHome();
    // Asks the main window to open the focused card; nothing for the origin.
    void openFocusedCard();
    void reload();
    void setShowsInboundLinks(bool shows);
    void setShowsOutboundLinks(bool shows);
    void setLinksLocked(bool locked);
    void setShowsPinnedCards(bool shows);
    void setShowsPinnedCardLinks(bool shows);

    // Applies the session's pending focus request; the view calls it when
    // the map appears.
    void appear();

signals:
    void changed();

private:
    void applyFocusRequest(const VaultMapFocusRequest &request);
    void applyRequestedLinkOverlay(const std::optional<VaultMapRequestedLinkOverlay> &overlay);
    void releaseLinkLockIfNoOverlay();
    void reconcileDisplayModel();
    double now() const { return m_clock(); }
    VaultMapDisplayNodeID anchorFor(const VaultMapDisplayNodeID &nodeID) const;
    // Notes the uuid of the card in focus as the index holds it now.
    void rememberFocusedCard();
    // The card in focus found again after its file was renamed: the one card
    // of the model now with the uuid it had, in the same folder. None for a
    // card without a uuid and for a card that is gone.
    std::optional<VaultMapDisplayNodeID> focusedCardRenamedTo() const;

    VaultMapSession &m_session;
    Clock m_clock = steadyClockSeconds;
    bool m_reduceMotion = false;
    VaultMapDisplayNodeID m_focusedNodeID = VaultMapDisplayNodeID::origin();
    // The trimmed, lower-cased uuid of the card in focus; empty for the
    // origin and for a card without one.
    QString m_focusedCardUUID;
    VaultMapDisplayNodeID m_anchorNodeID = VaultMapDisplayNodeID::origin();
    VaultMapHyperbolicTransform m_settledTransform;
    std::optional<VaultMapFocusMotion> m_focusMotion;
    // The frame the running motion's transforms are given in.
    VaultMapDisplayNodeID m_motionAnchorNodeID = VaultMapDisplayNodeID::origin();
    bool m_showsOutboundLinks = false;
    bool m_showsInboundLinks = false;
    bool m_showsPinnedCards = false;
    bool m_showsPinnedCardLinks = false;
    std::optional<VaultMapDisplayNodeID> m_lockedLinkNodeID;
    qint64 m_appliedFocusRequestSequence = 0;
};

} // namespace sarvinel
