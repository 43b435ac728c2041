/*
 * Applies a waiting insertion to a card body in two stages. The placement first picks the function
 * that builds the new body, and may hand over to a second placement when the last selection cannot
 * be used. The result is then normalized and its caret fitted to it, so whatever the placement
 * gives back passes through the same last steps.
 */
#include "search/PendingCardBodyInsertion.h"

#include "platform/TextTrimming.h"
#include "search/CardBodyInsertion.h"

namespace sarvinel {

namespace {

using Placement = PendingCardBodyInsertion::Placement;

// The unchanged text after the body without its outer line breaks, one
// blank line between them when the body has any content.
QString appendedAtEnd(const QString &text, const QString &body)
{
    const QString stripped = trimLineEnds(body);
    // A body of blanks alone counts as empty but keeps its blanks: "\n  \n" and "x" give "  x".
    // The body "a\n" and "b" give "a", a blank line and "b".
    if (trimBlanksAndLineEnds(body).isEmpty())
        return stripped + text;
    return stripped + QStringLiteral("\n\n") + text;
}

AppliedCardBodyInsertion inserted(const QString &text, const QString &body, Placement placement,
                                  std::optional<TextRange> lastSelection, std::optional<qsizetype> lastCaret)
{
    switch (placement) {
    case Placement::end:
        return {appendedAtEnd(text, body), std::nullopt, false};
    case Placement::lastSelection:
        if (const std::optional<BodyWithCaret> result = insertAtLastSelection(text, body, lastSelection))
            return {result->body, result->caret, true};
        // The fallback result carries false for selectsCaret, so the editor's last selection stays
        // as it was.
        return inserted(text, body, Placement::beforeTrailingAttachments, lastSelection, lastCaret);
    case Placement::blockAtLastSelection:
        if (const std::optional<BodyWithCaret> result = insertBlockAtLastSelection(text, body, lastSelection))
            return {result->body, result->caret, true};
        return inserted(text, body, Placement::end, lastSelection, lastCaret);
    case Placement::trailingAttachmentBlock:
        return {appendedAtEnd(text, body), lastCaret, lastCaret.has_value()};
    case Placement::beforeTrailingAttachments: {
        const BodyWithCaret result = insertBeforeTrailingAttachments(text, body);
        return {result.body, result.caret, false};
    }
    case Placement::hubReferenceBeforeTrailingAttachments: {
        const BodyWithCaret result = insertHubReferenceBeforeTrailingAttachments(text, body);
        return {result.body, result.caret, false};
    }
    }
    // Reached only by a value outside the enumeration; the body comes back unchanged.
    return {body, std::nullopt, false};
}

} // namespace

size_t qHash(const PendingCardBodyInsertion &insertion, size_t seed)
{
    // Covers the same four fields that equality compares, so equal insertions hash alike.
    return qHashMulti(seed, insertion.id, insertion.targetID, insertion.text, int(insertion.placement));
}

AppliedCardBodyInsertion applyCardBodyInsertion(Placement placement, const QString &text, const QString &body,
                                                std::optional<TextRange> lastSelection,
                                                std::optional<qsizetype> lastCaret)
{
    AppliedCardBodyInsertion result = inserted(text, body, placement, lastSelection, lastCaret);
    // Normalizing can change the length, so the caret is clamped afterwards: 12 in a body of 10
    // units becomes 10.
    result.body = normalizeTrailingAttachmentBlock(result.body);
    if (result.caret)
        result.caret = std::clamp<qsizetype>(*result.caret, 0, result.body.size());
    return result;
}

} // namespace sarvinel
