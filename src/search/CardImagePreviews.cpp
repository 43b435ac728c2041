/*
 * Collects the local images a card body embeds: each reference is resolved against the card file,
 * read and test-decoded, and a file that cannot be read or decoded drops only its own reference.
 * The decoded picture is discarded; a preview keeps the raw bytes.
 */
#include "search/CardImagePreviews.h"

#include "model/ZettelMarkdownProfile.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileBytes.h"
#include "platform/FileError.h"
#include "platform/PathNames.h"
#include "platform/TextTrimming.h"

#include <QBuffer>
#include <QImageReader>

#include <optional>

namespace sarvinel {

namespace {

std::optional<QByteArray> readImageFile(const QString &path)
{
    try {
        return coordinatedRead(path, [](const QString &granted) {
            return readRegularFileBytes(granted, cardImagePreviewMaximumFileSize);
        });
    } catch (const FileError &) {
        // Only FileError becomes an empty result; any other exception passes through to the
        // caller.
        return std::nullopt;
    }
}

bool decodesToImage(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // The reader opens the closed buffer itself, and read() decodes the pixels instead of only
    // probing the format.
    QImageReader reader(&buffer);
    return !reader.read().isNull();
}

} // namespace

QString CardImagePreview::title() const
{
    const QString label = trimBlanksAndLineEnds(artifact.displayLabel());
    return label.isEmpty() ? lastPathComponent(url) : label;
}

QList<CardImagePreview> cardImagePreviews(const QString &body, const QString &cardFileURL)
{
    QList<CardImagePreview> previews;
    // One reference at a time: a long body's links are not all held.
    ZettelMarkdownProfile::forEachArtifactReference(body, [&](ArtifactReference &&reference) {
        // Tested before the path is resolved, so links and external destinations cause no file
        // access.
        if (reference.kind != ArtifactReference::Kind::image || !reference.isLocalFile())
            return;
        const QString url = resolveArtifactURL(reference.destination, cardFileURL);
        std::optional<QByteArray> bytes = readImageFile(url);
        if (!bytes || !decodesToImage(*bytes))
            return;
        previews.append(CardImagePreview{std::move(reference), url, std::move(*bytes)});
    });
    return previews;
}

} // namespace sarvinel
