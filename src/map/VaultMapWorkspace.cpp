#include "map/VaultMapWorkspace.h"

#include "map/VaultMapNodeGeometry.h"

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
    return presentedVaultMapFrame(m_focusMotion, m_settledTransform, now());
}

VaultMapCanvasInput VaultMapWorkspace::canvasInput(QSizeF size, const VaultMapPresentedFrame &frame) const
{
    VaultMapCanvasInput input;
    input.model = m_session.displayModel();
    input.diskRect = diskRect(size);
    input.vaultName = vaultName();
    input.transform = frame.transform;
    input.focusedNodeID = m_focusedNodeID;
    input.visibleLinkNodeID = visibleLinkNodeID();
    input.showsOutboundLinks = m_showsOutboundLinks;
    input.showsInboundLinks = m_showsInboundLinks;
    input.pinnedCardNodeIDs = pinnedNodeIDs();
    input.showsPinnedCardLinks = m_showsPinnedCards && m_showsPinnedCardLinks;
    input.isMoving = frame.isMoving;
    return input;
}

void VaultMapWorkspace::focusNode(
    const VaultMapDisplayNodeID &nodeID, const std::optional<VaultMapHyperbolicTransform> &start)
{
    const auto &nodesByID = m_session.displayModel().nodesByID;
    if (!nodesByID.contains(nodeID))
        return;
    const VaultMapHyperbolicTransform from = start.value_or(m_settledTransform);
    const VaultMapHyperbolicTransform target =
        VaultMapHyperbolicTransform::centering(nodeID, nodesByID).value_or(VaultMapHyperbolicTransform::identity());
    m_focusedNodeID = nodeID;
    m_settledTransform = target;
    if (m_reduceMotion || from == target) {
        m_focusMotion.reset();
    } else {
        m_focusMotion = VaultMapFocusMotion{from, target, now(), VaultMapFocusMotion::standardDuration};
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

void VaultMapWorkspace::pickNode(QPointF location, QSizeF size, const VaultMapHyperbolicTransform &displayed)
{
    const QRectF disk = diskRect(size);
    if (!disk.contains(location))
        return;
    const auto hit =
        hitTestVaultMapNode(m_focusedNodeID, m_session.displayModel().nodes, location, disk, displayed);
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

void VaultMapWorkspace::reconcileDisplayModel()
{
    const auto &nodesByID = m_session.displayModel().nodesByID;
    if (!nodesByID.contains(m_focusedNodeID)) {
        // The focused card is gone: back to the origin at once, without a
        // glide from a place that no longer exists.
        m_focusedNodeID = VaultMapDisplayNodeID::origin();
        m_settledTransform = VaultMapHyperbolicTransform::identity();
        m_focusMotion.reset();
    }
    if (m_lockedLinkNodeID && !nodesByID.contains(*m_lockedLinkNodeID))
        m_lockedLinkNodeID.reset();
    if (m_session.focusRequest())
        applyFocusRequest(*m_session.focusRequest());
    emit changed();
}

} // namespace sarvinel
