#pragma once

#include "model/CardReferences.h"
#include "platform/TextRange.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace sarvinel {

// The one parser of card bodies. Every range is a UTF-16 range of the body.
namespace ZettelMarkdownProfile {

struct InlineSpan {
    TextRange range;

    bool operator==(const InlineSpan &) const = default;
};

struct Heading {
    int level = 1;
    // The whole heading as the Markdown tree places it.
    TextRange range;
    // The first min(length, level) code units: the number signs of an ATX
    // heading, the first characters of the text of a setext heading.
    TextRange markerRange;
    // From past the marker and the spaces and tabs after it to the end.
    TextRange textRange;

    bool operator==(const Heading &) const = default;
};

// "[[target]]" or "[[target | label]]".
struct CardLink {
    // Trimmed of whitespace and line ends.
    QString target;
    // Trimmed; absent when the link has no bar part, possibly empty otherwise.
    std::optional<QString> label;
    QString rawText;
    int occurrence = 0;
    TextRange range;
    // The target as matched, before trimming.
    TextRange targetRange;
    std::optional<TextRange> labelRange;

    bool operator==(const CardLink &) const = default;
};

// "[@key]" or "[@key, locator]".
struct Citation {
    QString key;
    // The rest inside the brackets, trimmed and without one leading comma;
    // absent when nothing is left.
    std::optional<QString> locator;
    QString rawText;
    int occurrence = 0;
    TextRange range;
    TextRange keyRange;

    bool operator==(const Citation &) const = default;
};

// An inline link "[label](destination)" or image "![label](destination)".
struct Artifact {
    ArtifactReference::Kind kind = ArtifactReference::Kind::link;
    // As written; may be empty.
    QString label;
    // Trimmed of whitespace and line ends; never empty.
    QString destination;
    QString rawText;
    int occurrence = 0;
    TextRange range;

    bool operator==(const Artifact &) const = default;
};

// One highlight element: a kind and its payload (a Heading, an InlineSpan
// for strong, emphasis, strikethrough, code and list markers, a CardLink,
// a Citation or an Artifact).
class Element {
public:
    enum class Kind { heading, strong, emphasis, strikethrough, code, listMarker, cardLink, citation, artifact };

    explicit Element(const Heading &heading) : m_kind(Kind::heading), m_payload(heading) {}
    // `kind` is one of strong, emphasis, strikethrough, code or listMarker.
    Element(Kind kind, const InlineSpan &span) : m_kind(kind), m_payload(span) {}
    explicit Element(const CardLink &link) : m_kind(Kind::cardLink), m_payload(link) {}
    explicit Element(const Citation &citation) : m_kind(Kind::citation), m_payload(citation) {}
    explicit Element(const Artifact &artifact) : m_kind(Kind::artifact), m_payload(artifact) {}

    Kind kind() const { return m_kind; }
    // The payload of its kind, or null for an element of another kind.
    const Heading *heading() const { return std::get_if<Heading>(&m_payload); }
    const InlineSpan *span() const { return std::get_if<InlineSpan>(&m_payload); }
    const CardLink *cardLink() const { return std::get_if<CardLink>(&m_payload); }
    const Citation *citation() const { return std::get_if<Citation>(&m_payload); }
    const Artifact *artifact() const { return std::get_if<Artifact>(&m_payload); }

    bool operator==(const Element &) const = default;

private:
    Kind m_kind;
    std::variant<Heading, InlineSpan, CardLink, Citation, Artifact> m_payload;
};

struct Document {
    // The parsed body, unchanged.
    QString source;
    // Grouped by kind in the order of Element::Kind, each group in text
    // order; not sorted by position.
    QList<Element> elements;
    CardReferences references;

    bool operator==(const Document &) const = default;
};

// Parses a card body. Never fails; safe on any thread.
Document parse(const QString &body);
// Visits the elements of parse(body) in their order, one at a time, without
// a list of them: for a long body that list takes several times its size.
// Card links and citations are visited as they are found, never all held.
void forEachElement(const QString &body, const std::function<void(const Element &)> &visit);
// Only the references of a card body: the same as parse(body).references,
// without collecting the highlight elements the references do not need.
// None for a body beyond the card body parse limit (CardBodyParseLimit.h),
// which is not parsed.
CardReferences parseReferences(const QString &body);
// The references of parseReferences(body) as the parser's records, each
// with the range it covers: for writing a body out with its references
// replaced where they stand, and nowhere else.
struct LocatedReferences {
    QList<CardLink> cardLinks;
    QList<Citation> citations;
    QList<Artifact> artifacts;

    bool operator==(const LocatedReferences &) const = default;
};
LocatedReferences parseLocatedReferences(const QString &body);
// Only the artifact references of a card body: the same as
// parseReferences(body).artifactReferences, without looking for card links
// and citations.
QList<ArtifactReference> parseArtifactReferences(const QString &body);
// Visits those references in their order, one at a time, without a list of
// them all: a long body may have tens of thousands, each with its texts.
void forEachArtifactReference(const QString &body, const std::function<void(ArtifactReference &&)> &visit);

} // namespace ZettelMarkdownProfile

} // namespace sarvinel
