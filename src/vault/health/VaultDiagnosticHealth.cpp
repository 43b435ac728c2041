/*
 * Turns the index's diagnostics into report sections. One mapping assigns each diagnostic kind to
 * a section and another gives it a title; a shared builder filters the list by the first and words
 * the items with the second. The identity and reference checks differ only in the section, the
 * status and the passed wording they hand to that builder. Nothing is read from disk here, so the
 * result depends on the diagnostics alone.
 */
#include "vault/health/VaultDiagnosticHealth.h"

#include <QCoreApplication>

namespace sarvinel {
namespace {

using Kind = VaultHealthSection::Kind;
using Status = VaultHealthCheckItem::Status;
using DiagnosticKind = VaultIndexDiagnostic::Kind;

// Keeps the diagnostics in their given order and gives them all the same status, since severity
// belongs to the section and not to the diagnostic.
VaultHealthSection diagnosticSection(Kind section, const QList<VaultIndexDiagnostic> &diagnostics, Status status,
                                     const QString &passedTitle, const QString &passedDetail)
{
    VaultHealthSection result{section, {}};
    for (const auto &diagnostic : diagnostics) {
        if (healthSectionForDiagnosticKind(diagnostic.kind) == section)
            result.items.append(makeDiagnosticItem(diagnostic, status));
    }
    // Tests the filtered result, not the input: a list holding only missing citation keys still
    // gives the identity section its passed item. A section is therefore never empty.
    if (result.items.isEmpty())
        result.items.append(VaultHealthCheckItem::make(Status::passed, passedTitle, passedDetail));
    return result;
}

} // namespace

QString healthItemTitleForDiagnosticKind(DiagnosticKind kind)
{
    // Without a default label, compilers can warn when a new kind is added but not handled here.
    switch (kind) {
    case DiagnosticKind::duplicateUUID:
        return QCoreApplication::translate("VaultDiagnosticHealth", "Duplicate card identity");
    case DiagnosticKind::duplicateZettelID:
        return QCoreApplication::translate("VaultDiagnosticHealth", "Duplicate Folgezettel address");
    case DiagnosticKind::filenameDrawerMismatch:
        return QCoreApplication::translate("VaultDiagnosticHealth", "Filename and card address disagree");
    case DiagnosticKind::brokenCardLink:
        return QCoreApplication::translate("VaultDiagnosticHealth", "Card link target is missing");
    case DiagnosticKind::missingArtifactPath:
        return QCoreApplication::translate("VaultDiagnosticHealth", "Local file is missing");
    case DiagnosticKind::missingCitationKey:
        return QCoreApplication::translate("VaultDiagnosticHealth", "Citation key is missing");
    case DiagnosticKind::missingUUID:
        return QCoreApplication::translate("VaultDiagnosticHealth", "Card identity is missing");
    case DiagnosticKind::missingZettelID:
        return QCoreApplication::translate("VaultDiagnosticHealth", "Folgezettel address is missing");
    case DiagnosticKind::missingTitle:
        return QCoreApplication::translate("VaultDiagnosticHealth", "Card title is missing");
    case DiagnosticKind::invalidMetadata:
        return QCoreApplication::translate("VaultDiagnosticHealth", "Card metadata is not valid");
    }
    // Reached only by a value outside the listed kinds; the title is then a null string.
    return {};
}

VaultHealthSection::Kind healthSectionForDiagnosticKind(DiagnosticKind kind)
{
    switch (kind) {
    case DiagnosticKind::brokenCardLink:
    case DiagnosticKind::missingArtifactPath:
        return Kind::references;
    // Neither check in this file asks for the bibliography section, so this kind appears in
    // neither of their results.
    case DiagnosticKind::missingCitationKey:
        return Kind::bibliography;
    case DiagnosticKind::duplicateUUID:
    case DiagnosticKind::duplicateZettelID:
    case DiagnosticKind::filenameDrawerMismatch:
    case DiagnosticKind::missingUUID:
    case DiagnosticKind::missingZettelID:
    case DiagnosticKind::missingTitle:
    case DiagnosticKind::invalidMetadata:
        return Kind::identity;
    }
    // An unlisted kind falls to identity, so it is shown as an error instead of vanishing from the
    // report.
    return Kind::identity;
}

VaultHealthCheckItem makeDiagnosticItem(const VaultIndexDiagnostic &diagnostic, VaultHealthCheckItem::Status status)
{
    QString detail = diagnostic.message;
    // Works on a copy, leaving the diagnostic's own message as it was: "`a1` is missing" becomes
    // "a1 is missing".
    detail.remove(QLatin1Char('`'));
    std::optional<QString> fileURL;
    // An empty path means the diagnostic has no file. It is turned into an absent value so that
    // the item does not carry an empty location.
    if (!diagnostic.fileURL.isEmpty())
        fileURL = diagnostic.fileURL;
    return VaultHealthCheckItem::make(status, healthItemTitleForDiagnosticKind(diagnostic.kind), detail, fileURL);
}

// These problems are errors, while broken references below are warnings.
VaultHealthSection checkIdentityHealth(const QList<VaultIndexDiagnostic> &diagnostics)
{
    return diagnosticSection(Kind::identity, diagnostics, Status::error,
        QCoreApplication::translate("VaultDiagnosticHealth", "Card identities and metadata agree"),
        QCoreApplication::translate("VaultDiagnosticHealth",
            "No duplicate identities, address conflicts, filename mismatches, or missing required fields were found."));
}

// Covers two kinds, broken card links and missing artifact paths, which the mapping above sends to
// this section.
VaultHealthSection checkReferenceHealth(const QList<VaultIndexDiagnostic> &diagnostics)
{
    return diagnosticSection(Kind::references, diagnostics, Status::warning,
        QCoreApplication::translate("VaultDiagnosticHealth", "Card and local-file references resolve"),
        QCoreApplication::translate(
            "VaultDiagnosticHealth", "No broken card links or missing local artifacts and images were found."));
}

} // namespace sarvinel
