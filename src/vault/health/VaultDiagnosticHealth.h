#pragma once

#include "vault/health/VaultHealthReport.h"

#include <QList>
#include <QString>

namespace sarvinel {

// What the health check reads of one index diagnostic: its kind by raw
// value ("duplicateUUID", "brokenCardLink", …), its message and its file.
struct VaultHealthDiagnostic {
    QString kind;
    QString message;
    QString fileURL;

    bool operator==(const VaultHealthDiagnostic &) const = default;
};

// The item title for a diagnostic kind; empty for an unknown kind.
QString healthItemTitleForDiagnosticKind(const QString &kind);

// The section that takes diagnostics of a kind; nothing for an unknown kind.
std::optional<VaultHealthSection::Kind> healthSectionForDiagnosticKind(const QString &kind);

// One diagnostic as a report item: the kind's title, the message without
// backticks and the diagnostic's file, with the status the section fixes.
VaultHealthCheckItem makeDiagnosticItem(const VaultHealthDiagnostic &diagnostic, VaultHealthCheckItem::Status status);

// Identity and metadata problems, one error item per diagnostic.
VaultHealthSection checkIdentityHealth(const QList<VaultHealthDiagnostic> &diagnostics);
// Broken card links and missing local files, one warning item per diagnostic.
VaultHealthSection checkReferenceHealth(const QList<VaultHealthDiagnostic> &diagnostics);

} // namespace sarvinel
