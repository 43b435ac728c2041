/*
 * Passes the workbench's selected placed card on to two other sessions, using those given at
 * construction or, failing that, the shared ones. Adding to the assembly stops early without a
 * vault or a card, while opening the map falls back to the origin.
 */
#include "workbench/SecondaryWindowCommands.h"

#include "assembly/WritingAssemblySession.h"
#include "map/VaultMapSession.h"
#include "workbench/CommandFrame.h"
#include "workbench/WorkbenchState.h"

namespace sarvinel {

SecondaryWindowCommands::SecondaryWindowCommands(WorkbenchState &state, CommandFrame &frame, SecondaryWindows windows,
    QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_frame(frame)
    , m_windows(std::move(windows))
{
}

void SecondaryWindowCommands::addSelectedCardToWritingAssembly()
{
    const std::optional<QString> vaultURL
        = m_frame.requireOpenVault(tr("Open a vault before adding a card to Writing Assembly."));
    if (!vaultURL)
        return;
    const std::optional<ZettelCard> card = m_state.selectedZettelCard();
    if (!card) {
        m_frame.failPrecondition(tr("Select a placed Zettel card before adding it to Writing Assembly."));
        return;
    }
    WritingAssemblySession &session
        = m_windows.writingAssembly ? *m_windows.writingAssembly : WritingAssemblySession::shared();
    // The workbench's vault and index go in first, so the session has them when the card arrives.
    session.setVault(*vaultURL, m_state.vaultIndex());
    session.addCardToPool(*card);
}

void SecondaryWindowCommands::openVaultMap()
{
    const std::optional<ZettelCard> card = m_state.selectedZettelCard();
    VaultMapSession &session = m_windows.vaultMap ? *m_windows.vaultMap : VaultMapSession::shared();
    session.requestFocus(card ? VaultMapDisplayNodeID::placed(card->id) : VaultMapDisplayNodeID::origin());
    // Calling an empty std::function throws, so without an opener only the focus request is made.
    if (m_windows.openVaultMapWindow)
        m_windows.openVaultMapWindow();
}

} // namespace sarvinel
