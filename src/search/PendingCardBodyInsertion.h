#pragma once

#include "platform/TextRange.h"
#include "search/CardFieldItem.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <optional>

namespace sarvinel {

// Text waiting to be inserted into an open card's body: a card link or hub
// reference from the pins, a citation from the bibliography, image links
// after a drop. The body editor of the target card applies it once.
struct PendingCardBodyInsertion {
    enum class Placement {
        // Appended after the body, separated by one blank line.
        end,
        // Replaces the last selection; else before the trailing attachments.
        lastSelection,
        // Its own block at the last selection; else at the end.
        blockAtLastSelection,
        // Appended like end, and the caret goes back where it was.
        trailingAttachmentBlock,
        // Above the trailing attachment block, joining a citation line.
        beforeTrailingAttachments,
        // Above the trailing attachment block, continuing a reference list.
        hubReferenceBeforeTrailingAttachments,
    };

    // A new id per request, so two requests with the same text differ.
    QUuid id;
    CardFieldItem::ID targetID;
    QString text;
    Placement placement = Placement::end;

    static PendingCardBodyInsertion make(const CardFieldItem::ID &targetID, const QString &text, Placement placement)
    {
        return PendingCardBodyInsertion{QUuid::createUuid(), targetID, text, placement};
    }

    bool operator==(const PendingCardBodyInsertion &) const = default;
};

size_t qHash(const PendingCardBodyInsertion &insertion, size_t seed = 0);

// A body after an insertion was applied, and the caret to set in it; no
// caret means the editor leaves its caret where the new text puts it.
struct AppliedCardBodyInsertion {
    QString body;
    std::optional<qsizetype> caret;
    // Whether the editor's last selection becomes the empty range at the
    // caret: after an insertion at the last selection that applied, and
    // after an appended attachment block that put the caret back. An
    // insertion before the trailing attachments, a fallback included,
    // leaves the last selection as it was.
    bool selectsCaret = false;

    bool operator==(const AppliedCardBodyInsertion &) const = default;
};

// Applies an insertion as the body editor does: by its placement, with the
// placement's fallback, then brings the body into canonical form. The caret
// is clamped to the new body. `lastSelection` and `lastCaret` are the
// editor's last selection and caret before it lost focus.
AppliedCardBodyInsertion applyCardBodyInsertion(PendingCardBodyInsertion::Placement placement, const QString &text,
                                                const QString &body, std::optional<TextRange> lastSelection,
                                                std::optional<qsizetype> lastCaret);

} // namespace sarvinel
