#include "vault/health/VaultDiagnosticHealth.h"

namespace sarvinel {
namespace {

using Kind = VaultHealthSection::Kind;
using Status = VaultHealthCheckItem::Status;
using DiagnosticKind = VaultIndexDiagnostic::Kind;

VaultHealthSection diagnosticSection(Kind section, const QList<VaultIndexDiagnostic> &diagnostics, Status status,
                                     const QString &passedTitle, const QString &passedDetail)
{
    VaultHealthSection result{section, {}};
    for (const auto &diagnostic : diagnostics) {
        if (healthSectionForDiagnosticKind(diagnostic.kind) == section)
            result.items.append(makeDiagnosticItem(diagnostic, status));
    }
    if (result.items.isEmpty())
        result.items.append(VaultHealthCheckItem::make(Status::passed, passedTitle, passedDetail));
    return result;
}

} // namespace

QString healthItemTitleForDiagnosticKind(DiagnosticKind kind)
{
    switch (kind) {
    case DiagnosticKind::duplicateUUID:
        return QStringLiteral("Duplicate card identity");
    case DiagnosticKind::duplicateZettelID:
        return QStringLiteral("Duplicate Folgezettel address");
    case DiagnosticKind::filenameDrawerMismatch:
        return QStringLiteral("Filename and card address disagree");
    case DiagnosticKind::brokenCardLink:
        return QStringLiteral("Card link target is missing");
    case DiagnosticKind::missingArtifactPath:
        return QStringLiteral("Local file is missing");
    case DiagnosticKind::missingCitationKey:
        return QStringLiteral("Citation key is missing");
    case DiagnosticKind::missingUUID:
        return QStringLiteral("Card identity is missing");
    case DiagnosticKind::missingZettelID:
        return QStringLiteral("Folgezettel address is missing");
    case DiagnosticKind::missingTitle:
        return QStringLiteral("Card title is missing");
    case DiagnosticKind::invalidMetadata:
        return QStringLiteral("Card metadata is not valid");
    }
    return {};
}

VaultHealthSection::Kind healthSectionForDiagnosticKind(DiagnosticKind kind)
{
    switch (kind) {
    case DiagnosticKind::brokenCardLink:
    case DiagnosticKind::missingArtifactPath:
        return Kind::references;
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
    return Kind::identity;
}

VaultHealthCheckItem makeDiagnosticItem(const VaultIndexDiagnostic &diagnostic, VaultHealthCheckItem::Status status)
{
    QString detail = diagnostic.message;
    detail.remove(QLatin1Char('`'));
    std::optional<QString> fileURL;
    if (!diagnostic.fileURL.isEmpty())
        fileURL = diagnostic.fileURL;
    return VaultHealthCheckItem::make(status, healthItemTitleForDiagnosticKind(diagnostic.kind), detail, fileURL);
}

VaultHealthSection checkIdentityHealth(const QList<VaultIndexDiagnostic> &diagnostics)
{
    return diagnosticSection(
        Kind::identity, diagnostics, Status::error, QStringLiteral("Card identities and metadata agree"),
        QStringLiteral("No duplicate identities, address conflicts, filename mismatches, or missing required fields were found."));
}

VaultHealthSection checkReferenceHealth(const QList<VaultIndexDiagnostic> &diagnostics)
{
    return diagnosticSection(Kind::references, diagnostics, Status::warning,
                             QStringLiteral("Card and local-file references resolve"),
                             QStringLiteral("No broken card links or missing local artifacts and images were found."));
}

} // namespace sarvinel
