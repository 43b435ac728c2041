#pragma once

#include "bibliography/BibTeXBibliography.h"
#include "export/BodyTextReplacements.h"
#include "export/PhysicalDocxWriter.h"
#include "index/PlacedCardTable.h"
#include "model/CardReferences.h"
#include "model/ParsedCardDocument.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace sarvinel {

// What every card of one physical document is rendered against.
struct PhysicalExportContext {
    QString vaultURL;
    PlacedCardTable cardsByZettelID;
    BibTeXBibliography bibliography;
};

// One card or source of a stack.
struct PhysicalExportItem {
    QString identity;
    QString title;
    QString body;
    CardReferences references;
    DrawerMetadata metadata;
    std::optional<QString> fileURL;
    std::optional<QString> headingOverride;

    bool operator==(const PhysicalExportItem &) const = default;
};

// Renders the items and writes them as one document to `destination`.
void writePhysicalStackDocument(const QString &title, const QString &subtitle, const QList<PhysicalExportItem> &items,
                                const PhysicalExportContext &context, bool includeMetadata, const QString &destination);

// One item as the writer prints it.
PhysicalRenderedItem renderPhysicalExportItem(const PhysicalExportItem &item, const PhysicalExportContext &context,
                                              bool includeMetadata);

// The printed form of each reference of the item's body, at the range where
// the body parser found it: card links, then citations, then links and
// images, each in body order. The body is parsed again for the ranges (its
// references are those of the item); a body without references is not.
QList<BodyTextReplacement> physicalReferenceReplacements(const PhysicalExportItem &item,
                                                         const PhysicalExportContext &context);
QString cardLinkReplacementText(const CardLinkReference &link, const PhysicalExportContext &context);
QString citationReplacementText(const CitationReference &citation, const BibTeXEntry &entry);
QStringList physicalParagraphs(const QString &body);
QStringList physicalMetadataLines(const PhysicalExportItem &item);
// "source-status" gives "Source Status".
QString metadataKeyLabel(const QString &key);

} // namespace sarvinel
