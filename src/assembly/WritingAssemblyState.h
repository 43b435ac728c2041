#pragma once

#include "assembly/WritingAssemblyBoard.h"

#include <QList>
#include <QString>

namespace sarvinel {

// Everything the Writing Assembly keeps for one vault, as stored in
// ".duduradiduza/writing-assemblies.json".
struct WritingAssemblyState {
    // In the order of the board list; a new board is appended.
    QList<WritingAssemblyBoard> boards;
    // The board the window shows.
    QString activeBoardID;

    // One board "Assembly 1" with a new id, empty, active.
    static WritingAssemblyState makeDefault();

    bool operator==(const WritingAssemblyState &) const = default;
};

} // namespace sarvinel
