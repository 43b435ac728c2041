#include "map/VaultMapWorkspace.h"

#include "map/VaultMapNodeFrames.h"
#include "map/VaultMapNodeGeometry.h"
#include "model/RenamedItemLookup.h"

#include <QDir>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace sarvinel {

namespace {

// The cleanup runs a little after the motion's nominal end, so the last
// frames show the target at rest before the ticking stops.
constexpr int motionCleanupMilliseconds = 460;

} // namespace

QString VaultMapWorkspace::defaultVaultName()
{
    return QStringLiteral("Duduradiduza");
}

QRectF VaultMapWorkspace::diskRect(QSizeF size)
{
    const double side = std::max(std::min(size.width(), size.height()) - 72, 240.0);
    return {(size.width() - side) / 2, (size.height() - side) / 2, side, side};
}

double VaultMapWorkspace::steadyClockSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

VaultMapWorkspace::VaultMapWorkspace(VaultMapSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_reduceMotion(QSettings().value(QLatin1String(reduceMotionSettingsKey), false).toBool())
{
    connect(&m_session, &VaultMapSession::displayModelChanged, this, &VaultMapWorkspace::reconcileDisplayModel);
    connect(&m_session, &VaultMapSession::focusRequestChanged, this, [this] {
        if (m_session.focusRequest())
            applyFocusRequest(*m_session.focusRequest());
    });
    connect(&m_session, &VaultMapSession::pinnedCardIDsChanged, this, &VaultMapWorkspace::changed);
    connect(&m_session, &VaultMapSession::vaultURLChanged, this, &VaultMapWorkspace::changed);
}

std::optional<VaultMapDisplayNodeID> VaultMapWorkspace::visibleLinkNodeID() const
{
    if (!m_showsOutboundLinks && !m_showsInboundLinks)
        return std::nullopt;
    return m_lockedLinkNodeID ? *m_lockedLinkNodeID : m_focusedNodeID;
}

QSet<VaultMapDisplayNodeID> VaultMapWorkspace::pinnedNodeIDs() const
{
    QSet<VaultMapDisplayNodeID> pinned;
    if (!m_showsPinnedCards)
        return pinned;
    for (const QString &cardID : m_session.pinnedCardIDs())
        pinned.insert(VaultMapDisplayNodeID::placed(cardID));
    return pinned;
}

bool VaultMapWorkspace::showsNoPlacedCards() const
{
    return m_session.displayModel().nodes.size() <= 1;
}

QString VaultMapWorkspace::vaultName() const
{
    if (!m_session.vaultURL())
        return defaultVaultName();
    const QString path = QDir::cleanPath(*m_session.vaultURL());
    return path.section(QLatin1Char('/'), -1);
}

VaultMapPresentedFrame VaultMapWorkspace::presentedFrame() const
{
    const double time = now();
    // Once its time is over a motion shows its target, which is the settled
    // view: shown from the settled anchor, which keeps its precision.
    if (m_focusMotion && m_focusMotion->isMovingAt(time)) {
        VaultMapPresentedFrame frame = presentedVaultMapFrame(m_focusMotion, m_settledTransform, time);
        frame.anchorNodeID = m_motionAnchorNodeID;
        return frame;
    }
    return {m_settledTransform, false, m_anchorNodeID};
}

VaultMapCanvasInput VaultMapWorkspace::canvasInput(QSizeF size, const VaultMapPresentedFrame &frame) const
{
    VaultMapCanvasInput input;
    input.model = m_session.displayModel();
    input.diskRect = diskRect(size);
    input.vaultName = vaultName();
    input.transform = frame.transform;
    input.anchorNodeID = frame.anchorNodeID;
    input.focusedNodeID = m_focusedNodeID;
    input.visibleLinkNodeID = visibleLinkNodeID();
    input.showsOutboundLinks = m_showsOutboundLinks;
    input.showsInboundLinks = m_showsInboundLinks;
    input.pinnedCardNodeIDs = pinnedNodeIDs();
    input.showsPinnedCardLinks = m_showsPinnedCards && m_showsPinnedCardLinks;
    input.isMoving = frame.isMoving;
    return input;
}

VaultMapDisplayNodeID VaultMapWorkspace::anchorFor(const VaultMapDisplayNodeID &nodeID) const
{
    if (nodeID == m_anchorNodeID || nodeID.isOrigin())
        return nodeID;
    const auto &nodesByID = m_session.displayModel().nodesByID;
    const auto anchor = nodesByID.constFind(m_anchorNodeID);
    // Base positions serve while both the view left and the one reached lie
    // near the origin.
    const bool leavesShallow = m_anchorNodeID.isOrigin()
        || (anchor != nodesByID.cend() && vaultMapNodeIsShallow(*anchor));
    if (leavesShallow && vaultMapNodeIsShallow(nodesByID.value(nodeID)))
        return VaultMapDisplayNodeID::origin();
    return nodeID;
}

void VaultMapWorkspace::focusNode(const VaultMapDisplayNodeID &nodeID, const std::optional<VaultMapPresentedFrame> &start)
{
    const auto &nodesByID = m_session.displayModel().nodesByID;
    if (!nodesByID.contains(nodeID))
        return;
    const VaultMapPresentedFrame from = start.value_or(VaultMapPresentedFrame{m_settledTransform, false, m_anchorNodeID});
    const VaultMapDisplayNodeID anchor = anchorFor(nodeID);
    // Seen from the origin the node is brought to the centre as base
    // positions place it; seen from itself it is already there.
    const VaultMapHyperbolicTransform target = anchor.isOrigin()
        ? VaultMapHyperbolicTransform::centering(nodeID, nodesByID).value_or(VaultMapHyperbolicTransform::identity())
        : VaultMapHyperbolicTransform::identity();
    // The same view seen from the anchor the glide starts in.
    VaultMapHyperbolicTransform targetFromStart = target;
    if (from.anchorNodeID != anchor) {
        const auto frame = vaultMapRelativeFrame(anchor, from.anchorNodeID, nodesByID);
        targetFromStart = frame ? target.composedWithoutLimit(*frame) : from.transform;
    }
    m_focusedNodeID = nodeID;
    rememberFocusedCard();
    m_anchorNodeID = anchor;
    m_settledTransform = target;
    if (m_reduceMotion || from.transform == targetFromStart) {
        m_focusMotion.reset();
    } else {
        m_motionAnchorNodeID = from.anchorNodeID;
        m_focusMotion =
            VaultMapFocusMotion{from.transform, targetFromStart, now(), VaultMapFocusMotion::standardDuration};
        // Several cleanups may be pending; only the one of the latest focus
        // change finds its node and target still in place.
        QTimer::singleShot(motionCleanupMilliseconds, this, [this, nodeID, target] {
            if (m_focusedNodeID == nodeID && m_settledTransform == target) {
                m_focusMotion.reset();
                emit changed();
            }
        });
    }
    emit changed();
}

void VaultMapWorkspace::pickNode(QPointF location, QSizeF size, const VaultMapPresentedFrame &displayed)
{
    const QRectF disk = diskRect(size);
    if (!disk.contains(location))
        return;
    // Nodes are hit where this frame drew them.
    const VaultMapCanvasInput input = canvasInput(size, displayed);
    std::vector<QPointF> diskPoints;
    diskPoints.reserve(size_t(input.model.nodes.size()));
    for (const VaultMapNodeRecord &record : vaultMapNodeRecords(input))
        diskPoints.push_back(record.diskPoint);
    const auto hit = hitTestVaultMapNodeAt(input.model.nodes, diskPoints, location, disk);
    if (hit)
        focusNode(hit->node.id, displayed);
}

void VaultMapWorkspace::goHome()
{
    focusNode(VaultMapDisplayNodeID::origin());
}

void VaultMapWorkspace::openFocusedCard()
{
    m_session.requestOpenNode(m_focusedNodeID);
}

void VaultMapWorkspace::reload()
{
    m_session.reload();
    focusNode(VaultMapDisplayNodeID::origin());
}

void VaultMapWorkspace::setShowsInboundLinks(bool shows)
{
    m_showsInboundLinks = shows;
    releaseLinkLockIfNoOverlay();
    emit changed();
}

void VaultMapWorkspace::setShowsOutboundLinks(bool shows)
{
    m_showsOutboundLinks = shows;
    releaseLinkLockIfNoOverlay();
    emit changed();
}

void VaultMapWorkspace::setLinksLocked(bool locked)
{
    if (!m_showsOutboundLinks && !m_showsInboundLinks)
        m_lockedLinkNodeID.reset();
    else if (locked)
        m_lockedLinkNodeID = m_focusedNodeID;
    else
        m_lockedLinkNodeID.reset();
    emit changed();
}

void VaultMapWorkspace::setShowsPinnedCards(bool shows)
{
    m_showsPinnedCards = shows;
    if (!shows)
        m_showsPinnedCardLinks = false;
    emit changed();
}

void VaultMapWorkspace::setShowsPinnedCardLinks(bool shows)
{
    m_showsPinnedCardLinks = shows;
    emit changed();
}

void VaultMapWorkspace::appear()
{
    if (m_session.focusRequest())
        applyFocusRequest(*m_session.focusRequest());
}

void VaultMapWorkspace::applyFocusRequest(const VaultMapFocusRequest &request)
{
    // Numbers are compared for equality only: a lower number is a new
    // request too.
    if (request.sequence == m_appliedFocusRequestSequence)
        return;
    const bool known = m_session.displayModel().nodesByID.contains(request.nodeID);
    focusNode(known ? request.nodeID : VaultMapDisplayNodeID::origin());
    applyRequestedLinkOverlay(request.linkOverlay);
    // Recorded even when the card was missing, so a later model does not
    // bring the request back.
    m_appliedFocusRequestSequence = request.sequence;
    emit changed();
}

void VaultMapWorkspace::applyRequestedLinkOverlay(const std::optional<VaultMapRequestedLinkOverlay> &overlay)
{
    if (!overlay)
        return;
    m_showsInboundLinks = *overlay == VaultMapRequestedLinkOverlay::inbound;
    m_showsOutboundLinks = *overlay == VaultMapRequestedLinkOverlay::outbound;
    m_lockedLinkNodeID.reset();
}

void VaultMapWorkspace::releaseLinkLockIfNoOverlay()
{
    if (!m_showsOutboundLinks && !m_showsInboundLinks)
        m_lockedLinkNodeID.reset();
}

void VaultMapWorkspace::rememberFocusedCard()
{
    const std::optional<ZettelCard> card
        = m_focusedNodeID.isOrigin() ? std::nullopt : m_session.vaultIndex().card(m_focusedNodeID.cardID);
    m_focusedCardUUID = card && card->uuid ? card->uuid->trimmed().toLower() : QString();
}

std::optional<VaultMapDisplayNodeID> VaultMapWorkspace::focusedCardRenamedTo() const
{
    if (m_focusedNodeID.isOrigin() || m_focusedCardUUID.isEmpty())
        return std::nullopt;
    const ZettelCard *renamed = renamedItemInFolder(
        m_session.vaultIndex().cards(), m_focusedNodeID.cardID,
        [this](const ZettelCard &card) { return card.uuid && card.uuid->trimmed().toLower() == m_focusedCardUUID; },
        [](const ZettelCard &card) { return card.id; });
    if (!renamed)
        return std::nullopt;
    const VaultMapDisplayNodeID node = VaultMapDisplayNodeID::placed(renamed->id);
    if (!m_session.displayModel().nodesByID.contains(node))
        return std::nullopt;
    return node;
}

void VaultMapWorkspace::reconcileDisplayModel()
{
    const auto &nodesByID = m_session.displayModel().nodesByID;
    if (!nodesByID.contains(m_focusedNodeID)) {
        if (const std::optional<VaultMapDisplayNodeID> renamed = focusedCardRenamedTo()) {
            // A save of its title, or another program, renamed the card's
            // file: the card is still there and keeps the focus, and the
            // lock of its links. The view jumps to it, centred as before.
            if (m_anchorNodeID == m_focusedNodeID)
                m_anchorNodeID = *renamed;
            if (m_lockedLinkNodeID == m_focusedNodeID)
                m_lockedLinkNodeID = *renamed;
            m_focusedNodeID = *renamed;
            m_focusMotion.reset();
        } else {
            // The focused card is gone: back to the origin at once, without a
            // glide from a place that no longer exists.
            m_focusedNodeID = VaultMapDisplayNodeID::origin();
            m_anchorNodeID = VaultMapDisplayNodeID::origin();
            m_settledTransform = VaultMapHyperbolicTransform::identity();
            m_focusMotion.reset();
        }
    }
    rememberFocusedCard();
    if (m_anchorNodeID.isOrigin()) {
        // Seen from the origin the focus is centred from its base position,
        // which a model with cards added or removed moves: it is centred
        // again, at once (a glide would start from a place that moved too).
        const VaultMapHyperbolicTransform target
            = VaultMapHyperbolicTransform::centering(m_focusedNodeID, nodesByID)
                  .value_or(VaultMapHyperbolicTransform::identity());
        if (!(target == m_settledTransform)) {
            m_settledTransform = target;
            m_focusMotion.reset();
        }
    }
    // A glide seen from a card that is gone ends at once.
    if (m_focusMotion && !nodesByID.contains(m_motionAnchorNodeID))
        m_focusMotion.reset();
    if (m_lockedLinkNodeID && !nodesByID.contains(*m_lockedLinkNodeID))
        m_lockedLinkNodeID.reset();
    if (m_session.focusRequest())
        applyFocusRequest(*m_session.focusRequest());
    emit changed();
}

} // namespace sarvinel
