/*
 * Presents a list of findings as rows while keeping widgets just for those near the viewport. Each
 * row first gets an estimated height, which is replaced by a measured one when its widget is
 * built. placeRows turns the heights into running tops, and these drive the row geometry, the
 * panel's fixed height, the search for visible rows and the separators. Changed heights must
 * therefore be followed by placeRows. Scrolling, resizing and moving all lead to
 * showRowsInViewport, which builds and discards rows.
 */
#include "vault/views/VaultHealthRowsPanel.h"

#include "ui/ViewPalette.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QToolButton>

#include <algorithm>

namespace sarvinel {

namespace {

constexpr int leftMargin = 12;
constexpr int rightMargin = 8;
constexpr int verticalMargin = 4;
// The line between two rows.
constexpr int separatorHeight = 1;

} // namespace

VaultHealthRowsPanel::VaultHealthRowsPanel(QList<VaultHealthCheckItem> items, const VaultHealthRowFonts &fonts,
    RevealAction reveal, QWidget *viewport, int expectedWidth, QWidget *parent)
    : RoundedPanel(parent)
    , m_items(std::move(items))
    , m_fonts(fonts)
    , m_reveal(std::move(reveal))
    , m_viewport(viewport)
{
    // Gives the panel a full height before any row exists, so that the scroll range is plausible
    // from the start. An expected width of 706 leaves 686 for the rows.
    estimateHeights(expectedWidth - leftMargin - rightMargin);
}

int VaultHealthRowsPanel::rowWidth() const
{
    return qMax(width() - leftMargin - rightMargin, 1);
}

void VaultHealthRowsPanel::estimateHeights(int rowWidth)
{
    // Set before anything is measured, since measure and rowRect both take the row width from
    // here.
    m_estimatedFor = rowWidth;
    m_heights.resize(std::size_t(m_items.size()));
    const VaultHealthCheckRow::HeightEstimate estimate(m_fonts);
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_heights[std::size_t(i)] = estimate(m_items[i], rowWidth);
    // Built rows keep their widgets; they are measured again at the new width.
    for (const auto &[row, widget] : m_built)
        measure(row, widget);
    placeRows();
}

// m_tops has one entry more than there are rows, the last being the bottom of the last row.
// Heights of 50 and 60 give tops 4 and 55, a bottom of 115 and a panel height of 119.
void VaultHealthRowsPanel::placeRows()
{
    m_tops.resize(m_heights.size() + 1);
    int top = verticalMargin;
    for (std::size_t i = 0; i < m_heights.size(); ++i) {
        m_tops[i] = top;
        top += m_heights[i] + separatorHeight;
    }
    m_tops.back() = top - (m_heights.empty() ? 0 : separatorHeight);
    for (const auto &[row, widget] : m_built)
        widget->setGeometry(rowRect(row));
    const int height = m_tops.back() + verticalMargin;
    // Setting the height can resize the panel at once and so change m_built, which is why the loop
    // over the built rows is finished by now.
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
    update();
}

// Returns whether the height differs from the stored one. If so, the tops of the rows below are
// out of date until placeRows runs.
bool VaultHealthRowsPanel::measure(qsizetype row, VaultHealthCheckRow *widget)
{
    const int height = widget->heightForWidth(m_estimatedFor);
    if (height == m_heights[std::size_t(row)])
        return false;
    m_heights[std::size_t(row)] = height;
    return true;
}

QRect VaultHealthRowsPanel::rowRect(qsizetype row) const
{
    return QRect(leftMargin, m_tops[std::size_t(row)], m_estimatedFor, m_heights[std::size_t(row)]);
}

// The row must not be built yet, which both callers check. Its own top is valid here, but a true
// result obliges the caller to place the rows again.
bool VaultHealthRowsPanel::addRow(qsizetype row)
{
    auto *widget = new VaultHealthCheckRow(m_items[row], m_fonts, m_reveal, this);
    m_built.emplace(row, widget);
    const bool heightChanged = measure(row, widget);
    widget->setGeometry(rowRect(row));
    widget->show();
    return heightChanged;
}

VaultHealthCheckRow *VaultHealthRowsPanel::buildRow(qsizetype row)
{
    // Kept while the panel resizes and the results scroll to it.
    m_heldRow = row;
    if (!m_built.count(row) && addRow(row))
        placeRows();
    return m_built.at(row);
}

void VaultHealthRowsPanel::showRowsInViewport()
{
    // Placing rows can resize the panel, and resizeEvent calls back into this method; m_showing
    // stops that recursion.
    if (m_showing || !m_viewport || m_items.isEmpty())
        return;
    m_showing = true;
    // Rows built at their real heights move the rows below them, which may
    // bring more rows within reach: a few passes settle it.
    for (int pass = 0; pass < 3 && buildRowsWithinReach(); ++pass)
        placeRows();
    m_showing = false;
}

bool VaultHealthRowsPanel::buildRowsWithinReach()
{
    // Rows a screen above and below are built too, so that a scroll by a
    // few lines finds its rows made.
    const QRect seen(mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size());
    const QRect reach = seen.adjusted(0, -seen.height(), 0, seen.height()).intersected(rect());
    // This range is empty, so a panel out of reach builds nothing and drops its rows except the
    // held and the focused one.
    qsizetype first = m_items.size();
    qsizetype last = -1;
    if (!reach.isEmpty()) {
        const auto rowAt = [this](int y) {
            // Finds the last row whose top is at or above y. With tops 4 and 55, y = 60 gives row
            // 1, and y = 0 gives -1, which is raised to 0 below.
            return qsizetype(std::upper_bound(m_tops.begin(), m_tops.end() - 1, y) - m_tops.begin()) - 1;
        };
        first = std::max<qsizetype>(rowAt(reach.top()), 0);
        last = std::min<qsizetype>(rowAt(reach.bottom()), m_items.size() - 1);
    }

    const QWidget *focus = QApplication::focusWidget();
    for (auto it = m_built.begin(); it != m_built.end();) {
        const bool keep = (it->first >= first && it->first <= last) || it->first == m_heldRow
            || (focus && it->second->isAncestorOf(focus));
        if (keep) {
            ++it;
            continue;
        }
        delete it->second;
        it = m_built.erase(it);
    }
    bool heightChanged = false;
    for (qsizetype row = first; row <= last; ++row) {
        // addRow stands on the left so that it still runs once heightChanged is true; the other
        // way round, the remaining rows would be skipped.
        if (!m_built.count(row))
            heightChanged = addRow(row) || heightChanged;
    }
    return heightChanged;
}

// Looks at the items, not the widgets, so it also finds rows that are not built. The given row
// itself is left out, so -1 or rowCount searches the whole panel.
std::optional<qsizetype> VaultHealthRowsPanel::nextRowWithReveal(qsizetype row, bool forward) const
{
    for (qsizetype next = forward ? row + 1 : row - 1; next >= 0 && next < m_items.size(); next += forward ? 1 : -1) {
        if (m_items[next].fileURL)
            return next;
    }
    return std::nullopt;
}

std::optional<qsizetype> VaultHealthRowsPanel::rowContaining(const QWidget *widget) const
{
    // Searching the built rows is enough for the focus, as a row containing it is not discarded.
    for (const auto &[row, built] : m_built) {
        if (built == widget || built->isAncestorOf(widget))
            return row;
    }
    return std::nullopt;
}

void VaultHealthRowsPanel::paintEvent(QPaintEvent *event)
{
    RoundedPanel::paintEvent(event);
    if (m_items.size() < 2)
        return;
    QPainter painter(this);
    painter.setPen(ViewPalette::separator(palette()));
    const QRect dirty = event->rect();
    // The separators lie above every row but the first, in the dirty part.
    auto row = std::upper_bound(m_tops.begin() + 1, m_tops.end() - 1, dirty.top()) - m_tops.begin();
    // The first row has no separator above it, hence the floor of 1.
    row = std::max<qsizetype>(row - 1, 1);
    for (; row < m_items.size() && m_tops[std::size_t(row)] - separatorHeight <= dirty.bottom(); ++row) {
        // This is the one-pixel gap between rows: with tops 4 and 55 and a first height of 50, row
        // 0 ends at 53 and the line lies at 54.
        const int y = m_tops[std::size_t(row)] - separatorHeight;
        painter.drawLine(leftMargin, y, width() - rightMargin - 1, y);
    }
}

void VaultHealthRowsPanel::resizeEvent(QResizeEvent *event)
{
    RoundedPanel::resizeEvent(event);
    // Height changes made by placeRows arrive here too. Comparing widths keeps them from replacing
    // measured heights with estimates, and ends the nested call that a new estimate can cause.
    if (rowWidth() != m_estimatedFor)
        estimateHeights(rowWidth());
    showRowsInViewport();
}

void VaultHealthRowsPanel::moveEvent(QMoveEvent *event)
{
    RoundedPanel::moveEvent(event);
    // A panel above that changes its height shifts this one, which can bring other rows into view
    // without any scrolling.
    showRowsInViewport();
}

} // namespace sarvinel
