#include "assembly/WritingAssemblyState.h"

#include "assembly/WritingAssemblyIDs.h"

namespace sarvinel {

WritingAssemblyState WritingAssemblyState::makeDefault()
{
    WritingAssemblyBoard board{newWritingAssemblyID(), QStringLiteral("Assembly 1"), {}, {}, 1.0};
    return WritingAssemblyState{{board}, board.id};
}

} // namespace sarvinel
