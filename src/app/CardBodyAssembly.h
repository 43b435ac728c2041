#pragma once

#include "card/EditableCardBody.h"
#include "search/CardFieldItem.h"

namespace sarvinel {

class Workbench;

// What the workbench hands the body pane of a shown item: the item's body,
// file and identifiers, the window's focus and insertion requests, and the
// actions. Every action reads the workbench's live state when it runs and
// does nothing once the workbench is gone. The save is left to the host,
// which knows which value of the card the pane's draft was made from.
EditableCardBody::Inputs cardBodyInputs(Workbench &workbench, const CardFieldItem &item);

// Queues the save of a new body for `base`, the card as the pane last took
// it. That is not always the card the index holds now: when another
// program changed the card while the pane held unsaved edits, the edits
// win, and the store then finds the other program's version on disk
// (it differs from `base`) and keeps it aside. Saves of this window in
// between are caught up by the card mutation queue.
void saveCardBody(Workbench &workbench, const CardFieldItem &base, const QString &body);

// The identifier of the body editor of an item: by kind, keyed by the
// placed card's address or the note's key.
QString cardBodyIdentifier(const CardFieldItem &item);

} // namespace sarvinel
