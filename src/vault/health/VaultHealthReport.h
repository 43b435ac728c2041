#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace sarvinel {

// One finding of the vault health check.
struct VaultHealthCheckItem {
    enum class Status { passed, warning, error };

    QUuid id;
    Status status = Status::passed;
    QString title;
    QString detail;
    // The file or folder the item is about, for the sheet's reveal button.
    std::optional<QString> fileURL;

    bool operator==(const VaultHealthCheckItem &) const = default;

    // A new item with a fresh random id.
    static VaultHealthCheckItem make(Status status, const QString &title, const QString &detail,
                                     std::optional<QString> fileURL = std::nullopt);
};

// One of the six fixed sections of a health report.
struct VaultHealthSection {
    enum class Kind { structure, synchronization, identity, references, bibliography, derivedState };

    Kind kind = Kind::structure;
    QList<VaultHealthCheckItem> items;

    bool operator==(const VaultHealthSection &) const = default;

    // Every kind in declared order.
    static QList<Kind> allKinds();
};

struct VaultHealthReport {
    QUuid id;
    std::optional<QString> vaultURL;
    QDateTime checkedAt;
    QList<VaultHealthSection> sections;

    bool operator==(const VaultHealthReport &) const = default;
};

// Raw values are the case names; parsing a text that is no case name gives nothing.
QString rawValue(VaultHealthSection::Kind kind);
std::optional<VaultHealthSection::Kind> healthSectionKindFromRawValue(const QString &text);
QString rawValue(VaultHealthCheckItem::Status status);
std::optional<VaultHealthCheckItem::Status> healthStatusFromRawValue(const QString &text);

// The report shown when the workbench has no vault. Reads nothing.
VaultHealthReport makeNoVaultHealthReport(const QDateTime &checkedAt);

// error when any item is an error, else warning when any item warns, else passed.
VaultHealthCheckItem::Status summarizeHealthReport(const VaultHealthReport &report);

// A count inside an item detail: an integer in the current locale's style,
// with group separators.
QString formatHealthCount(qsizetype count);

} // namespace sarvinel
