#pragma once

#include "index/VaultIndex.h"
#include "platform/BackgroundWork.h"
#include "search/CardFieldItem.h"
#include "vault/VaultSession.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace sarvinel {

class WorkbenchState;
class WorkbenchSessions;

// What a load hands back to the main thread.
struct LoadedVault {
    VaultStatus status;
    VaultIndex index;
    // The item to select, before it is resolved against `index`.
    std::optional<CardFieldItem::ID> selectedID;
    QList<QString> pinnedCardIDs;           // in saved order
    QList<QString> pinnedLiteratureNoteIDs; // in saved order
    // Why the starter card of an empty vault could not be written.
    std::optional<QString> bootstrapError;
    // Why the folder could not be loaded, as a sentence; a failed load holds
    // no card, yet is no empty vault (it gets no starter card).
    std::optional<QString> loadError;
};

// Whether the index holds no card of any of the four kinds.
bool holdsNoCard(const VaultIndex &index);

// Loads a whole vault, away from the main thread. A readable vault whose
// cards folder holds no Markdown file and that yields no card at all gets
// the starter inbox card, is read again and, unless a selection was asked
// for, selects that card. Never fails: an unreadable folder gives its status
// with the empty index, missing pins give empty lists.
LoadedVault loadVaultSnapshot(const QString &vaultURL, const std::optional<CardFieldItem::ID> &selection,
    const QDateTime &now = QDateTime::currentDateTimeUtc());

// A vault's load started before the workbench that shows it exists: the
// launch vault loads while the application builds its window, which takes
// the outcome for its first load of that folder.
struct StartedVaultLoad {
    QString folderURL;
    BackgroundFuture<LoadedVault> outcome;
};

// Starts `loadVaultSnapshot` on the background work pool.
StartedVaultLoad startVaultLoad(
    const QString &vaultURL, const std::optional<CardFieldItem::ID> &selection = std::nullopt);

// The saved pins of the vault, resolved against `loaded.index` (saved order
// kept, pins of missing cards dropped, none saved: empty lists).
void loadSavedPins(LoadedVault &loaded, const QString &vaultURL);

// Installs a loaded vault into the workbench, in a fixed order: the starter
// card's error, the status and index, the two windows' sessions (the map
// first with the previous pins, then with the loaded ones), the pins, the
// selection re-resolved against the new index, the placement anchor (the
// selected placed card, else the index's preferred initial card), and a
// focus reset of the window.
void applyLoadedVault(WorkbenchState &state, WorkbenchSessions &sessions, const LoadedVault &loaded,
    const QString &vaultURL);

// Hands the vault to the Vault Map with the workbench's pins as they stand.
void publishVaultMapSession(const WorkbenchState &state, WorkbenchSessions &sessions, const QString &vaultURL,
    const VaultIndex &index);

} // namespace sarvinel
