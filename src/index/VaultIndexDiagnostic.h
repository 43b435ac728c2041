#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace sarvinel {

// One problem found in the vault: never thrown, collected while the index
// is built and shown in the rail and the health check.
struct VaultIndexDiagnostic {
    // Declaration order; the raw value of a kind is its case name, and the
    // diagnostic order sorts by that text, not by this order.
    enum class Kind {
        duplicateUUID,
        duplicateZettelID,
        filenameDrawerMismatch,
        brokenCardLink,
        missingArtifactPath,
        missingCitationKey,
        missingUUID,
        missingZettelID,
        missingTitle,
        invalidMetadata,
    };

    Kind kind = Kind::invalidMetadata;
    // The English sentence shown to the user.
    QString message;
    // The card file (or undecodable file) the problem belongs to.
    QString fileURL;

    // Kind, ":", file path, ":", message. Not unique: two equal broken links
    // in one body share it.
    QString id() const;

    bool operator==(const VaultIndexDiagnostic &) const = default;
};

// The case name of a kind ("brokenCardLink").
QString rawValue(VaultIndexDiagnostic::Kind kind);
// The kind of exactly one of the ten case names; absent for any other text.
std::optional<VaultIndexDiagnostic::Kind> diagnosticKindFromRawValue(QStringView rawValue);

size_t qHash(const VaultIndexDiagnostic &diagnostic, size_t seed = 0);

// Diagnostic order: by the kind's raw value, then by file name, both with
// the standard comparison. Strict weak order, for a stable sort.
bool precedesInDiagnosticOrder(const VaultIndexDiagnostic &a, const VaultIndexDiagnostic &b);
// Stable: diagnostics of one kind for one file keep their production order.
void sortDiagnostics(QList<VaultIndexDiagnostic> &diagnostics);

} // namespace sarvinel
