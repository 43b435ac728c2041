#pragma once

#include "ui/RoundedPanel.h"
#include "vault/health/VaultHealthReport.h"
#include "vault/views/VaultHealthCheckRow.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace sarvinel {

// The rows of one section of the health check's results, in a rounded panel
// as tall as all of them, which builds a row's widgets only while the row
// lies within (or near) the part of the panel the results show. A large
// vault's report has thousands of findings: widgets for all of them froze
// the window for many seconds and took gigabytes. A row that is not built
// has an estimated height, and its measured height once built.
class VaultHealthRowsPanel final : public RoundedPanel {
    Q_OBJECT

public:
    using RevealAction = std::function<void(const QString &path)>;

    // `viewport`: the scrolling area the panel is seen through, an ancestor.
    // `expectedWidth`: the panel's width, until it is laid out.
    VaultHealthRowsPanel(QList<VaultHealthCheckItem> items, const VaultHealthRowFonts &fonts, RevealAction reveal,
        QWidget *viewport, int expectedWidth, QWidget *parent);

    qsizetype rowCount() const { return m_items.size(); }
    qsizetype builtRowCount() const { return qsizetype(m_built.size()); }

    // Builds the rows within reach of the viewport and drops the others
    // (but the one holding the keyboard focus and the one last asked for).
    void showRowsInViewport();

    // The row after (or before) `row` that has a reveal button; `row` may be
    // -1 or rowCount() to start from an end.
    std::optional<qsizetype> nextRowWithReveal(qsizetype row, bool forward) const;
    // The row's widget, built if it was not, and where it lies in the panel.
    VaultHealthCheckRow *buildRow(qsizetype row);
    QRect rowRect(qsizetype row) const;
    // The row of one of this panel's row widgets, or of a widget inside one.
    std::optional<qsizetype> rowContaining(const QWidget *widget) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    int rowWidth() const;
    void estimateHeights(int rowWidth);
    void placeRows();
    // Each returns whether a row's height changed, and the rows below must move.
    bool measure(qsizetype row, VaultHealthCheckRow *widget);
    bool addRow(qsizetype row);
    bool buildRowsWithinReach();

    QList<VaultHealthCheckItem> m_items;
    VaultHealthRowFonts m_fonts;
    RevealAction m_reveal;
    QPointer<QWidget> m_viewport;
    int m_estimatedFor = -1;
    std::vector<int> m_heights;
    // m_tops[i]: the top of row i in the panel; one more entry for the end.
    std::vector<int> m_tops;
    std::map<qsizetype, VaultHealthCheckRow *> m_built;
    qsizetype m_heldRow = -1;
    bool m_showing = false;
};

} // namespace sarvinel
