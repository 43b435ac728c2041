#pragma once

#include "index/VaultIndexDiagnostic.h"
#include "ui/Binding.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace sarvinel {

// The button at the foot of the Bib tab: a warning symbol, the count of
// reference issues and a chevron that points up while the list is closed.
class BibDiagnosticsToggle final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int height = 30;
    static constexpr int inset = 12;

    explicit BibDiagnosticsToggle(QWidget *parent = nullptr);

    void setContent(qsizetype count, bool isExpanded);
    QString chevronSymbol() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qsizetype m_count = 0;
    bool m_isExpanded = false;
};

// The selected card's reference problems at the foot of the Bib tab: a
// toggle that counts them and, while expanded, the list of them above it,
// so the bar grows upward. The expansion belongs to the tab. A problem of
// the bibliography file itself (entries that could not be read), when
// there is one, leads the list and is counted with the rest.
class BibDiagnosticsBar final : public QWidget {
    Q_OBJECT

public:
    BibDiagnosticsBar(const QList<VaultIndexDiagnostic> &diagnostics, const QString &bibliographyProblem,
        Binding<bool> isExpanded, QWidget *parent = nullptr);

    BibDiagnosticsToggle *toggle() const { return m_toggle; }
    // The list of problems, or nullptr while the bar is collapsed.
    QWidget *list() const { return m_list; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeList(const QList<VaultIndexDiagnostic> &diagnostics, const QString &bibliographyProblem);

    BibDiagnosticsToggle *m_toggle = nullptr;
    QWidget *m_list = nullptr;
};

} // namespace sarvinel
