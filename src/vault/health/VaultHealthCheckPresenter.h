#pragma once

#include "vault/health/VaultHealthReport.h"

#include <QDateTime>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

namespace sarvinel {

// What the workbench keeps for the health check sheet: whether the sheet is
// presented, the latest report and whether a check runs. Starting a check
// (from the menu or "Check Again") clears the report; a check's report is
// stored only while its request is the latest; closing the sheet cancels
// nothing.
class VaultHealthCheckPresenter final : public QObject {
    Q_OBJECT

public:
    // Runs the full check of a vault folder; called away from the main thread.
    using Runner = std::function<VaultHealthReport(const QString &vaultURL, const QDateTime &checkedAt)>;

    explicit VaultHealthCheckPresenter(Runner runner, QObject *parent = nullptr);
    // Runs the standard check of the vault folder on disk.
    explicit VaultHealthCheckPresenter(QObject *parent = nullptr);

    // Without a vault the no-vault report is stored at once.
    void startCheck(const std::optional<QString> &vaultURL);
    void dismiss();

    bool isPresented() const { return m_isPresented; }
    bool isChecking() const { return m_isChecking; }
    const std::optional<VaultHealthReport> &report() const { return m_report; }

signals:
    void changed();

private:
    Runner m_runner;
    QUuid m_latestRequest;
    bool m_isPresented = false;
    bool m_isChecking = false;
    std::optional<VaultHealthReport> m_report;
};

} // namespace sarvinel
