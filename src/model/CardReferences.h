#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace sarvinel {

// `occurrence` numbers the references of one kind within one body (0, 1, …
// in order of appearance), so two references with the same text in the same
// body keep distinct identities.

// A link to a placed card, written "[[target]]" or "[[target | label]]".
struct CardLinkReference {
    QString targetZettelID;
    std::optional<QString> label;
    QString rawText;
    int occurrence = 0;

    // target:label:rawText:occurrence (an absent label counts as "").
    QString id() const;
    // The trimmed label, or the target when the label is absent or blank.
    QString displayLabel() const;

    bool operator==(const CardLinkReference &) const = default;
};

// A citation of a bibliography entry, written "[@key]" or "[@key, locator]".
struct CitationReference {
    QString key;
    std::optional<QString> locator;
    QString rawText;
    int occurrence = 0;

    // key:locator:rawText:occurrence (an absent locator counts as "").
    QString id() const;

    bool operator==(const CitationReference &) const = default;
};

// An inline Markdown link or image: "[label](destination)" or "![label](destination)".
struct ArtifactReference {
    enum class Kind { link, image };

    Kind kind = Kind::link;
    QString label;
    QString destination;
    QString rawText;
    int occurrence = 0;

    // kind:destination:label:rawText:occurrence (destination before label).
    QString id() const;
    // The trimmed label, or the destination as stored when the label is blank.
    QString displayLabel() const;
    // True unless the trimmed destination is a fragment ("#…"), a
    // scheme-relative address ("//…") or starts with a URL scheme.
    bool isLocalFile() const;

    bool operator==(const ArtifactReference &) const = default;
};

// "link" or "image".
QString rawValue(ArtifactReference::Kind kind);

// What a card body refers to, each list in order of appearance.
struct CardReferences {
    QList<CardLinkReference> cardLinks;
    QList<ArtifactReference> artifactReferences;
    QList<CitationReference> citationReferences;

    // All lists empty: for cards made up without a body to parse.
    static const CardReferences empty;

    bool operator==(const CardReferences &) const = default;
};

inline const CardReferences CardReferences::empty{};

// The file an artifact destination names, as an absolute path. The
// destination is percent-decoded (used as written when the encoding is
// broken) but not trimmed. An absolute destination is returned as written;
// a relative one is resolved against the card file's folder with "." and
// ".." components removed.
QString resolveArtifactURL(const QString &destination, const QString &cardFileURL);

size_t qHash(const CardLinkReference &reference, size_t seed = 0);
size_t qHash(const CitationReference &reference, size_t seed = 0);
size_t qHash(const ArtifactReference &reference, size_t seed = 0);
size_t qHash(const CardReferences &references, size_t seed = 0);

} // namespace sarvinel
