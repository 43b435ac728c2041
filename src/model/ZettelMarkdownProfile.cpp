#include "model/ZettelMarkdownProfile.h"

#include "model/CardBodyParseLimit.h"
#include "model/CardFileReading.h"
#include "model/MarkdownBodyCollector.h"

namespace sarvinel::ZettelMarkdownProfile {

namespace {

// Each kind is numbered by itself, in text order.
void numberOccurrences(MarkdownBodyCollector &collector)
{
    for (qsizetype i = 0; i < collector.cardLinks.size(); ++i)
        collector.cardLinks[i].occurrence = int(i);
    for (qsizetype i = 0; i < collector.citations.size(); ++i)
        collector.citations[i].occurrence = int(i);
    for (qsizetype i = 0; i < collector.artifacts.size(); ++i)
        collector.artifacts[i].occurrence = int(i);
}

// The collector of a body with all it finds, its matches numbered.
void collectEverything(MarkdownBodyCollector &collector)
{
    collector.walkTree();
    collector.collectPatternMatches();
    numberOccurrences(collector);
}

qsizetype elementCount(const MarkdownBodyCollector &collector)
{
    return collector.headings.size() + collector.strongSpans.size() + collector.emphasisSpans.size()
        + collector.strikethroughSpans.size() + collector.codeSpans.size() + collector.listMarkers.size()
        + collector.cardLinks.size() + collector.citations.size() + collector.artifacts.size();
}

// The elements before the card links, in the order of Element::Kind, each
// group in text order; `visit` takes each element as a temporary.
template <typename Visit>
void visitSpanElements(const MarkdownBodyCollector &collector, const Visit &visit)
{
    for (const Heading &heading : collector.headings)
        visit(Element(heading));
    const auto visitSpans = [&visit](Element::Kind kind, const QList<InlineSpan> &spans) {
        for (const InlineSpan &span : spans)
            visit(Element(kind, span));
    };
    visitSpans(Element::Kind::strong, collector.strongSpans);
    visitSpans(Element::Kind::emphasis, collector.emphasisSpans);
    visitSpans(Element::Kind::strikethrough, collector.strikethroughSpans);
    visitSpans(Element::Kind::code, collector.codeSpans);
    visitSpans(Element::Kind::listMarker, collector.listMarkers);
}

// Grouped by kind in the order of Element::Kind, each group in text order.
template <typename Visit>
void visitElements(const MarkdownBodyCollector &collector, const Visit &visit)
{
    visitSpanElements(collector, visit);
    for (const CardLink &link : collector.cardLinks)
        visit(Element(link));
    for (const Citation &citation : collector.citations)
        visit(Element(citation));
    for (const Artifact &artifact : collector.artifacts)
        visit(Element(artifact));
}

} // namespace

Document parse(const QString &body)
{
    MarkdownBodyCollector collector(body);
    collectEverything(collector);

    Document document;
    document.source = body;
    document.elements.reserve(elementCount(collector));
    CardReferences &references = document.references;
    references.cardLinks.reserve(collector.cardLinks.size());
    references.citationReferences.reserve(collector.citations.size());
    references.artifactReferences.reserve(collector.artifacts.size());
    visitElements(collector, [&document, &references](Element &&element) {
        if (const CardLink *link = element.cardLink())
            references.cardLinks.append(CardLinkReference{link->target, link->label, link->rawText, link->occurrence});
        else if (const Citation *citation = element.citation())
            references.citationReferences.append(
                CitationReference{citation->key, citation->locator, citation->rawText, citation->occurrence});
        else if (const Artifact *artifact = element.artifact())
            references.artifactReferences.append(ArtifactReference{
                artifact->kind, artifact->label, artifact->destination, artifact->rawText, artifact->occurrence});
        document.elements.append(std::move(element));
    });
    return document;
}

void forEachElement(const QString &body, const std::function<void(const Element &)> &visit)
{
    // The passes of parse(), keeping only the tree's elements, the struck
    // spans and the shapes of the artifacts: card links and citations are
    // visited as they are found and artifacts made one at a time, each
    // numbered as parse() numbers them.
    MarkdownBodyCollector collector(body);
    collector.walkTree();
    QList<TextRange> excluded = collector.codeSpanRanges();
    const ExcludedTextRanges codeOnly(excluded);
    collector.collectStrikethrough(codeOnly);
    const QList<ArtifactLinkShape> artifactShapes = collector.artifactShapes(codeOnly);
    for (const ArtifactLinkShape &shape : artifactShapes)
        excluded.append(TextRange{shape.start, shape.end - shape.start});
    const ExcludedTextRanges codeAndArtifacts(std::move(excluded));
    visitSpanElements(collector, visit);
    int occurrence = 0;
    collector.forEachCardLink(codeAndArtifacts, [&](CardLink &&link) {
        link.occurrence = occurrence++;
        visit(Element(link));
    });
    occurrence = 0;
    collector.forEachCitation(codeAndArtifacts, [&](Citation &&citation) {
        citation.occurrence = occurrence++;
        visit(Element(citation));
    });
    occurrence = 0;
    for (const ArtifactLinkShape &shape : artifactShapes) {
        Artifact artifact = collector.artifactMatch(shape);
        artifact.occurrence = occurrence++;
        visit(Element(artifact));
    }
}

namespace {

void collectReferenceMatches(MarkdownBodyCollector &collector)
{
    // Code spans shield text from every reference, so the tree is still
    // walked for them; strikethrough shields nothing and is skipped. A code
    // span needs a backtick: without one the tree holds none, and is not
    // built. The Markdown parser keeps every inline node of a paragraph at
    // once, which for one pasted paragraph of many megabytes took dozens of
    // times its size and most of a minute.
    if (collector.source.contains(u'`'))
        collector.walkTree();
    collector.collectPatternMatches();
    numberOccurrences(collector);
}

CardReferences collectReferences(MarkdownBodyCollector &collector)
{
    collectReferenceMatches(collector);

    CardReferences references;
    references.cardLinks.reserve(collector.cardLinks.size());
    for (CardLink &link : collector.cardLinks)
        references.cardLinks.append(CardLinkReference{std::move(link.target), std::move(link.label),
                                                      std::move(link.rawText), link.occurrence});
    references.citationReferences.reserve(collector.citations.size());
    for (Citation &citation : collector.citations)
        references.citationReferences.append(CitationReference{std::move(citation.key), std::move(citation.locator),
                                                               std::move(citation.rawText), citation.occurrence});
    references.artifactReferences.reserve(collector.artifacts.size());
    for (Artifact &artifact : collector.artifacts)
        references.artifactReferences.append(ArtifactReference{artifact.kind, std::move(artifact.label),
            std::move(artifact.destination), std::move(artifact.rawText), artifact.occurrence});
    return references;
}

} // namespace

CardReferences parseReferences(const QString &body)
{
    if (isBeyondCardBodyParseLimit(body))
        return {};
    MarkdownBodyCollector collector(body, MarkdownBodyCollector::Scope::references);
    return collectReferences(collector);
}

CardReferences parseReferences(const QString &body, QByteArrayView bodyUTF8)
{
    if (bodyUTF8.size() > cardBodyParseLimit())
        return {};
    MarkdownBodyCollector collector(body, MarkdownBodyCollector::Scope::references, bodyUTF8);
    return collectReferences(collector);
}

LocatedReferences parseLocatedReferences(const QString &body)
{
    if (isBeyondCardBodyParseLimit(body))
        return {};
    MarkdownBodyCollector collector(body, MarkdownBodyCollector::Scope::references);
    collectReferenceMatches(collector);
    return {std::move(collector.cardLinks), std::move(collector.citations), std::move(collector.artifacts)};
}

void forEachArtifactReference(const QString &body, const std::function<void(ArtifactReference &&)> &visit)
{
    if (isBeyondCardBodyParseLimit(body))
        return;
    MarkdownBodyCollector collector(body, MarkdownBodyCollector::Scope::artifacts);
    // Only code spans shield artifacts, and a code span needs a backtick.
    if (body.contains(u'`'))
        collector.walkTree();
    int occurrence = 0;
    for (const ArtifactLinkShape &shape : collector.artifactShapes(ExcludedTextRanges(collector.codeSpanRanges()))) {
        Artifact artifact = collector.artifactMatch(shape);
        visit(ArtifactReference{artifact.kind, std::move(artifact.label), std::move(artifact.destination),
                                std::move(artifact.rawText), occurrence++});
    }
}

QList<ArtifactReference> parseArtifactReferences(const QString &body)
{
    QList<ArtifactReference> references;
    forEachArtifactReference(body, [&references](ArtifactReference &&reference) {
        references.append(std::move(reference));
    });
    return references;
}

} // namespace sarvinel::ZettelMarkdownProfile
