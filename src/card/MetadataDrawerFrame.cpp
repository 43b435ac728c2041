#include "card/MetadataDrawerFrame.h"

#include "ui/OverflowClip.h"
#include "ui/PlainToolTip.h"
#include "ui/ToneLabel.h"
#include "ui/ViewPalette.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

constexpr int chevronFrameWidth = 12;
constexpr int toggleSpacing = 6;
constexpr int labelColumnMinimumWidth = 74;
constexpr int valueLineLimit = 2;

// A value label that shows at most two lines and ends the second with an
// ellipsis when the text goes on. Its name for assistive tools is the
// whole value, not what the two lines hold. It takes the width it is
// given: a word wider than that, such as a long address, is cut rather
// than widening the drawer past the pane.
class TwoLineValueLabel final : public QLabel {
public:
    explicit TwoLineValueLabel(const QString &text)
        : m_text(text)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setPlainToolTip(this, text);
        setAccessibleName(text);
        setText(text);
    }

    QSize minimumSizeHint() const override { return QSize(0, fontMetrics().lineSpacing()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        const QFontMetrics metrics(font());
        setMaximumHeight(metrics.lineSpacing() * valueLineLimit + 2);
        const QString shown = fitted(metrics, width());
        if (shown != text())
            setText(shown);
    }

private:
    QString fitted(const QFontMetrics &metrics, int width) const
    {
        if (width <= 0)
            return m_text;
        const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, m_text);
        // The label wraps at words only and would run a longer word past
        // its edge: the value is cut on one line. A line break put into
        // the text instead would go with a selection copied, inside an
        // address.
        if (bounds.width() > width)
            return metrics.elidedText(m_text, Qt::ElideRight, width);
        if (bounds.height() <= metrics.lineSpacing() * valueLineLimit)
            return m_text;
        // The longest start of the text that fits the two lines with "…".
        qsizetype low = 0;
        qsizetype high = m_text.size();
        while (low < high) {
            const qsizetype middle = (low + high + 1) / 2;
            const QString candidate = m_text.left(middle) + QChar(0x2026);
            // Measured as the label wraps it: at word boundaries only.
            const QRect candidateBounds = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, candidate);
            if (candidateBounds.height() <= metrics.lineSpacing() * valueLineLimit)
                low = middle;
            else
                high = middle - 1;
        }
        return m_text.left(low) + QChar(0x2026);
    }

    QString m_text;
};

} // namespace

QFont metadataFont(const QFont &base, QFont::Weight weight)
{
    return ViewPalette::monospacedFont(base, ViewPalette::TextStyle::callout, weight);
}

// --- MetadataDrawerToggle ----------------------------------------------------

MetadataDrawerToggle::MetadataDrawerToggle(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setExpanded(false);
}

void MetadataDrawerToggle::setExpanded(bool expanded)
{
    m_isExpanded = expanded;
    setProperty("accessibilityValue", expanded ? tr("Expanded") : tr("Collapsed"));
    setAccessibleDescription(property("accessibilityValue").toString());
    updateGeometry();
    update();
}

QFont MetadataDrawerToggle::labelFont() const
{
    return ViewPalette::font(font(), ViewPalette::TextStyle::callout);
}

QMargins MetadataDrawerToggle::padding() const
{
    return QMargins(10, 4, 10, m_isExpanded ? 2 : 4);
}

QSize MetadataDrawerToggle::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const QMargins margins = padding();
    return QSize(chevronFrameWidth + toggleSpacing + metrics.horizontalAdvance(tr("Metadata")) + margins.left()
            + margins.right(),
        metrics.height() + margins.top() + margins.bottom());
}

void MetadataDrawerToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect content = rect().marginsRemoved(padding());
    const QColor secondary = ViewPalette::secondaryText(palette());

    // The chevron, turned a quarter about its centre while expanded.
    const QPointF centre(content.left() + chevronFrameWidth / 2.0, content.center().y() + 0.5);
    painter.save();
    painter.translate(centre);
    if (m_isExpanded)
        painter.rotate(90);
    painter.setPen(QPen(secondary, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF{QPointF(-1.8, -3.6), QPointF(1.8, 0), QPointF(-1.8, 3.6)});
    painter.restore();

    painter.setFont(labelFont());
    painter.setPen(secondary);
    painter.drawText(content.adjusted(chevronFrameWidth + toggleSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
        tr("Metadata"));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

// --- MetadataDrawerFrame -----------------------------------------------------

MetadataDrawerFrame::MetadataDrawerFrame(const MetadataDrawerNames &names, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_toggle = new MetadataDrawerToggle(this);
    m_toggle->setObjectName(names.toggleIdentifier);
    m_toggle->setAccessibleName(names.accessibleLabel);
    column->addWidget(m_toggle);
    m_content = new QWidget(this);
    if (!names.contentIdentifier.isEmpty())
        m_content->setObjectName(names.contentIdentifier);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    // Rows of references are one line at their full width and can be far
    // wider than the pane (a card with hundreds of links): they are cut at
    // the drawer's edge rather than widening the column they share with
    // the body, whose text would then run past the pane's edge.
    m_shownContent = new OverflowClip(m_content, this);
    column->addWidget(m_shownContent);
    m_shownContent->hide();
    // The platform offers no reduced-motion setting to honour, so the drawer
    // always opens and closes at once.
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { setExpanded(!isExpanded()); });
}

void MetadataDrawerFrame::setExpanded(bool expanded)
{
    if (expanded == isExpanded())
        return;
    m_toggle->setExpanded(expanded);
    if (expanded)
        expansionChanged(true);
    m_shownContent->setVisible(expanded);
    if (!expanded)
        expansionChanged(false);
}

// --- rows --------------------------------------------------------------------

QGridLayout *makeMetadataGrid()
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    return grid;
}

int nextMetadataRow(const QGridLayout *grid)
{
    // An empty grid still counts one row.
    return grid->count() == 0 ? 0 : grid->rowCount();
}

QWidget *makeMetadataLabel(const QString &text, bool isProtected)
{
    auto *cell = new QWidget;
    cell->setMinimumWidth(labelColumnMinimumWidth);
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    auto *label = new ToneLabel(text, ViewPalette::secondaryText, cell);
    label->setFont(metadataFont(cell->font()));
    row->addWidget(label);
    if (isProtected) {
        const int size = QFontMetrics(ViewPalette::font(cell->font(), ViewPalette::TextStyle::caption)).height() - 2;
        // Secondary, not tertiary: the lock's thin strokes at caption size
        // are drawn lighter than its colour.
        ToneLabel *lock = ToneLabel::symbol(QStringLiteral("lock"), size, ViewPalette::secondaryText, cell);
        lock->setAccessibleName(QObject::tr("Protected"));
        row->addWidget(lock);
    }
    row->addStretch(1);
    return cell;
}

void addMetadataDrawerField(QGridLayout *grid, const MetadataDrawerRow &row)
{
    const int index = nextMetadataRow(grid);
    grid->addWidget(makeMetadataLabel(row.label, row.isProtected), index, 0, Qt::AlignLeft | Qt::AlignTop);
    auto *value = new TwoLineValueLabel(row.value);
    value->setObjectName(QStringLiteral("metadataValue.") + row.key);
    value->setFont(metadataFont(value->font()));
    grid->addWidget(value, index, 1, Qt::AlignTop);
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        else if (QLayout *child = item->layout())
            clearLayout(child);
        delete item;
    }
}

} // namespace sarvinel
