#pragma once

#include "workbench/WorkProgress.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace sarvinel {

// The bar above the workbench's footer while long work runs: its title, a
// progress bar with the steps done of all (moving without a measure while
// the total is unknown) and a Cancel button. Hidden without work.
class WorkProgressView final : public QWidget {
    Q_OBJECT

public:
    explicit WorkProgressView(std::function<void()> cancel, QWidget *parent = nullptr);

    void setProgress(const std::optional<WorkProgress> &progress);

    QString shownText() const;
    QProgressBar *bar() const { return m_bar; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace sarvinel
