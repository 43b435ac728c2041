#pragma once

#include "model/ArtifactLinkScan.h"
#include "model/ExcludedTextRanges.h"
#include "model/MarkdownSourceRangeMapper.h"
#include "model/MarkdownTree.h"
#include "model/RepeatedTexts.h"
#include "model/ZettelMarkdownProfile.h"

#include <QList>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>

#include <functional>

namespace sarvinel {

// The state of one body parse: the Markdown tree walk collects headings,
// strong, emphasis and code spans and list markers; the pattern passes then
// scan the raw text for strikethrough, artifacts, card links and citations.
class MarkdownBodyCollector {
public:
    // The matches carry every field of the parser's records; `occurrence`
    // stays 0 until the parse numbers them.
    using CardLinkMatch = ZettelMarkdownProfile::CardLink;
    using CitationMatch = ZettelMarkdownProfile::Citation;
    using ArtifactMatch = ZettelMarkdownProfile::Artifact;
    using InlineSpan = ZettelMarkdownProfile::InlineSpan;

    // What a parse collects: everything, only what the references need
    // (code spans and the pattern matches but strikethrough), or only what
    // the artifacts need (code spans and the artifacts).
    enum class Scope { everything, references, artifacts };

    explicit MarkdownBodyCollector(const QString &source, Scope scope = Scope::everything);
    // With `sourceUTF8`, exactly the source's UTF-8, which the tree then
    // reads instead of an encoding of its own; it must outlive the collector.
    MarkdownBodyCollector(const QString &source, Scope scope, QByteArrayView sourceUTF8);

    // Walks the Markdown tree of the mapper's UTF-8, a long source one
    // segment at a time.
    void walkTree();

    // Runs the four passes in order: strikethrough and artifacts shielded by
    // code spans, then card links and citations shielded by code spans and
    // the artifacts just found.
    void collectPatternMatches();
    // The ranges of the code spans found, which shield the pattern matches.
    QList<TextRange> codeSpanRanges() const;
    void collectStrikethrough(const ExcludedTextRanges &exclusions);
    // The links and images outside the exclusions whose destination is not
    // blank, as shapes: their texts are made apart (`artifactMatch`), so
    // that they need not all be held at once.
    QList<ArtifactLinkShape> artifactShapes(const ExcludedTextRanges &exclusions) const;
    ArtifactMatch artifactMatch(const ArtifactLinkShape &shape) const;
    // The card links and citations outside the exclusions, in text order,
    // each handed over as it is found rather than kept: a link-dense body
    // of megabytes has tens of thousands, each with texts of its own.
    void forEachCardLink(const ExcludedTextRanges &exclusions, const std::function<void(CardLinkMatch &&)> &take) const;
    void forEachCitation(const ExcludedTextRanges &exclusions, const std::function<void(CitationMatch &&)> &take) const;
    // The card link of one match of the card-link expression, or nothing
    // when it overlaps an exclusion, its target is blank or starts with
    // "bib:" in any case.
    std::optional<CardLinkMatch> cardLinkMatch(const QRegularExpressionMatch &match,
                                               const ExcludedTextRanges &exclusions) const;

    QString source;
    MarkdownSourceRangeMapper rangeMapper;
    QList<ZettelMarkdownProfile::Heading> headings;
    QList<InlineSpan> strongSpans;
    QList<InlineSpan> emphasisSpans;
    QList<InlineSpan> strikethroughSpans;
    QList<InlineSpan> codeSpans;
    QList<InlineSpan> listMarkers;
    QList<CardLinkMatch> cardLinks;
    QList<CitationMatch> citations;
    QList<ArtifactMatch> artifacts;

private:
    // All matches in text order of an expression over the body.
    QRegularExpressionMatchIterator scan(const QRegularExpression &expression) const;
    // A match of an expression over one range of the body alone.
    QRegularExpressionMatch matchIn(const QRegularExpression &expression, const TextRange &range) const;
    // The body's text of a captured group.
    QStringView capturedSource(const QRegularExpressionMatch &match, int group) const;
    void visit(const MarkdownTree::Node &node);
    void visitHeading(const MarkdownTree::Node &node);
    // The span of `literal` inside the node's source, or the node's whole
    // range when the literal does not occur there as written.
    std::optional<InlineSpan> literalSpan(const MarkdownTree::Node &node, const QString &literal) const;
    void visitListItem(const MarkdownTree::Node &node);

    // What the expressions run over: the body itself, or a copy with every
    // lone surrogate replaced by U+FFFD (one code unit for one, so every
    // offset holds for the body too).
    QString m_subject;
    Scope m_scope = Scope::everything;
    // The texts of the matches, equal ones shared.
    mutable RepeatedTexts m_matchTexts{source.size()};
};

// The text of a range, or the empty text when the range does not lie inside
// the text.
QString substringForRange(const TextRange &range, const QString &text);

} // namespace sarvinel
