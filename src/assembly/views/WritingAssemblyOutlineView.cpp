#include "assembly/views/WritingAssemblyOutlineView.h"

#include "assembly/WritingAssemblySession.h"
#include "platform/TextTrimming.h"
#include "ui/ContextMiniCard.h"
#include "ui/OneLineText.h"
#include "ui/PicturedScrollBar.h"
#include "ui/ViewPalette.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sarvinel {

namespace {

using Role = WritingAssemblyOutlineModel::Role;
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

// What a row's layout depends on besides the fonts.
struct OutlineLayoutKey {
    int width = 0;
    int depth = 0;
    QString title;
    QString zettelID;

    bool operator==(const OutlineLayoutKey &) const = default;
};

size_t qHash(const OutlineLayoutKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.width, key.depth, key.title, key.zettelID);
}

// Draws the rows; they have no selection or hover of their own. Each row's
// layout is measured once for its width and kept, also across boards: text
// measuring is what a long outline spends its time on when it is laid out.
class OutlineRowDelegate final : public QStyledItemDelegate {
public:
    OutlineRowDelegate(QListView *list, const WritingAssemblyOutlineModel *model)
        : QStyledItemDelegate(list)
        , m_list(list)
        , m_model(model)
    {
    }

    const WritingAssemblyOutlineRowLayout &layout(int row, int width, const QFont &base) const
    {
        useFont(base);
        const WritingAssemblyOutlineEntry &entry = m_model->entries().at(row);
        const int depth = indentLevel(entry.depth);
        OutlineLayoutKey key{width, depth, entry.title, entry.zettelID};
        auto found = m_layouts.constFind(key);
        if (found == m_layouts.cend()) {
            if (m_layouts.size() >= 100000)
                m_layouts.clear();
            found = m_layouts.insert(key, WritingAssemblyOutlineRowLayout::make(depth, entry.title, entry.zettelID,
                                                                                width, m_titleFont, m_idFont));
        }
        return *found;
    }

    // A row's height needs only whether its title wraps: the list asks it
    // of every row, but lays out only the rows it paints. The title's
    // width on one line is what takes measuring, and it holds at every
    // width of the list: the list narrows by its scroll bar as soon as the
    // first rows overflow it, and lays them out again.
    double height(int row, int width, const QFont &base) const
    {
        useFont(base);
        const WritingAssemblyOutlineEntry &entry = m_model->entries().at(row);
        auto advance = m_titleAdvances.constFind(entry.title);
        if (advance == m_titleAdvances.cend()) {
            if (m_titleAdvances.size() >= 100000)
                m_titleAdvances.clear();
            advance = m_titleAdvances.insert(entry.title, m_titleMetrics.horizontalAdvance(entry.title));
        }
        return WritingAssemblyOutlineRowLayout::heightOf(indentLevel(entry.depth), entry.title, *advance, width,
                                                         m_titleMetrics, m_idMetrics);
    }

    // The width rows are measured at: the list's, less the scroll bar a
    // list of this many rows gets once laid out, while it has none yet. The
    // rows measured first are then not measured again when the bar comes.
    int measuringWidth(const QFont &base) const
    {
        int width = m_list->viewport()->width();
        const QScrollBar *bar = m_list->verticalScrollBar();
        if (!bar->isVisible()) {
            useFont(base);
            const double shortestRow = m_titleMetrics.lineSpacing() + 2 + m_idMetrics.height() + rowGap;
            if (m_model->rowCount() * shortestRow - rowGap > m_list->viewport()->height())
                width -= m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
        }
        return width;
    }
    // The width the rows were last measured at, if any.
    std::optional<int> measuredWidth() const { return m_measuredWidth; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int width = measuringWidth(option.font);
        m_measuredWidth = width;
        const double height = this->height(index.row(), width, option.font);
        const bool last = index.row() == index.model()->rowCount() - 1;
        return QSize(width, int(std::ceil(height)) + (last ? 0 : rowGap));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const WritingAssemblyOutlineRowLayout &rowLayout = layout(index.row(), option.rect.width(), option.font);
        const QPalette &palette = option.palette;
        painter->save();
        painter->translate(option.rect.topLeft());
        painter->setFont(m_numberFont);
        painter->setPen(ViewPalette::secondaryText(palette));
        painter->drawText(rowLayout.numberRect, Qt::AlignRight | Qt::AlignTop,
                          m_model->entries().at(index.row()).number);
        painter->setFont(m_titleFont);
        painter->setPen(ViewPalette::primaryText(palette));
        painter->drawText(rowLayout.titleRect, Qt::AlignLeft | Qt::AlignTop, rowLayout.titleText);
        painter->setFont(m_idFont);
        painter->setPen(ViewPalette::secondaryText(palette));
        painter->drawText(rowLayout.idRect, Qt::AlignLeft | Qt::AlignTop, rowLayout.idText);
        painter->restore();
    }

private:
    // Every depth from the deepest indent on lays out alike.
    static int indentLevel(int depth)
    {
        return std::min(depth, int(WritingAssemblyOutlineRowLayout::maximumIndent
                                   / WritingAssemblyOutlineRowLayout::indentPerLevel));
    }

    void useFont(const QFont &base) const
    {
        if (m_fontsMade && base == m_base)
            return;
        m_fontsMade = true;
        m_base = base;
        m_titleFont = titleFontOf(base);
        m_idFont = idFontOf(base);
        m_numberFont = numberFontOf(base);
        m_titleMetrics = QFontMetricsF(m_titleFont);
        m_idMetrics = QFontMetricsF(m_idFont);
        m_layouts.clear();
        m_titleAdvances.clear();
    }

