#pragma once

#include "model/CardReferences.h"
#include "model/FolgezettelID.h"
#include "model/ParsedCardDocument.h"

#include <QString>

#include <optional>

namespace sarvinel {

// The four kinds of card, each built from one parsed card file. Every field
// is set once; a changed card is a new value built from its new document.
// The identity of a card (selection, lists, lookups) is its `id`, the card
// file's path; equality compares every field.

// A placed card with a Folgezettel address.
struct ZettelCard {
    QString id;
    std::optional<QString> uuid;
    // The drawer's "zettel-id", trimmed; never empty.
    QString zettelID;
    FolgezettelID folgezettel;
    QString title;
    QString body;
    CardReferences references;
    DrawerMetadata metadata;
    QString fileURL;

    // Absent unless the document is of type zettel with a non-blank "zettel-id".
    static std::optional<ZettelCard> fromDocument(const ParsedCardDocument &document);

    // Type "zettel" with "hub" set to true, yes or 1 (any case, trimmed).
    bool isHub() const;

    bool operator==(const ZettelCard &) const = default;
};

// An inbox card, not yet placed.
struct UnplacedCard {
    QString id;
    // The drawer's "id", or the file path when there is none.
    QString uuid;
    QString title;
    QString body;
    CardReferences references;
    QString created;
    QString updated;
    DrawerMetadata metadata;
    QString fileURL;

    // Builds from any document: the caller chooses the kind.
    static UnplacedCard fromDocument(const ParsedCardDocument &document);

    bool operator==(const UnplacedCard &) const = default;
};

// A note bound to a BibTeX citation key.
struct LiteratureNote {
    QString id;
    QString uuid;
    // The drawer's "citekey", or the file name without extension.
    QString citekey;
    QString title;
    QString body;
    CardReferences references;
    QString created;
    QString updated;
    DrawerMetadata metadata;
    QString fileURL;

    // Absent unless the document is of type lit.
    static std::optional<LiteratureNote> fromDocument(const ParsedCardDocument &document);

    bool operator==(const LiteratureNote &) const = default;
};

// A literature note waiting for its source to enter the bibliography.
struct PendingLiteratureNote {
    QString id;
    QString uuid;
    QString pendingSourceID;
    // Handed in by the caller from the pending-source hand-off; never read
    // from the card file.
    std::optional<QString> temporaryBibKey;
    QString title;
    QString body;
    CardReferences references;
    QString created;
    QString updated;
    DrawerMetadata metadata;
    QString fileURL;

    // Absent unless the document is of type lit-pending.
    static std::optional<PendingLiteratureNote> fromDocument(const ParsedCardDocument &document,
                                                             const std::optional<QString> &temporaryBibKey);

    // The key shown where a literature note shows its citekey: the temporary
    // key, else "pending_" and the start of the source id, else the start of
    // the file name.
    QString displayKey() const;

    bool operator==(const PendingLiteratureNote &) const = default;
};

// The body a card shows: a leading "# " heading is dropped (with the blank
// lines after it) when there is no drawer title or it equals the heading.
QString cardBody(const QString &rawBody, const std::optional<QString> &drawerTitle);

size_t qHash(const ZettelCard &card, size_t seed = 0);
size_t qHash(const UnplacedCard &card, size_t seed = 0);
size_t qHash(const LiteratureNote &card, size_t seed = 0);
size_t qHash(const PendingLiteratureNote &card, size_t seed = 0);

} // namespace sarvinel
