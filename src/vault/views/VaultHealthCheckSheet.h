#pragma once

#include "vault/health/VaultHealthReport.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace sarvinel {

class ContentUnavailableView;
class LineLimitedLabel;
class VaultHealthRowsPanel;

// The health check's modal sheet: a header that sums the report up, the
// report's sections with one row per item (or a progress view while a check
// runs), and "Check Again" and "Close". It shows what its presenter gives
// it and never runs a check itself; its one action of its own is revealing
// an item's file.
class VaultHealthCheckSheet final : public QDialog {
    Q_OBJECT

public:
    explicit VaultHealthCheckSheet(QWidget *parent = nullptr);

    // `failure`: why the last check ended without a report, shown in place
    // of the results.
    void setSnapshot(const std::optional<VaultHealthReport> &report, bool isChecking,
        const std::optional<QString> &failure = std::nullopt);

    // "Check Again" runs this.
    void setCheckAgainAction(std::function<void()> action);
    // Runs when the sheet ends ("Close", Escape or the window's close).
    void setDismissAction(std::function<void()> action);
    // Reveals an item's file; the sheet itself opens nothing.
    void setRevealAction(std::function<void(const QString &path)> action);

    // What the header says to assistive technology: "healthy", "warnings",
    // "needsAttention", or "checking" without a report.
    QString headerAccessibilityValue() const;

    void done(int result) override;

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void rebuild();
    void rebuildHeader();
    void rebuildResults();
    QWidget *makeProgressView();
    void showRowsInView();
    void focusRevealButton(VaultHealthRowsPanel *panel, qsizetype row);

    std::optional<VaultHealthReport> m_report;
    bool m_isChecking = false;
    std::optional<QString> m_failure;
    std::function<void()> m_checkAgain;
    std::function<void()> m_dismiss;
    std::function<void(const QString &)> m_reveal;

    QWidget *m_header = nullptr;
    QLabel *m_headerSymbol = nullptr;
    QLabel *m_summary = nullptr;
    LineLimitedLabel *m_path = nullptr;
    QLabel *m_checkedAt = nullptr;
    QLabel *m_checkingLine = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_empty = nullptr;
    ContentUnavailableView *m_failurePage = nullptr;
    QWidget *m_progress = nullptr;
    QScrollArea *m_results = nullptr;
    QPushButton *m_checkAgainButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QList<QWidget *> m_dividers;
    QList<VaultHealthRowsPanel *> m_panels;
};

} // namespace sarvinel
