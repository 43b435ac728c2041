/*
 * Keeps a vault's list of boards and finds the active one by id on each call, so creating or
 * deleting a board must set the id along with the list. When no board has that id, rename and
 * delete change nothing. Nothing here saves or emits a signal; that is left to the caller.
 */
#include "assembly/WritingAssemblyState.h"

#include "assembly/WritingAssemblyIDs.h"
#include "platform/TextTrimming.h"

namespace sarvinel {

WritingAssemblyState WritingAssemblyState::makeDefault()
{
    WritingAssemblyState state;
    state.createBoard(QStringLiteral("Assembly 1"));
    return state;
}

std::optional<qsizetype> WritingAssemblyState::activeBoardIndex() const
{
    for (qsizetype i = 0; i < boards.size(); ++i) {
        if (boards.at(i).id == activeBoardID)
            return i;
    }
    return std::nullopt;
}

std::optional<WritingAssemblyBoard> WritingAssemblyState::activeBoard() const
{
    const auto index = activeBoardIndex();
    // A copy: changes to it don't reach the state, so edits go through the index.
    return index ? std::optional<WritingAssemblyBoard>(boards.at(*index)) : std::nullopt;
}

void WritingAssemblyState::createBoard(const QString &title)
{
    boards.append(WritingAssemblyBoard{newWritingAssemblyID(), title, {}, {}, 1.0});
    activeBoardID = boards.last().id;
}

void WritingAssemblyState::deleteActiveBoard()
{
    const auto index = activeBoardIndex();
    // At least one board remains, so the position computed below can't be negative.
    if (boards.size() < 2 || !index)
        return;
    boards.removeAt(*index);
    // Of three boards, deleting position 2 gives min(2, 1) = 1, the new last; deleting 0 stays at
    // 0.
    activeBoardID = boards.at(std::min(*index, boards.size() - 1)).id;
}

void WritingAssemblyState::renameBoard(const QString &title)
{
    const auto index = activeBoardIndex();
    if (!index)
        return;
    const QString trimmed = trimBlanksAndLineEnds(title);
    boards[*index].title = trimmed.isEmpty() ? QStringLiteral("Untitled Assembly") : trimmed;
}

void WritingAssemblyState::refreshCardReferences(const VaultIndex &index)
{
    for (WritingAssemblyBoard &board : boards)
        board.refreshCardReferences(index);
}

void WritingAssemblyState::layoutBoards(QSizeF cardSize)
{
    for (WritingAssemblyBoard &board : boards)
        board.layoutSubtrees(cardSize);
}

} // namespace sarvinel
