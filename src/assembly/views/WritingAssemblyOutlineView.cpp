#include "assembly/views/WritingAssemblyOutlineView.h"

#include "assembly/WritingAssemblySession.h"
#include "ui/ViewPalette.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sarvinel {

namespace {

enum Role { depthRole = Qt::UserRole + 1, numberRole, titleRole, idRole };
constexpr int rowGap = 7;

QFont titleFontOf(const QFont &base)
{
    return ViewPalette::font(base, ViewPalette::TextStyle::callout, QFont::Medium);
}

QFont idFontOf(const QFont &base)
{
    return ViewPalette::monospacedFont(base, ViewPalette::TextStyle::caption, QFont::Medium);
}

QFont numberFontOf(const QFont &base)
{
    return ViewPalette::monospacedFont(base, ViewPalette::TextStyle::caption);
}

WritingAssemblyOutlineRowLayout layoutOf(const QModelIndex &index, double width, const QFont &base)
{
    return WritingAssemblyOutlineRowLayout::make(index.data(depthRole).toInt(), index.data(titleRole).toString(),
                                                 index.data(idRole).toString(), width, titleFontOf(base),
                                                 idFontOf(base));
}

// Draws the rows; they have no selection or hover of their own.
class OutlineRowDelegate final : public QStyledItemDelegate {
public:
    explicit OutlineRowDelegate(QListView *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const WritingAssemblyOutlineRowLayout layout = layoutOf(index, m_list->viewport()->width(), option.font);
        const bool last = index.row() == index.model()->rowCount() - 1;
        return QSize(m_list->viewport()->width(), int(std::ceil(layout.height)) + (last ? 0 : rowGap));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const WritingAssemblyOutlineRowLayout layout = layoutOf(index, option.rect.width(), option.font);
        const QPalette &palette = option.palette;
        painter->save();
        painter->translate(option.rect.topLeft());
        painter->setFont(numberFontOf(option.font));
        painter->setPen(ViewPalette::secondaryText(palette));
        painter->drawText(layout.numberRect, Qt::AlignRight | Qt::AlignTop, index.data(numberRole).toString());
        painter->setFont(titleFontOf(option.font));
        painter->setPen(ViewPalette::primaryText(palette));
        painter->drawText(layout.titleRect, Qt::AlignLeft | Qt::AlignTop, layout.titleText);
        painter->setFont(idFontOf(option.font));
        painter->setPen(ViewPalette::secondaryText(palette));
        painter->drawText(layout.idRect, Qt::AlignLeft | Qt::AlignTop, layout.idText);
        painter->restore();
    }

private:
    QListView *m_list;
};

// At most two lines of `text` at `width`, the second cut with "…".
QString twoLines(const QString &text, const QFontMetricsF &metrics, double width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // The longest start that fits, found by halving: a longer start never
    // gets narrower, and each measure shapes the text anew.
    qsizetype fit = 1;
    qsizetype tooLong = text.size();
    while (tooLong - fit > 1) {
        const qsizetype middle = fit + (tooLong - fit) / 2;
        if (metrics.horizontalAdvance(text.left(middle)) > width)
            tooLong = middle;
        else
            fit = middle;
    }
    const qsizetype blank = text.left(fit + 1).lastIndexOf(QLatin1Char(' '));
    const qsizetype end = blank > 0 ? blank : fit;
    return text.left(end) + QLatin1Char('\n')
           + metrics.elidedText(text.mid(end).trimmed(), Qt::ElideRight, width);
}

} // namespace

double WritingAssemblyOutlineRowLayout::indent(int depth)
{
    return std::min(depth * indentPerLevel, maximumIndent);
}

WritingAssemblyOutlineRowLayout WritingAssemblyOutlineRowLayout::make(int depth, const QString &title,
                                                                      const QString &zettelID, double width,
                                                                      const QFont &titleFont, const QFont &idFont)
{
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF idMetrics(idFont);
    WritingAssemblyOutlineRowLayout layout;
    const double left = indent(depth);
    const double textLeft = left + numberWidth + spacing;
    const double textWidth = std::max(width - textLeft, 1.0);
    layout.titleText = twoLines(title, titleMetrics, textWidth);
    layout.idText = idMetrics.elidedText(zettelID, Qt::ElideRight, textWidth);
    const int titleLines = int(layout.titleText.count(QLatin1Char('\n'))) + 1;
    const double titleHeight = titleLines * titleMetrics.lineSpacing();
    layout.numberRect = QRectF(left, 0, numberWidth, idMetrics.height());
    layout.titleRect = QRectF(textLeft, 0, textWidth, titleHeight);
    layout.idRect = QRectF(textLeft, titleHeight + 2, textWidth, idMetrics.height());
    layout.height = layout.idRect.bottom();
    return layout;
}

