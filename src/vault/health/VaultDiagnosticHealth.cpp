#include "vault/health/VaultDiagnosticHealth.h"

#include <array>

namespace sarvinel {
namespace {

using Kind = VaultHealthSection::Kind;
using Status = VaultHealthCheckItem::Status;

struct DiagnosticKindRow {
    const char *kind;
    const char *title;
    Kind section;
};

constexpr std::array<DiagnosticKindRow, 10> diagnosticKinds{{
    {"duplicateUUID", "Duplicate card identity", Kind::identity},
    {"duplicateZettelID", "Duplicate Folgezettel address", Kind::identity},
    {"filenameDrawerMismatch", "Filename and card address disagree", Kind::identity},
    {"brokenCardLink", "Card link target is missing", Kind::references},
    {"missingArtifactPath", "Local file is missing", Kind::references},
    {"missingCitationKey", "Citation key is missing", Kind::bibliography},
    {"missingUUID", "Card identity is missing", Kind::identity},
    {"missingZettelID", "Folgezettel address is missing", Kind::identity},
    {"missingTitle", "Card title is missing", Kind::identity},
    {"invalidMetadata", "Card metadata is not valid", Kind::identity},
}};

const DiagnosticKindRow *findKind(const QString &kind)
{
    for (const auto &row : diagnosticKinds) {
        if (kind == QLatin1String(row.kind))
            return &row;
    }
    return nullptr;
}

VaultHealthSection diagnosticSection(Kind section, const QList<VaultHealthDiagnostic> &diagnostics, Status status,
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

QString healthItemTitleForDiagnosticKind(const QString &kind)
{
    const auto *row = findKind(kind);
    return row ? QString::fromLatin1(row->title) : QString();
}

std::optional<VaultHealthSection::Kind> healthSectionForDiagnosticKind(const QString &kind)
{
    const auto *row = findKind(kind);
    return row ? std::optional(row->section) : std::nullopt;
}

VaultHealthCheckItem makeDiagnosticItem(const VaultHealthDiagnostic &diagnostic, VaultHealthCheckItem::Status status)
{
    QString detail = diagnostic.message;
    detail.remove(QLatin1Char('`'));
    std::optional<QString> fileURL;
    if (!diagnostic.fileURL.isEmpty())
        fileURL = diagnostic.fileURL;
    return VaultHealthCheckItem::make(status, healthItemTitleForDiagnosticKind(diagnostic.kind), detail, fileURL);
}

VaultHealthSection checkIdentityHealth(const QList<VaultHealthDiagnostic> &diagnostics)
{
    return diagnosticSection(
        Kind::identity, diagnostics, Status::error, QStringLiteral("Card identities and metadata agree"),
        QStringLiteral("No duplicate identities, address conflicts, filename mismatches, or missing required fields were found."));
}

VaultHealthSection checkReferenceHealth(const QList<VaultHealthDiagnostic> &diagnostics)
{
    return diagnosticSection(Kind::references, diagnostics, Status::warning,
                             QStringLiteral("Card and local-file references resolve"),
                             QStringLiteral("No broken card links or missing local artifacts and images were found."));
}

} // namespace sarvinel
