/*
 * Passes vault publications on to two sessions, each with its own following flag and a slot for
 * one kept publication. Before the follow call, a newer publication replaces the kept one. The
 * follow call sets the flag, hands over what the slot holds and empties it; from then on
 * publications go straight to the session. The map's pins are stored apart from its slot.
 */
#include "app/SecondaryWindowSessions.h"

#include "assembly/WritingAssemblySession.h"
#include "map/VaultMapSession.h"

namespace sarvinel {

SecondaryWindowSessions::SecondaryWindowSessions(WritingAssemblySession &writingAssembly, VaultMapSession &vaultMap)
    : m_writingAssembly(writingAssembly)
    , m_vaultMap(vaultMap)
{
}

void SecondaryWindowSessions::setWritingAssemblyVault(const QString &vaultURL, const VaultIndex &index,
    const std::optional<QString> &loadError)
{
    if (m_followingWritingAssembly)
        m_writingAssembly.setVault(vaultURL, index, loadError);
    else
        m_keptWritingAssemblyVault = Publication{vaultURL, index, loadError};
}

void SecondaryWindowSessions::setVaultMapVault(const QString &vaultURL, const VaultIndex &index,
    const std::optional<QString> &loadError)
{
    if (m_followingVaultMap)
        m_vaultMap.publishVault(vaultURL, index, std::nullopt, m_vaultMapPins, loadError);
    else
        m_keptVaultMapVault = Publication{vaultURL, index, loadError};
}

void SecondaryWindowSessions::setVaultMapPinnedCardIDs(const QList<QString> &cardIDs)
{
    // Stored while following too, because each publication to the map passes the pins along with
    // the vault.
    m_vaultMapPins = cardIDs;
    if (m_followingVaultMap)
        m_vaultMap.setPinnedCardIDs(cardIDs);
}

void SecondaryWindowSessions::catchUpVaultMap(const QString &vaultURL, const VaultIndex &index)
{
    if (!m_followingVaultMap) {
        // Kept, not built: the window that opens now builds it once.
        m_keptVaultMapVault = Publication{vaultURL, index, std::nullopt};
        return;
    }
    // Building the model again for an index the map holds already would
    // cost every request for nothing; the index compares its shared data
    // first, so an unchanged one is recognised at once.
    if (m_vaultMap.vaultURL() != vaultURL || !(m_vaultMap.vaultIndex() == index))
        m_vaultMap.publishVault(vaultURL, index, std::nullopt, m_vaultMapPins);
}

void SecondaryWindowSessions::followWritingAssembly()
{
    if (m_followingWritingAssembly)
        return;
    m_followingWritingAssembly = true;
    if (m_keptWritingAssemblyVault)
        m_writingAssembly.setVault(m_keptWritingAssemblyVault->vaultURL, m_keptWritingAssemblyVault->index,
            m_keptWritingAssemblyVault->loadError);
    m_keptWritingAssemblyVault.reset();
}

void SecondaryWindowSessions::followVaultMap()
{
    if (m_followingVaultMap)
        return;
    // Set before the hand-over, so that a publication made during it goes to the session and not
    // into the slot emptied below.
    m_followingVaultMap = true;
    // With nothing kept, the map gets nothing here; pins stored earlier reach it with its first
    // publication or the next change of pins.
    if (m_keptVaultMapVault)
        m_vaultMap.publishVault(m_keptVaultMapVault->vaultURL, m_keptVaultMapVault->index, std::nullopt,
            m_vaultMapPins, m_keptVaultMapVault->loadError);
    m_keptVaultMapVault.reset();
}

} // namespace sarvinel
