#pragma once

#include "index/VaultIndex.h"
#include "model/CardKinds.h"
#include "model/MethodActionProposal.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace sarvinel {

class CommandFrame;
class WorkbenchState;

// What the new-card commands ask of the desktop; tests put their own in.
struct NewCardServices {
    // The clipboard's plain text (empty when it holds none).
    std::function<QString()> clipboardText;
    // Gives the body editor the chance to open the reference under the
    // pointer or at the caret; true when it opened one.
    std::function<bool()> openReferenceAtPointerOrCaret;
    // Puts the keyboard into the selected placed card's title.
    std::function<void()> focusTitle;
    // Shows the file selected in the file manager.
    std::function<void(const QString &path)> revealInFileManager;

    // The system clipboard; no reference opener (the window sets it).
    static NewCardServices standard(std::function<void()> focusTitle,
        std::function<void(const QString &path)> revealInFileManager);
};

// Writes a new, empty placed card named after `proposal` into the vault's
// card root and returns it as read back. Refuses a taken file name.
ZettelCard writeMainBoxZettel(const QString &vaultURL, const MethodActionProposal &proposal, const QDateTime &now);

// The commands that bring a new card into the vault: a placed card under
// or beside the selected one, and an inbox card from the filter text or the
// clipboard. Each leaves the new card selected with the keyboard in it.
class NewCardCommands final : public QObject {
    Q_OBJECT

public:
    NewCardCommands(WorkbenchState &state, CommandFrame &frame, NewCardServices services, QObject *parent = nullptr);

    // "Under This": unless the body editor opens a reference, a new card one
    // level below the selected placed card. Silent without a proposal.
    void createContinueCommand();
    // "Beside This": a new card on the selected placed card's level.
    void createSiblingCommand();
    void createMainBoxZettel(const MethodActionProposal &proposal);
    // Return on a filter that finds nothing: an inbox card titled by it.
    void createInboxCard(const QString &text);
    void createInboxFromClipboard();
    // Shows the selected card's or literature note's file in the file manager.
    void revealCurrentCardInFinder();
    // Proposes the text, its blanks folded, as the Index term for the
    // selected placed card and puts the keyboard into the rail's term field.
    // Writes nothing; silent without a placed card or text.
    void stageSelectionForIndex(const QString &text);

    void setOpenReferenceAtPointerOrCaret(std::function<bool()> open)
    {
        m_services.openReferenceAtPointerOrCaret = std::move(open);
    }

    // Delay before the new placed card's title takes the keyboard.
    static constexpr int titleFocusDelayMs = 100;

private:
    std::optional<MethodActionProposals> proposalsForSelection() const;
    void runInboxCardCommand(const QString &vaultURL, const QString &title, const QString &body);
    void selectCreatedInboxCardAfterRefresh(const VaultIndex &index, const UnplacedCard &written);

    WorkbenchState &m_state;
    CommandFrame &m_frame;
    NewCardServices m_services;
};

} // namespace sarvinel