WritingAssemblyOutlineView::WritingAssemblyOutlineView(WritingAssemblySession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("writingAssembly.outline"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *heading = new QLabel(tr("Outline"), this);
    heading->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::headline));
    header->addWidget(heading);
    header->addStretch(1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("writingAssembly.outline.count"));
    m_count->setFont(ViewPalette::monospacedFont(font(), ViewPalette::TextStyle::caption));
    header->addWidget(m_count);
    layout->addLayout(header);

    m_empty = new QLabel(tr("Drop cards on the board to build an outline."), this);
    m_empty->setObjectName(QStringLiteral("writingAssembly.outline.empty"));
    m_empty->setWordWrap(true);
    m_empty->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::callout));
    layout->addWidget(m_empty);

    m_model = new QStandardItemModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("writingAssembly.outline.list"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new OutlineRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setResizeMode(QListView::Adjust);
    // A long outline is measured a hundred rows at a time, between frames.
    m_list->setLayoutMode(QListView::Batched);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    layout->addWidget(m_list, 1);
    layout->addStretch(0);

    connect(&m_session, &WritingAssemblySession::stateChanged, this, &WritingAssemblyOutlineView::refresh);
    changeEvent(nullptr);
    refresh();
}

void WritingAssemblyOutlineView::changeEvent(QEvent *event)
{
    if (event)
        QWidget::changeEvent(event);
    if ((!event || event->type() == QEvent::PaletteChange) && m_count) {
        ViewPalette::setForeground(m_count, ViewPalette::secondaryText(palette()));
        ViewPalette::setForeground(m_empty, ViewPalette::secondaryText(palette()));
    }
}

QStringList WritingAssemblyOutlineView::rowTexts() const
{
    QStringList texts;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        texts.append(index.data(numberRole).toString() + QLatin1Char(' ') + index.data(titleRole).toString());
    }
    return texts;
}

WritingAssemblyOutlineRowLayout WritingAssemblyOutlineView::rowLayout(int row) const
{
    return layoutOf(m_model->index(row, 0), m_list->viewport()->width(), m_list->font());
}

void WritingAssemblyOutlineView::refresh()
{
    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    // The outline follows the items alone: a board whose items stayed (a
    // zoom, a change of another board) keeps its rows without a look.
    const QList<WritingAssemblyItem> boardItems = board ? board->items : QList<WritingAssemblyItem>();
    if (m_shownRows && boardItems == m_shownItems)
        return;
    m_shownItems = boardItems;
    const QList<WritingAssemblyOutlineRow> rows = board ? board->outlineRows() : QList<WritingAssemblyOutlineRow>{};
    const QHash<QString, QList<int>> numbers = rows.isEmpty() ? QHash<QString, QList<int>>() : board->outlineNumbers();
    QStringList numberTexts;
    QStringList shown;
    numberTexts.reserve(rows.size());
    shown.reserve(rows.size());
    for (const WritingAssemblyOutlineRow &row : rows) {
        QStringList parts;
        for (const int part : numbers.value(row.id()))
            parts.append(QString::number(part));
        numberTexts.append(parts.join(QLatin1Char('.')));
        shown.append(QString::number(row.depth) + QLatin1Char('\n') + numberTexts.last() + QLatin1Char('\n')
                     + row.item.cardReference.titleSnapshot + QLatin1Char('\n')
                     + row.item.cardReference.zettelIDSnapshot);
    }
    if (shown == m_shownRows)
        return;
    m_shownRows = shown;
    m_model->clear();
    m_count->setText(QString::number(rows.size()));
    m_empty->setVisible(rows.isEmpty());
    m_list->setVisible(!rows.isEmpty());
    QList<QStandardItem *> items;
    items.reserve(rows.size());
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const WritingAssemblyOutlineRow &row = rows.at(index);
        const QString &number = numberTexts.at(index);
        auto *item = new QStandardItem;
        item->setData(row.depth, depthRole);
        item->setData(number, numberRole);
        item->setData(row.item.cardReference.titleSnapshot, titleRole);
        item->setData(row.item.cardReference.zettelIDSnapshot, idRole);
        item->setData(row.item.cardReference.titleSnapshot, Qt::ToolTipRole);
        item->setData(number + QLatin1Char(' ') + row.item.cardReference.titleSnapshot, Qt::AccessibleTextRole);
        items.append(item);
    }
    // In one insertion, which the list lays out once.
    m_model->invisibleRootItem()->appendRows(items);
}

} // namespace sarvinel
