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

} // namespace

Document parse(const QString &body)
{
    MarkdownBodyCollector collector(body);
    collector.walkTree();
    collector.collectPatternMatches();
    numberOccurrences(collector);

    Document document;
    document.source = body;
    QList<Element> &elements = document.elements;
    elements.reserve(collector.headings.size() + collector.strongSpans.size()
                     + collector.emphasisSpans.size() + collector.strikethroughSpans.size()
                     + collector.codeSpans.size() + collector.listMarkers.size()
                     + collector.cardLinks.size() + collector.citations.size()
                     + collector.artifacts.size());
    for (const Heading &heading : std::as_const(collector.headings))
        elements.append(Element(heading));
    const auto appendSpans = [&elements](Element::Kind kind, const QList<InlineSpan> &spans) {
        for (const InlineSpan &span : spans)
            elements.append(Element(kind, span));
    };
    appendSpans(Element::Kind::strong, collector.strongSpans);
    appendSpans(Element::Kind::emphasis, collector.emphasisSpans);
    appendSpans(Element::Kind::strikethrough, collector.strikethroughSpans);
    appendSpans(Element::Kind::code, collector.codeSpans);
    appendSpans(Element::Kind::listMarker, collector.listMarkers);

    CardReferences &references = document.references;
    references.cardLinks.reserve(collector.cardLinks.size());
    for (const CardLink &link : std::as_const(collector.cardLinks)) {
        elements.append(Element(link));
        references.cardLinks.append(
            CardLinkReference{link.target, link.label, link.rawText, link.occurrence});
    }
    references.citationReferences.reserve(collector.citations.size());
    for (const Citation &citation : std::as_const(collector.citations)) {
        elements.append(Element(citation));
        references.citationReferences.append(
            CitationReference{citation.key, citation.locator, citation.rawText, citation.occurrence});
    }
    references.artifactReferences.reserve(collector.artifacts.size());
    for (const Artifact &artifact : std::as_const(collector.artifacts)) {
        elements.append(Element(artifact));
        references.artifactReferences.append(ArtifactReference{
            artifact.kind, artifact.label, artifact.destination, artifact.rawText, artifact.occurrence});
    }
    return document;
}

namespace {

CardReferences collectReferences(MarkdownBodyCollector &collector)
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

} // namespace sarvinel::ZettelMarkdownProfile
