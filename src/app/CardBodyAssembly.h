#pragma once

#include "card/EditableCardBody.h"
#include "search/CardFieldItem.h"

namespace sarvinel {

class Workbench;

// What the workbench hands the body pane of a shown item: the item's body,
// file and identifiers, the window's focus and insertion requests, and the
// actions (the body save of the item's kind first of all). Every action
// reads the workbench's live state when it runs and does nothing once the
// workbench is gone.
EditableCardBody::Inputs cardBodyInputs(Workbench &workbench, const CardFieldItem &item);

// The identifier of the body editor of an item: by kind, keyed by the
// placed card's address or the note's key.
QString cardBodyIdentifier(const CardFieldItem &item);

} // namespace sarvinel
