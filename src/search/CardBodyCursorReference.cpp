/*
 * Finds what the caret stands on by parsing the whole body anew and testing each element's range,
 * so a call costs as much as a parse of the body.
 */
#include "search/CardBodyEditing.h"

#include "model/ZettelMarkdownProfile.h"

namespace sarvinel {

namespace {

bool containsInclusive(const TextRange &range, qint64 offset)
{
    // A range at 3 with length 5 holds the offsets 3 to 8, one more than it has characters.
    return range.location <= offset && offset <= range.location + range.length;
}

} // namespace

std::optional<CardBodyCursorReference> cursorReference(const QString &body, qint64 offset)
{
    // An offset equal to the size is the caret at the very end and is valid.
    if (offset < 0 || offset > body.size())
        return std::nullopt;
    const ZettelMarkdownProfile::Document document = ZettelMarkdownProfile::parse(body);
    // The parser lists card links before citations before artifacts; the
    // first element that holds the offset wins.
    for (const ZettelMarkdownProfile::Element &element : document.elements) {
        // Where two ranges touch, both hold the offset between them: with a citation ending at 10
        // and a card link starting there, offset 10 gives the card link.
        if (const ZettelMarkdownProfile::CardLink *link = element.cardLink()) {
            if (containsInclusive(link->range, offset))
                return CardBodyCursorReference::cardLink(link->target);
        } else if (const ZettelMarkdownProfile::Citation *citation = element.citation()) {
            if (containsInclusive(citation->range, offset))
                return CardBodyCursorReference::citation(citation->key);
        } else if (const ZettelMarkdownProfile::Artifact *artifact = element.artifact()) {
            if (containsInclusive(artifact->range, offset)) {
                return CardBodyCursorReference::makeArtifact(ArtifactReference{
                    artifact->kind, artifact->label, artifact->destination, artifact->rawText, artifact->occurrence});
            }
        }
    }
    return std::nullopt;
}

} // namespace sarvinel
