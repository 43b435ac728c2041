#pragma once

#include "index/VaultIndexDiagnostic.h"
#include "vault/health/VaultHealthReport.h"

#include <QList>
#include <QString>

namespace sarvinel {

// The item title for a diagnostic kind.
QString healthItemTitleForDiagnosticKind(VaultIndexDiagnostic::Kind kind);

// The one section that takes diagnostics of a kind.
VaultHealthSection::Kind healthSectionForDiagnosticKind(VaultIndexDiagnostic::Kind kind);

// One diagnostic as a report item: the kind's title, the message without
// backticks and the diagnostic's file, with the status the section fixes.
VaultHealthCheckItem makeDiagnosticItem(const VaultIndexDiagnostic &diagnostic, VaultHealthCheckItem::Status status);

// Identity and metadata problems, one error item per diagnostic.
VaultHealthSection checkIdentityHealth(const QList<VaultIndexDiagnostic> &diagnostics);
// Broken card links and missing local files, one warning item per diagnostic.
VaultHealthSection checkReferenceHealth(const QList<VaultIndexDiagnostic> &diagnostics);

} // namespace sarvinel
