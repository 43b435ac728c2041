#pragma once

#include "model/CardReferences.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace sarvinel {

// A local image that a card body embeds, with the bytes of its file as
// they were read. Two references to one file are two previews.
struct CardImagePreview {
    ArtifactReference artifact;
    // The resolved image file.
    QString url;
    QByteArray imageData;

    // The reference's id: stays the same while the body keeps the reference.
    QString id() const { return artifact.id(); }
    // The reference's display label trimmed, else the file's name.
    QString title() const;

    bool operator==(const CardImagePreview &) const = default;
};

// The largest image file a preview reads. A body may name any path (a
// device, a huge file on a shared drive); such files are never read.
constexpr qint64 cardImagePreviewMaximumFileSize = qint64(64) * 1024 * 1024;

// The local images that `body` embeds with Markdown image syntax, in body
// order, each read from its file under coordination. Links, external and
// anchor destinations, files that are not regular files or are larger than
// the limit, unreadable files and bytes that decode to no image are left
// out; nothing here fails. Blocks while it reads: call it off the main
// thread.
QList<CardImagePreview> cardImagePreviews(const QString &body, const QString &cardFileURL);

} // namespace sarvinel
