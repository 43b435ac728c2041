/*
 * Places reference rows by hand and draws their titles, while the items paint themselves. addRow
 * makes a row's items inside band widgets, finds their common baseline, sets their geometry and
 * grows the totals that the size hints return. fillRows then stretches the items that take the
 * rest of their row, and runs again for all of them on each resize. The look is held by reference
 * and must outlive this widget.
 */
#include "card/MetadataReferenceRows.h"

#include "ui/ViewPalette.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace sarvinel {

namespace {

constexpr int titleColumnMinimumWidth = 74;
constexpr int columnSpacing = 20;
constexpr int rowSpacing = 8;
// A row of 130 items gets bands of 64, 64 and 2.
constexpr qsizetype itemsPerBand = 64;

} // namespace

MetadataReferenceRows::MetadataReferenceRows(const MetadataReferenceLook &look, const QStringList &titles,
    QWidget *parent)
    : QWidget(parent)
    , m_look(look)
{
    // The column is fixed here, before any row exists, because items are placed once and not moved
    // when a wider title follows.
    int titleColumn = titleColumnMinimumWidth;
    for (const QString &title : titles)
        titleColumn = std::max(titleColumn, look.titleMetrics.horizontalAdvance(title));
    m_itemsLeft = titleColumn + columnSpacing;
    m_width = titleColumn;
    // The width may grow beyond the hint but not shrink below it; the height is always the hint's.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

MetadataReferenceRows::Band &MetadataReferenceRows::bandFor(bool sharedWithRows, int left, int top)
{
    // The flag is false until a band exists, so constLast is not reached on an empty list. The
    // returned reference holds only until the next band is appended.
    if (sharedWithRows && m_lastBandTakesRows && m_bands.constLast().itemCount < itemsPerBand)
        return m_bands.last();
    Band band;
    band.widget = new QWidget(this);
    band.widget->move(left, top);
    m_bands.append(band);
    m_lastBandTakesRows = sharedWithRows;
    return m_bands.last();
}

void MetadataReferenceRows::addRow(const QString &title, qsizetype count, const MakeItem &makeItem, int spacing)
{
    Row row;
    row.title = title;
    row.top = m_rows.isEmpty() ? 0 : m_height + rowSpacing;
    // A single item may join the last existing band, so that band has to be looked at again too,
    // not just the new ones.
    const qsizetype firstBand = std::max<qsizetype>(0, m_bands.size() - 1);
    const qsizetype firstFilling = m_filling.size();

    // Made first, into their bands: the row's baseline is the lowest of
    // theirs.
    struct Made {
        MetadataReferenceItem *item;
        qsizetype band;
        int left;
    };
    QList<Made> made;
    made.reserve(count);
    int left = m_itemsLeft;
    for (qsizetype index = 0; index < count; ++index) {
        // The items of a row of one item share a band with the rows around;
        // a row of many items has bands of its own.
        const bool sharedWithRows = count == 1;
        // A new band starts where its first item will stand, so `left` must not have moved on yet.
        if (sharedWithRows || index % itemsPerBand == 0)
            bandFor(sharedWithRows, left, row.top);
        Band &band = m_bands.last();
        MetadataReferenceItem *item = makeItem(index, band.widget);
        ++band.itemCount;
        made.append({item, m_bands.size() - 1, left});
        // Leaves one spacing too many after the last item, which is taken off again for m_width.
        left += item->sizeHint().width() + spacing;
    }

    // Starting from the title's metrics gives a row without items the height of its title.
    row.baseline = m_look.titleMetrics.ascent();
    int below = m_look.titleMetrics.descent();
    for (const Made &each : std::as_const(made)) {
        row.baseline = std::max(row.baseline, each.item->baseline());
        below = std::max(below, each.item->sizeHint().height() - each.item->baseline());
    }
    row.height = row.baseline + below;

    for (const Made &each : std::as_const(made)) {
        Band &band = m_bands[each.band];
        // Item positions are relative to their band. In a band starting at 0, a row at 28 with
        // baseline 16 puts an item with baseline 12 at 28 + 16 - 12 = 32.
        const QPoint origin = band.widget->pos();
        const QSize size = each.item->sizeHint();
        each.item->setGeometry(each.left - origin.x(), row.top + row.baseline - each.item->baseline() - origin.y(),
            size.width(), size.height());
        band.contentWidth = std::max(band.contentWidth, each.item->x() + size.width());
        // This cuts a stretched band back to its content width; the fillRows call below widens it
        // again.
        band.widget->resize(band.contentWidth, std::max(band.widget->height(), each.item->y() + size.height()));
        if (each.item->fillsRow()) {
            band.fills = true;
            m_filling.append(each.item);
        }
    }
    if (!made.isEmpty())
        m_width = std::max(m_width, left - spacing);
    m_height = row.top + row.height;
    m_rows.append(row);
    fillRows(firstBand, firstFilling);
    updateGeometry();
}

QStringList MetadataReferenceRows::titles() const
{
    QStringList titles;
    for (const Row &row : m_rows)
        titles.append(row.title);
    return titles;
}

QSize MetadataReferenceRows::sizeHint() const
{
    return QSize(m_width, m_height);
}

QSize MetadataReferenceRows::minimumSizeHint() const
{
    return sizeHint();
}

void MetadataReferenceRows::fillRows(qsizetype firstBand, qsizetype firstFilling)
{
    // Bands go first, since the items take their width from them. In a grid 600 wide a band at 110
    // becomes 490 wide; if its content needs more, it keeps the content width.
    for (qsizetype index = firstBand; index < m_bands.size(); ++index) {
        const Band &band = m_bands.at(index);
        if (!band.fills)
            continue;
        const int width = std::max(band.contentWidth, this->width() - band.widget->x());
        if (width != band.widget->width())
            band.widget->resize(width, band.widget->height());
    }
    for (qsizetype index = firstFilling; index < m_filling.size(); ++index) {
        MetadataReferenceItem *item = m_filling.at(index);
        const int width = std::max(item->sizeHint().width(), item->parentWidget()->width() - item->x());
        if (width != item->width())
            item->resize(width, item->height());
    }
}

void MetadataReferenceRows::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fillRows(0, 0);
}

void MetadataReferenceRows::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setFont(m_look.titleFont);
    painter.setPen(ViewPalette::secondaryText(palette()));
    const QRect exposed = event->rect();
    // Only the rows in the exposed band: the first whose bottom reaches it.
    auto row = std::lower_bound(m_rows.cbegin(), m_rows.cend(), exposed.top(),
        [](const Row &candidate, int top) { return candidate.top + candidate.height < top; });
    // Rows are stored top to bottom without overlap, which allows both the binary search and
    // stopping at the first row below the exposed area.
    for (; row != m_rows.cend() && row->top <= exposed.bottom(); ++row)
        painter.drawText(QPoint(0, row->top + row->baseline), row->title);
}

} // namespace sarvinel
