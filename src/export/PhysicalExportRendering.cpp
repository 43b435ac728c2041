/*
 * Turns cards and cited sources into the items that the document writer prints. A stack is
 * rendered item by item in the given order, and then handed to the writer in one go. For each item
 * the references in the body are first swapped for printed text, the result is cut into
 * paragraphs, and notes on missing files, pictures, metadata and the heading are added around it.
 * The context is only read, so one context can serve a whole run of items.
 */
#include "export/PhysicalExportRendering.h"

#include "export/DocxPackage.h"
#include "model/ZettelMarkdownProfile.h"
#include "platform/PathNames.h"
#include "platform/TextTrimming.h"

#include <QFileInfo>

namespace sarvinel {

namespace {

// Kept in lower case, because the extension is lower-cased before the lookup. An existing image of
// another kind, say "scan.webp", gets neither a picture nor a missing line; its body text still
// names it as an image reference.
const QStringList printedImageExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                         QStringLiteral("gif"), QStringLiteral("tif"),  QStringLiteral("tiff")};

// The "year" field, else the "date" field.
std::optional<QString> yearOrDate(const BibTeXEntry &entry)
{
    if (const auto year = entry.field(QStringLiteral("year")))
        return year;
    return entry.field(QStringLiteral("date"));
}

// The lookup uses the lower-cased key, so "[@Smith92]" and "[@smith92]" reach the same entry. A
// key without an entry is reported in the spelling of the card, while a found one prints the
// spelling stored in the bibliography.
QString printedCitationText(const ZettelMarkdownProfile::Citation &citation, const BibTeXBibliography &bibliography)
{
    const auto entry = bibliography.entriesByKey.constFind(citation.key.toLower());
    if (entry == bibliography.entriesByKey.cend())
        return QStringLiteral("Missing bibliography key: [@") + citation.key + QLatin1Char(']');
    return citationReplacementText({citation.key, citation.locator, citation.rawText, citation.occurrence}, *entry);
}

} // namespace

void writePhysicalStackDocument(const QString &title, const QString &subtitle, const QList<PhysicalExportItem> &items,
                                const PhysicalExportContext &context, bool includeMetadata, const QString &destination)
{
    // All items of the call are held rendered until the writer has run, so the number of items
    // passed in sets the memory needed.
    QList<PhysicalRenderedItem> rendered;
    rendered.reserve(items.size());
    for (const PhysicalExportItem &item : items)
        rendered.append(renderPhysicalExportItem(item, context, includeMetadata));
    PhysicalDocxWriter(title, subtitle, std::move(rendered), std::nullopt).write(destination);
}

PhysicalRenderedItem renderPhysicalExportItem(const PhysicalExportItem &item, const PhysicalExportContext &context,
                                              bool includeMetadata)
{
    PhysicalRenderedItem rendered;
    // The replacement ranges count positions in the unchanged body, so they must be applied before
    // the text is split into paragraphs.
    rendered.paragraphs =
        physicalParagraphs(replacedBodyText(item.body, physicalReferenceReplacements(item, context)));
    QStringList missingLines;
    for (const ArtifactReference &artifact : item.references.artifactReferences) {
        // A relative destination is resolved against the card's own file. Without that file, or
        // for a destination that is not local, nothing can be looked up, and the item gets neither
        // a picture nor a missing line for it.
        if (!artifact.isLocalFile() || !item.fileURL)
            continue;
        const QString path = resolveArtifactURL(artifact.destination, *item.fileURL);
        const QFileInfo file(path);
        const bool isImage = artifact.kind == ArtifactReference::Kind::image;
        // Only a regular file becomes a picture: a folder or a pipe named
        // like an image counts as missing.
        const bool present = isImage ? file.isFile() : file.exists();
        if (!present) {
            missingLines.append(
                (isImage ? QStringLiteral("Missing local image: ") : QStringLiteral("Missing local artifact: "))
                + artifact.destination);
        } else if (isImage && printedImageExtensions.contains(pathExtension(path).toLower())) {
            rendered.imageAttachments.append(
                {path, artifact.displayLabel() + QStringLiteral(" - ") + artifact.destination});
        }
    }
    // Added after the body's paragraphs, in the order of the artifact references, so the notes
    // close the printed text.
    rendered.paragraphs += missingLines;
    if (includeMetadata)
        rendered.metadataLines = physicalMetadataLines(item);
    // An override replaces identity and title together. Otherwise identity "12a" and title "Slips"
    // give "12a    Slips", with four blanks between them.
    rendered.heading = item.headingOverride.value_or(item.identity + QStringLiteral("    ") + item.title);
    return rendered;
}

