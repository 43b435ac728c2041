#pragma once

#include "index/VaultIndex.h"
#include "index/VaultMapProjection.h"
#include "map/VaultMapDisplayModel.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace sarvinel {

// Which authored links of the focused card to show after focusing it.
enum class VaultMapRequestedLinkOverlay { inbound, outbound };

// A numbered request to move the map's focus; the map acts on each number
// once.
struct VaultMapFocusRequest {
    qint64 sequence = 0;
    VaultMapDisplayNodeID nodeID;
    std::optional<VaultMapRequestedLinkOverlay> linkOverlay;

    bool operator==(const VaultMapFocusRequest &) const = default;
};

// What the map shows of one vault, as a load builds it.
struct VaultMapVaultLoad {
    VaultIndex index;
    VaultMapDisplayModel displayModel;
    // Why the vault could not be read, as a sentence for the user; absent
    // when it was read.
    std::optional<QString> loadError;
};

// Reads the vault folder and builds its display model. Blocks; never
// throws: a vault that cannot be read gives the empty index, the origin
// alone and the error.
VaultMapVaultLoad loadVaultMapVault(const QString &vaultURL);

// The one state holder of the Vault Map window: the vault it shows (URL,
// index, display model), the cards pinned in the workbench, the latest
// focus request, and the map's requests to open a card in the main window.
// The workbench publishes every vault it loads or refreshes; the map can
// load a vault by itself and reload it from disk. Lives on the main thread;
// loads run in the background.
//
// Each field notifies on every assignment, equal value or not. A vault is
// set field by field (URL, index, model, pins), then `vaultPublished`
// follows, so a view that needs them together waits for that one. A load
// or reload that cannot read its vault replaces nothing: the session keeps
// what it shows and holds the error until a vault is shown again.
class VaultMapSession final : public QObject {
    Q_OBJECT

public:
    using Loader = std::function<VaultMapVaultLoad(const QString &vaultURL)>;

    // `loader` runs on a worker thread.
    explicit VaultMapSession(Loader loader = loadVaultMapVault, QObject *parent = nullptr);

    // The process-wide session, created on first use on the main thread.
    static VaultMapSession &shared();

    const std::optional<QString> &vaultURL() const { return m_vaultURL; }
    const VaultIndex &vaultIndex() const { return m_vaultIndex; }
    const VaultMapDisplayModel &displayModel() const { return m_displayModel; }
    const QSet<QString> &pinnedCardIDs() const { return m_pinnedCardIDs; }
    const std::optional<VaultMapFocusRequest> &focusRequest() const { return m_focusRequest; }
    // Why the latest load or reload failed; absent once a vault is shown.
    const std::optional<QString> &loadError() const { return m_loadError; }
    // The last focus-request number handed out; 0 before the first.
    qint64 nextFocusRequestSequence() const { return m_nextFocusRequestSequence; }

    // Pins the ids that name cards of the current index; always notifies.
    // The ids are kept as asked for: a reload pins those of its cards.
    void setPinnedCardIDs(const QList<QString> &cardIDs);

    // The workbench's publication of a vault it loaded or refreshed: its
    // own model, or one built now from the index's cards, and its pins. A
    // vault the workbench could not load is not shown as one without
    // cards: the session follows its folder, keeps what it shows and holds
    // the error.
    void publishVault(const QString &vaultURL, const VaultIndex &index,
        const std::optional<VaultMapDisplayModel> &displayModel, const QList<QString> &pinnedCardIDs,
        const std::optional<QString> &loadError = std::nullopt);

    // Loads the vault in the background and shows it with no pins. A load
    // that a later load or publication overtakes is dropped.
    void load(const QString &vaultURL);
    // Rebuilds the current vault in the background and pins the cards of
    // the pins asked for when it lands; dropped when another vault is shown
    // meanwhile.
    void reload();

    // Takes the next request number and asks the map to focus the node.
    // `focusAboutToBeRequested` goes first.
    VaultMapFocusRequest requestFocus(
        const VaultMapDisplayNodeID &nodeID, std::optional<VaultMapRequestedLinkOverlay> linkOverlay = std::nullopt);

    // Asks the main window to open the node's card; nothing for the origin.
    void requestOpenNode(const VaultMapDisplayNodeID &nodeID);

signals:
    void vaultURLChanged();
    void vaultIndexChanged();
    void displayModelChanged();
    void pinnedCardIDsChanged();
    void focusRequestChanged();
    void loadErrorChanged();
    // Before each focus request, so that whoever feeds the session can
    // bring its vault up to date first: the map applies a request once,
    // against the model it holds then, and a card it does not hold yet
    // (just created or renamed) would leave it on its origin.
    void focusAboutToBeRequested();
    // After a vault was set whole, by a publication, a load or a reload.
    void vaultPublished();
    void openNodeRequested(const sarvinel::VaultMapNodeID &nodeID);

private:
    void show(const QString &vaultURL, const VaultIndex &index, const VaultMapDisplayModel &displayModel,
        const QList<QString> &pinnedCardIDs);
    // Shows a load's vault, or records its error and keeps what is shown.
    void showLoaded(const QString &vaultURL, const VaultMapVaultLoad &result, const QList<QString> &pinnedCardIDs);
    // Runs the loader off the main thread and hands its result to `apply`
    // on the main thread, unless the session is gone by then.
    void startLoad(const QString &vaultURL, std::function<void(const VaultMapVaultLoad &)> apply);
    void setLoadError(const std::optional<QString> &error);

    Loader m_loader;
    std::optional<QString> m_vaultURL;
    VaultIndex m_vaultIndex;
    VaultMapDisplayModel m_displayModel;
    QSet<QString> m_pinnedCardIDs;
    // The pins last asked for, cards of the current index or not.
    QList<QString> m_askedPinnedCardIDs;
    std::optional<VaultMapFocusRequest> m_focusRequest;
    std::optional<QString> m_loadError;
    qint64 m_nextFocusRequestSequence = 0;
    // Counts the loads started and the publications: a load applies only
    // while nothing newer has begun to set the vault.
    quint64 m_vaultGeneration = 0;
};

} // namespace sarvinel
