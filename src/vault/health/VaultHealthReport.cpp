/*
 * Creates and interprets the values of a health report: items with fresh ids, the text forms of
 * kinds and statuses, the report for a missing vault and the worst status found. Parsing runs the
 * text writers over the known cases and compares, so each text is spelled in one place only.
 */
#include "vault/health/VaultHealthReport.h"

#include <QCoreApplication>
#include <QLocale>

namespace sarvinel {

VaultHealthCheckItem VaultHealthCheckItem::make(Status status, const QString &title, const QString &detail,
                                                std::optional<QString> fileURL)
{
    return VaultHealthCheckItem{QUuid::createUuid(), status, title, detail, std::move(fileURL)};
}

// A kind left out here would still have a raw value but could not be parsed back, and the no-vault
// report would lack its section.
QList<VaultHealthSection::Kind> VaultHealthSection::allKinds()
{
    return {Kind::structure, Kind::synchronization, Kind::identity,
            Kind::references, Kind::bibliography, Kind::derivedState};
}

QString rawValue(VaultHealthSection::Kind kind)
{
    switch (kind) {
    case VaultHealthSection::Kind::structure: return QStringLiteral("structure");
    case VaultHealthSection::Kind::synchronization: return QStringLiteral("synchronization");
    case VaultHealthSection::Kind::identity: return QStringLiteral("identity");
    case VaultHealthSection::Kind::references: return QStringLiteral("references");
    case VaultHealthSection::Kind::bibliography: return QStringLiteral("bibliography");
    case VaultHealthSection::Kind::derivedState: return QStringLiteral("derivedState");
    }
    // Reached only by a value outside the enum. The switch has no default, so that a compiler can
    // warn about a case left out.
    return {};
}

std::optional<VaultHealthSection::Kind> healthSectionKindFromRawValue(const QString &text)
{
    for (const auto kind : VaultHealthSection::allKinds()) {
        // The comparison is exact and case-sensitive: "derivedState" is found, "derivedstate"
        // gives nothing.
        if (rawValue(kind) == text)
            return kind;
    }
    return std::nullopt;
}

QString rawValue(VaultHealthCheckItem::Status status)
{
    switch (status) {
    case VaultHealthCheckItem::Status::passed: return QStringLiteral("passed");
    case VaultHealthCheckItem::Status::warning: return QStringLiteral("warning");
    case VaultHealthCheckItem::Status::error: return QStringLiteral("error");
    }
    return {};
}

std::optional<VaultHealthCheckItem::Status> healthStatusFromRawValue(const QString &text)
{
    using Status = VaultHealthCheckItem::Status;
    // A new status must join this list as well as rawValue(), or its text would not parse.
    for (const auto status : {Status::passed, Status::warning, Status::error}) {
        if (rawValue(status) == text)
            return status;
    }
    return std::nullopt;
}

VaultHealthReport makeNoVaultHealthReport(const QDateTime &checkedAt)
{
    using Status = VaultHealthCheckItem::Status;
    const auto noVault = VaultHealthCheckItem::make(Status::error,
        QCoreApplication::translate("VaultHealthReport", "No vault is open"),
        QCoreApplication::translate("VaultHealthReport", "Open a vault before running its health check."));
    // One item, copied into five sections: the copies share its id.
    const auto notChecked
        = VaultHealthCheckItem::make(Status::passed, QCoreApplication::translate("VaultHealthReport", "Not checked"),
            QCoreApplication::translate("VaultHealthReport", "This category requires an open vault."));
    VaultHealthReport report{QUuid::createUuid(), std::nullopt, checkedAt, {}};
    for (const auto kind : VaultHealthSection::allKinds()) {
        // Only the structure section carries the error, which is enough for
        // summarizeHealthReport() to rate the whole report as an error.
        const bool structure = kind == VaultHealthSection::Kind::structure;
        report.sections.append(VaultHealthSection{kind, {structure ? noVault : notChecked}});
    }
    return report;
}

VaultHealthCheckItem::Status summarizeHealthReport(const VaultHealthReport &report)
{
    using Status = VaultHealthCheckItem::Status;
    bool warned = false;
    for (const auto &section : report.sections) {
        for (const auto &item : section.items) {
            // An error ends the search at once, since nothing outranks it. A warning is only
            // remembered, because a later item may still be an error: passed, warning, passed
            // gives warning, and a report without items gives passed.
            if (item.status == Status::error)
                return Status::error;
            warned = warned || item.status == Status::warning;
        }
    }
    return warned ? Status::warning : Status::passed;
}

QString formatHealthCount(qsizetype count)
{
    return QLocale().toString(qlonglong(count));
}

} // namespace sarvinel
