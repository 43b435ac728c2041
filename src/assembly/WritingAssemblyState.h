#pragma once

#include "assembly/WritingAssemblyBoard.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace sarvinel {

class VaultIndex;

// Everything the Writing Assembly keeps for one vault, as stored in
// ".duduradiduza/writing-assemblies.json".
struct WritingAssemblyState {
    // In the order of the board list; a new board is appended.
    QList<WritingAssemblyBoard> boards;
    // The board the window shows.
    QString activeBoardID;

    // One board "Assembly 1" with a new id, empty, active.
    static WritingAssemblyState makeDefault();

    // The first board whose id is the active id (exact text), if any.
    std::optional<WritingAssemblyBoard> activeBoard() const;
    // Its position in `boards`, for changing it in place.
    std::optional<qsizetype> activeBoardIndex() const;

    // Appends an empty board with a new id and the title as given (not
    // trimmed) and makes it active.
    void createBoard(const QString &title);
    // Removes the active board unless it is the last one; the board that
    // followed it, or the new last board, becomes active.
    void deleteActiveBoard();
    // Renames the active board; the title is trimmed and a blank one becomes
    // "Untitled Assembly".
    void renameBoard(const QString &title);
    // Every board's references take their cards' current snapshots.
    void refreshCardReferences(const VaultIndex &index);
    // Every board's nested cards are laid out again.
    void layoutBoards(QSizeF cardSize);

    bool operator==(const WritingAssemblyState &) const = default;
};

} // namespace sarvinel
