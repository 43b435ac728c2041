/*
 * Moves the health check sheet through its states: a start clears the old report and announces the
 * running check, a background task computes the new report, and a callback stores it and announces
 * again. Each start draws a fresh request id, and the callback compares its own id with the
 * latest, so an overtaken check ends without effect.
 */
#include "vault/health/VaultHealthCheckPresenter.h"

#include "platform/BackgroundWork.h"
#include "vault/health/VaultHealthCheck.h"

namespace sarvinel {

VaultHealthCheckPresenter::VaultHealthCheckPresenter(Runner runner, QObject *parent)
    : QObject(parent)
    , m_runner(std::move(runner))
{
}

VaultHealthCheckPresenter::VaultHealthCheckPresenter(QObject *parent)
    : VaultHealthCheckPresenter(runVaultHealthCheck, parent)
{
}

void VaultHealthCheckPresenter::startCheck(const std::optional<QString> &vaultURL)
{
    m_isPresented = true;
    m_report.reset();
    // Replaced before the no-vault return as well, so that a check still running for a vault
    // cannot later overwrite the no-vault report.
    m_latestRequest = QUuid::createUuid();
    if (!vaultURL) {
        m_isChecking = false;
        m_report = makeNoVaultHealthReport(QDateTime::currentDateTimeUtc());
        emit changed();
        return;
    }
    m_isChecking = true;
    emit changed();

    const QUuid request = m_latestRequest;
    const Runner runner = m_runner;
    const QString url = *vaultURL;
    // The task holds only values; its result is dropped when a newer check started.
    const auto finish = [this, request](const std::optional<VaultHealthReport> &report) {
        if (request != m_latestRequest)
            return;
        m_isChecking = false;
        m_report = report;
        emit changed();
    };
    runInBackground<VaultHealthReport>(
        this, [runner, url] { return runner(url, QDateTime::currentDateTimeUtc()); }, finish,
        // A check that failed shows no report.
        [finish](const QString &) { finish(std::nullopt); });
}

void VaultHealthCheckPresenter::dismiss()
{
    if (!m_isPresented)
        return;
    m_isPresented = false;
    emit changed();
}

} // namespace sarvinel