QList<BodyTextReplacement> physicalReferenceReplacements(const PhysicalExportItem &item,
                                                         const PhysicalExportContext &context)
{
    const CardReferences &references = item.references;
    // Saves parsing the body again. It relies on the item's references matching its body: if all
    // three lists were empty although the body holds a link, that link would be printed as raw
    // markup.
    if (references.cardLinks.isEmpty() && references.citationReferences.isEmpty()
        && references.artifactReferences.isEmpty())
        return {};
    using namespace ZettelMarkdownProfile;
    const LocatedReferences located = parseLocatedReferences(item.body);
    QList<BodyTextReplacement> replacements;
    for (const CardLink &link : located.cardLinks) {
        replacements.append(
            {link.range, cardLinkReplacementText({link.target, link.label, link.rawText, link.occurrence}, context)});
    }
    // A citation inside a card link ("[[@key]]") is left to the link, which
    // comes first.
    for (const Citation &citation : located.citations)
        replacements.append({citation.range, printedCitationText(citation, context.bibliography)});
    for (const Artifact &artifact : located.artifacts) {
        if (artifact.kind == ArtifactReference::Kind::image) {
            replacements.append({artifact.range, QStringLiteral("Image reference: ") + artifact.destination});
        } else {
            // A label of blanks counts as none, and the destination then stands in for it. Label
            // "Plan" with destination "a.pdf" gives "Plan: a.pdf"; an empty label gives "a.pdf:
            // a.pdf".
            const QString label = trimBlanksAndLineEnds(artifact.label);
            replacements.append(
                {artifact.range,
                 (label.isEmpty() ? artifact.destination : label) + QStringLiteral(": ") + artifact.destination});
        }
    }
    return replacements;
}

// Finds the card by the lower-cased ID and prints the link's label, or the card's title when the
// label is absent or blank. The ID in brackets is the card's own spelling: an unlabelled link to
// "12A" whose card is "12a", titled "Slips", gives "Slips [12a]".
QString cardLinkReplacementText(const CardLinkReference &link, const PhysicalExportContext &context)
{
    const auto target = context.cardsByZettelID.constFind(link.targetZettelID.toLower());
    if (target == context.cardsByZettelID.cend())
        return QStringLiteral("Missing card reference: [") + link.targetZettelID + QLatin1Char(']');
    const QString label = link.label ? trimBlanksAndLineEnds(*link.label) : QString();
    return (label.isEmpty() ? target->title : label) + QStringLiteral(" [") + target->zettelID + QLatin1Char(']');
}

// Joins creator and year with a blank, leaving out whichever is absent or blank, then adds the
// locator and the key. Creator "Smith", year "1992" and locator "p. 5" under key "smith92" give
// "Smith 1992, p. 5 [smith92]"; with none of the three the text is "smith92 [smith92]".
QString citationReplacementText(const CitationReference &citation, const BibTeXEntry &entry)
{
    QStringList parts;
    if (const auto creator = entry.creator()) {
        if (const QString trimmed = trimBlanksAndLineEnds(*creator); !trimmed.isEmpty())
            parts.append(trimmed);
    }
    if (const auto year = yearOrDate(entry)) {
        if (const QString trimmed = trimBlanksAndLineEnds(*year); !trimmed.isEmpty())
            parts.append(trimmed);
    }
    QString text = parts.isEmpty() ? entry.key : parts.join(QLatin1Char(' '));
    if (citation.locator && !citation.locator->isEmpty())
        text += QStringLiteral(", ") + *citation.locator;
    return text + QStringLiteral(" [") + entry.key + QLatin1Char(']');
}

QStringList physicalParagraphs(const QString &body)
{
    return printedParagraphs(body);
}

// The ID line comes first and the fields follow in the fixed order of the list below, not in the
// order of the card. Metadata under other keys is not printed.
QStringList physicalMetadataLines(const PhysicalExportItem &item)
{
    QStringList lines{QStringLiteral("ID: ") + item.identity};
    if (item.fileURL)
        lines.append(QStringLiteral("Source file: ") + lastPathComponent(*item.fileURL));
    for (const char *key : {"created", "updated", "type", "citekey", "source", "sources"}) {
        const QString value = item.metadata.value(QLatin1String(key));
        // Trimming only decides whether the line appears; the value itself is printed untrimmed.
        if (!trimBlanksAndLineEnds(value).isEmpty())
            lines.append(metadataKeyLabel(QLatin1String(key)) + QStringLiteral(": ") + value);
    }
    return lines;
}

// Only the first character of each piece is changed, so "DOI-link" gives "DOI Link". Empty pieces
// are dropped, which keeps doubled or leading hyphens from leaving extra blanks.
QString metadataKeyLabel(const QString &key)
{
    QStringList pieces;
    for (const QString &piece : key.split(QLatin1Char('-'), Qt::SkipEmptyParts))
        pieces.append(piece.left(1).toUpper() + piece.mid(1));
    return pieces.join(QLatin1Char(' '));
}

} // namespace sarvinel
