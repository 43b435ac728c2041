/*
 * Shows one optional progress value as a row of text, bar and Cancel button. The constructor
 * builds the row once and leaves it hidden; setProgress then fills it anew from each value it
 * gets. A click on Cancel only runs the given callback, so the row itself changes with the next
 * setProgress.
 */
#include "app/WorkProgressView.h"

#include "ui/Identifiers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace sarvinel {

WorkProgressView::WorkProgressView(std::function<void()> cancel, QWidget *parent)
    : QWidget(parent)
{
    setIdentifier(this, QStringLiteral("workbench.workProgress"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(10);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("workbench.workProgress.text"));
    row->addWidget(m_text);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("workbench.workProgress.bar"));
    m_bar->setTextVisible(false);
    row->addWidget(m_bar, 1);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("workbench.workProgress.cancel"));
    connect(m_cancel, &QPushButton::clicked, this, [cancel = std::move(cancel)] {
        if (cancel)
            cancel();
    });
    row->addWidget(m_cancel);
    hide();
}

void WorkProgressView::setProgress(const std::optional<WorkProgress> &progress)
{
    setVisible(progress.has_value());
    if (!progress)
        return;
    const QString count = progress->countText();
    QString text = count.isEmpty() ? progress->title : progress->title + QStringLiteral(": ") + count;
    if (progress->isCancelling)
        text = tr("Cancelling…");
    m_text->setText(text);
    m_bar->setAccessibleName(text);
    // A range of 0 to 0 makes the bar move without a measure.
    m_bar->setRange(0, std::max(progress->total, 0));
    // QProgressBar ignores a value outside its range, so the range is set first and the value is
    // capped: 12 done of 10 gives 10.
    m_bar->setValue(std::min(progress->done, std::max(progress->total, 0)));
    m_cancel->setEnabled(!progress->isCancelling);
}

QString WorkProgressView::shownText() const
{
    // The label keeps its last text while the row is hidden, so that text must not be reported.
    // isHidden() stays false for a row in a window not yet shown.
    return isHidden() ? QString() : m_text->text();
}

} // namespace sarvinel
