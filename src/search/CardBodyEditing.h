#pragma once

#include "model/CardReferences.h"
#include "platform/TextRange.h"

#include <QString>

#include <optional>

namespace sarvinel {

// Editing commands of the card body editor, as pure functions of the body
// and a position or range in UTF-16 code units. An absent result means that
// nothing is to be changed or opened.

struct BodyWithSelection {
    QString body;
    TextRange selection;

    bool operator==(const BodyWithSelection &) const = default;
};

// What lies under the caret: a card link (its target address), a citation
// (its key) or a Markdown link or image.
struct CardBodyCursorReference {
    enum class Kind { cardLink, citation, artifact };

    Kind kind = Kind::cardLink;
    // The card link's target or the citation's key.
    QString text;
    // Set for the artifact case only.
    std::optional<ArtifactReference> artifact;

    static CardBodyCursorReference cardLink(const QString &target) { return {Kind::cardLink, target, std::nullopt}; }
    static CardBodyCursorReference citation(const QString &key) { return {Kind::citation, key, std::nullopt}; }
    static CardBodyCursorReference makeArtifact(const ArtifactReference &reference)
    {
        return {Kind::artifact, QString(), reference};
    }

    bool operator==(const CardBodyCursorReference &) const = default;
};

// Replaces the range by the text; the caret goes after it.
std::optional<BodyWithSelection> replacingRange(TextRange range, const QString &replacement, const QString &body);

// Removes "~~" markers inside or just around the selection, or wraps the
// selection in them; the same text stays selected.
std::optional<BodyWithSelection> toggleStrikethrough(const QString &body, TextRange selection);

// The card link, citation or artifact whose range holds the offset, both
// ends counting: a caret right after a closing bracket is still inside.
std::optional<CardBodyCursorReference> cursorReference(const QString &body, qint64 offset);

} // namespace sarvinel
