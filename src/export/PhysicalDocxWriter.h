#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace sarvinel {

struct PhysicalImageAttachment {
    // An existing local image file.
    QString sourceURL;
    QString caption;

    bool operator==(const PhysicalImageAttachment &) const = default;
};

// One printed card: what the Word writer lays out on its page.
struct PhysicalRenderedItem {
    QString heading;
    QStringList metadataLines;
    QStringList paragraphs;
    QList<PhysicalImageAttachment> imageAttachments;

    bool operator==(const PhysicalRenderedItem &) const = default;
};

// One image part of a document, in the order the drawings use them.
struct PhysicalDocxMediaEntry {
    QString relationshipID;
    int documentID = 0;
    QString sourceURL;
    // "word/media/" + name.
    QString packagePath;
    QString name;
    QString contentType;

    bool operator==(const PhysicalDocxMediaEntry &) const = default;
};

// Writes one document of the physical export: title and subtitle on a page
// of their own, then each card on a page (heading, metadata, paragraphs,
// captioned pictures), or an index document's compact lines. Pictures are
// copied byte for byte into the package.
class PhysicalDocxWriter final {
public:
    using MediaEntry = PhysicalDocxMediaEntry;

    PhysicalDocxWriter(QString title, QString subtitle, QList<PhysicalRenderedItem> items,
                       std::optional<QStringList> compactIndexLines);

    // Writes the whole document, replacing a file at the destination; a
    // folder there is refused. After a failure no partial document is left.
    void write(const QString &destination);

    // The loose parts in the staging folder.
    void writeParts(const QString &stagingFolder);
    // The text of "word/document.xml"; registers the media afresh.
    QString documentXML();
    void copyMedia(const QString &stagingFolder) const;
    QString contentTypesXML() const;
    QString documentRelationshipsXML() const;
    QString imageParagraphXML(const PhysicalImageAttachment &attachment);
    MediaEntry registerMedia(const QString &sourceURL);
    QString uniqueMediaName(const QString &sourceURL);

    const QList<MediaEntry> &mediaEntries() const { return m_mediaEntries; }

private:
    QString m_title;
    QString m_subtitle;
    QList<PhysicalRenderedItem> m_items;
    std::optional<QStringList> m_compactIndexLines;
    QList<MediaEntry> m_mediaEntries;
    QSet<QString> m_usedMediaNames;
};

// The styles and settings parts of every physical export document.
const QString &physicalDocxStylesXML();
QString physicalDocxSettingsXML();

} // namespace sarvinel