    QListView *m_list;
    const WritingAssemblyOutlineModel *m_model;
    mutable bool m_fontsMade = false;
    mutable QFont m_base;
    mutable QFont m_titleFont;
    mutable QFont m_idFont;
    mutable QFont m_numberFont;
    mutable QFontMetricsF m_titleMetrics{QFont()};
    mutable QFontMetricsF m_idMetrics{QFont()};
    mutable QHash<OutlineLayoutKey, WritingAssemblyOutlineRowLayout> m_layouts;
    mutable QHash<QString, double> m_titleAdvances;
    mutable std::optional<int> m_measuredWidth;
};

// The list of rows with a scroll bar that keeps its picture while the rows
// stay (see PicturedScrollBar). An item view listens to the bar it was
// made with, so the new bar is wired to it the same way.
class OutlineList final : public QListView {
public:
    explicit OutlineList(QWidget *parent)
        : QListView(parent)
    {
        setVerticalScrollBar(new PicturedScrollBar(Qt::Vertical, this));
        connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &OutlineList::verticalScrollbarAction);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &OutlineList::verticalScrollbarValueChanged);
    }

protected:
    // A row's height depends on the width: a title that fits one line in a
    // wide list takes two in a narrow one. A list lays its rows out again
    // only when its height changes, so rows measured before the scroll bar
    // came, or before the panel was narrowed, kept their old heights and
    // drew over the next row.
    void resizeEvent(QResizeEvent *event) override
    {
        // Asked before the list handles the resize, which measures a row.
        const auto *rows = dynamic_cast<const OutlineRowDelegate *>(itemDelegate());
        const bool remeasure = rows && rows->measuredWidth() && *rows->measuredWidth() != rows->measuringWidth(font());
        QListView::resizeEvent(event);
        if (remeasure)
            scheduleDelayedItemsLayout();
    }
};

// Whether the text holds a line end of any kind a card file has.
bool hasLineEnd(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isLineEnd(c.unicode()); });
}

// At most two lines of `text`, which holds no line end, at `width`, the
// second cut with "…".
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

double WritingAssemblyOutlineRowLayout::textWidth(int depth, double width)
{
    return std::max(width - (indent(depth) + numberWidth + spacing), 1.0);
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
    const double room = textWidth(depth, width);
    // A title with line ends of its own breaks where they are, still on
    // two lines at most.
    layout.titleText = hasLineEnd(title) ? wrappedLines(title, titleFont, room, 2).join(QLatin1Char('\n'))
                                         : twoLines(title, titleMetrics, room);
    layout.idText = idMetrics.elidedText(oneLineText(zettelID), Qt::ElideRight, room);
    const int titleLines = int(layout.titleText.count(QLatin1Char('\n'))) + 1;
    const double titleHeight = titleLines * titleMetrics.lineSpacing();
    layout.numberRect = QRectF(left, 0, numberWidth, idMetrics.height());
    layout.titleRect = QRectF(textLeft, 0, room, titleHeight);
    layout.idRect = QRectF(textLeft, titleHeight + 2, room, idMetrics.height());
    layout.height = layout.idRect.bottom();
    return layout;
}

double WritingAssemblyOutlineRowLayout::heightOf(int depth, const QString &title, double width,
                                               const QFontMetricsF &titleMetrics, const QFontMetricsF &idMetrics)
{
    return heightOf(depth, title, titleMetrics.horizontalAdvance(title), width, titleMetrics, idMetrics);
}

double WritingAssemblyOutlineRowLayout::heightOf(int depth, const QString &title, double titleAdvance, double width,
                                               const QFontMetricsF &titleMetrics, const QFontMetricsF &idMetrics)
{
    // The title is measured once: one that does not fit takes two lines,
    // which needs no cutting to know, and so does one with a line end of
    // its own.
    const double room = textWidth(depth, width);
    const int lines = titleAdvance <= room && !hasLineEnd(title) ? 1 : 2;
    const double titleHeight = double(lines) * titleMetrics.lineSpacing();
    return titleHeight + 2 + idMetrics.height();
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

    m_model = new WritingAssemblyOutlineModel(this);
    m_list = new OutlineList(this);
    m_list->setObjectName(QStringLiteral("writingAssembly.outline.list"));
    m_list->setAccessibleName(tr("Outline"));
    m_list->setModel(m_model);
    m_delegate = new OutlineRowDelegate(m_list, m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setResizeMode(QListView::Adjust);
    // A long outline is measured a few rows at a time, between frames: the
    // first batch fills a tall panel (rows are at least 36 points high),
    // and a board's first open then measures no title it does not show.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(40);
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
    for (const WritingAssemblyOutlineEntry &entry : m_model->entries())
        texts.append(entry.number + QLatin1Char(' ') + entry.title);
    return texts;
}

WritingAssemblyOutlineRowLayout WritingAssemblyOutlineView::rowLayout(int row) const
{
    return static_cast<const OutlineRowDelegate *>(m_delegate)->layout(row, m_list->viewport()->width(),
                                                                       m_list->font());
}

void WritingAssemblyOutlineView::refresh()
{
    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    // The outline follows the items alone: a board whose items stayed (a
    // zoom, a change of another board) keeps its rows without a look.
    const QList<WritingAssemblyItem> boardItems = board ? board->items : QList<WritingAssemblyItem>();
    if (m_shownItems && boardItems == *m_shownItems)
        return;
    m_shownItems = boardItems;
    // A move on the canvas changes the items yet keeps the rows: the model
    // then leaves the list as it is.
    const QList<WritingAssemblyOutlineEntry> entries =
        board ? m_entryCache.entries(*board) : QList<WritingAssemblyOutlineEntry>();
    m_count->setText(QString::number(entries.size()));
    m_empty->setVisible(entries.isEmpty());
    m_list->setVisible(!entries.isEmpty());
    m_model->setEntries(entries);
}

} // namespace sarvinel
