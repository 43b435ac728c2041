/*
 * Gives each kind of vault problem a fixed text name and builds the rest on it: parsing a name
 * back, a diagnostic's id, its hash and its sort order all go through that one mapping. Renaming a
 * case's text therefore changes ids and order together.
 */
#include "index/VaultIndexDiagnostic.h"

#include "platform/PathNames.h"
#include "platform/TextCompare.h"

#include <algorithm>
#include <array>

namespace sarvinel {

namespace {

using Kind = VaultIndexDiagnostic::Kind;

// Searched when a name is parsed: a kind left out here still has a name, but that name no longer
// parses back.
constexpr std::array<Kind, 10> allKinds{
    Kind::duplicateUUID,
    Kind::duplicateZettelID,
    Kind::filenameDrawerMismatch,
    Kind::brokenCardLink,
    Kind::missingArtifactPath,
    Kind::missingCitationKey,
    Kind::missingUUID,
    Kind::missingZettelID,
    Kind::missingTitle,
    Kind::invalidMetadata,
};

} // namespace

QString rawValue(VaultIndexDiagnostic::Kind kind)
{
    switch (kind) {
    case Kind::duplicateUUID:
        return QStringLiteral("duplicateUUID");
    case Kind::duplicateZettelID:
        return QStringLiteral("duplicateZettelID");
    case Kind::filenameDrawerMismatch:
        return QStringLiteral("filenameDrawerMismatch");
    case Kind::brokenCardLink:
        return QStringLiteral("brokenCardLink");
    case Kind::missingArtifactPath:
        return QStringLiteral("missingArtifactPath");
    case Kind::missingCitationKey:
        return QStringLiteral("missingCitationKey");
    case Kind::missingUUID:
        return QStringLiteral("missingUUID");
    case Kind::missingZettelID:
        return QStringLiteral("missingZettelID");
    case Kind::missingTitle:
        return QStringLiteral("missingTitle");
    case Kind::invalidMetadata:
        return QStringLiteral("invalidMetadata");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

// Compares with the names `rawValue` gives, letter case included, so both directions agree.
std::optional<VaultIndexDiagnostic::Kind> diagnosticKindFromRawValue(QStringView text)
{
    for (const Kind kind : allKinds) {
        if (text == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

QString VaultIndexDiagnostic::id() const
{
    return rawValue(kind) + u':' + fileURL + u':' + message;
}

// Covers the same three fields as equality, so equal diagnostics hash alike.
size_t qHash(const VaultIndexDiagnostic &diagnostic, size_t seed)
{
    return qHashMulti(seed, rawValue(diagnostic.kind), diagnostic.message, diagnostic.fileURL);
}

// Folders and messages are not compared: findings of one kind for "a/x.md" and "b/x.md" tie.
bool precedesInDiagnosticOrder(const VaultIndexDiagnostic &a, const VaultIndexDiagnostic &b)
{
    // The standard comparison is total (zero only for identical text), so
    // "equal kinds" is the same test as equal raw values.
    if (a.kind == b.kind)
        return standardCompare(lastPathComponent(a.fileURL), lastPathComponent(b.fileURL)) < 0;
    return standardCompare(rawValue(a.kind), rawValue(b.kind)) < 0;
}

void sortDiagnostics(QList<VaultIndexDiagnostic> &diagnostics)
{
    // In-place edits merge new findings using this same predicate, which needs both lists already
    // sorted by it.
    std::stable_sort(diagnostics.begin(), diagnostics.end(), precedesInDiagnosticOrder);
}

} // namespace sarvinel
