#include "map/VaultMapSession.h"

#include "index/VaultIndexLoading.h"
#include "platform/BackgroundWork.h"
#include "platform/FileError.h"
#include "platform/Utf8File.h"

namespace sarvinel {

namespace {

VaultMapVaultLoad failedLoad(const QString &description)
{
    return {VaultIndex::empty(), buildVaultMapDisplayModel({}), description};
}

} // namespace

VaultMapVaultLoad loadVaultMapVault(const QString &vaultURL)
{
    if (std::optional<QString> error = vaultFolderAccessError(vaultURL))
        return failedLoad(*error);
    try {
        VaultIndex index = loadWorkingVaultIndex(vaultURL);
        VaultMapDisplayModel model = buildVaultMapDisplayModel(index.cards());
        return {std::move(index), std::move(model), std::nullopt};
    } catch (const FileError &error) {
        return failedLoad(error.description());
    } catch (const FileReadError &error) {
        return failedLoad(error.description());
    }
}

VaultMapSession::VaultMapSession(Loader loader, QObject *parent)
    : QObject(parent)
    , m_loader(std::move(loader))
    , m_vaultIndex(VaultIndex::empty())
    , m_displayModel(VaultMapDisplayModel::empty())
{
}

VaultMapSession &VaultMapSession::shared()
{
    static VaultMapSession session;
    return session;
}

void VaultMapSession::setPinnedCardIDs(const QList<QString> &cardIDs)
{
    m_askedPinnedCardIDs = cardIDs;
    QSet<QString> pinned;
    for (const QString &id : cardIDs) {
        if (m_vaultIndex.cardsByID().contains(id))
            pinned.insert(id);
    }
    m_pinnedCardIDs = std::move(pinned);
    emit pinnedCardIDsChanged();
}

void VaultMapSession::publishVault(const QString &vaultURL, const VaultIndex &index,
    const std::optional<VaultMapDisplayModel> &displayModel, const QList<QString> &pinnedCardIDs,
    const std::optional<QString> &loadError)
{
    // A load still running started before this publication and must not
    // replace it when it lands.
    ++m_vaultGeneration;
    if (loadError) {
        // A later reload reads the folder the workbench moved to.
        if (m_vaultURL != vaultURL) {
            m_vaultURL = vaultURL;
            emit vaultURLChanged();
        }
        setLoadError(loadError);
        return;
    }
    show(vaultURL, index, displayModel ? *displayModel : buildVaultMapDisplayModel(index.cards()), pinnedCardIDs);
}

void VaultMapSession::load(const QString &vaultURL)
{
    const quint64 generation = ++m_vaultGeneration;
    startLoad(vaultURL, [this, vaultURL, generation](const VaultMapVaultLoad &result) {
        if (generation != m_vaultGeneration)
            return;
        showLoaded(vaultURL, result, {});
    });
}

void VaultMapSession::reload()
{
    if (!m_vaultURL)
        return;
    const QString vaultURL = *m_vaultURL;
    startLoad(vaultURL, [this, vaultURL](const VaultMapVaultLoad &result) {
        // The same folder published again meanwhile still takes the
        // reload's newer reading.
        if (m_vaultURL != vaultURL)
            return;
        // The pins asked for now, not when the reload began: the workbench
        // may have pinned or unpinned cards while the folder was read.
        const QList<QString> pins = m_askedPinnedCardIDs;
        showLoaded(vaultURL, result, pins);
    });
}

VaultMapFocusRequest VaultMapSession::requestFocus(
    const VaultMapDisplayNodeID &nodeID, std::optional<VaultMapRequestedLinkOverlay> linkOverlay)
{
    emit focusAboutToBeRequested();
    ++m_nextFocusRequestSequence;
    m_focusRequest = VaultMapFocusRequest{m_nextFocusRequestSequence, nodeID, linkOverlay};
    emit focusRequestChanged();
    return *m_focusRequest;
}

void VaultMapSession::requestOpenNode(const VaultMapDisplayNodeID &nodeID)
{
    if (!nodeID.isOrigin())
        emit openNodeRequested(VaultMapNodeID::placed(nodeID.cardID));
}

void VaultMapSession::show(const QString &vaultURL, const VaultIndex &index,
    const VaultMapDisplayModel &displayModel, const QList<QString> &pinnedCardIDs)
{
    setLoadError(std::nullopt);
    m_vaultURL = vaultURL;
    emit vaultURLChanged();
    m_vaultIndex = index;
    emit vaultIndexChanged();
    m_displayModel = displayModel;
    emit displayModelChanged();
    setPinnedCardIDs(pinnedCardIDs);
    emit vaultPublished();
}

void VaultMapSession::startLoad(const QString &vaultURL, std::function<void(const VaultMapVaultLoad &)> apply)
{
    runInBackground<VaultMapVaultLoad>(
        this, [loader = m_loader, vaultURL] { return loader(vaultURL); },
        [apply](const VaultMapVaultLoad &result) { apply(result); },
        // A loader reports what it could not read in its result; anything
        // else it threw is shown as its own sentence.
        [apply](const QString &description) { apply(failedLoad(description)); });
}

void VaultMapSession::showLoaded(const QString &vaultURL, const VaultMapVaultLoad &result, const QList<QString> &pinnedCardIDs)
{
    // An unreadable vault is not shown as a vault without cards.
    if (result.loadError)
        setLoadError(result.loadError);
    else
        show(vaultURL, result.index, result.displayModel, pinnedCardIDs);
}

void VaultMapSession::setLoadError(const std::optional<QString> &error)
{
    if (error == m_loadError)
        return;
    m_loadError = error;
    emit loadErrorChanged();
}

} // namespace sarvinel
