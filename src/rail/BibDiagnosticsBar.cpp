/*
 * Builds the strip at the foot of the Bib tab: a full-width button that counts the reference
 * problems and, while expanded, a list of them above it. The bar's content is fixed at
 * construction, so BibContextRail makes a new bar whenever the problems or the expansion change.
 * The expansion itself lives outside, behind a binding: a click writes the flipped value, the rail
 * refreshes, and the replacement bar is built with or without its list.
 */
#include "rail/BibDiagnosticsBar.h"

#include "rail/BibTabRules.h"
#include "rail/PinnedItemRow.h"
#include "rail/RailControls.h"
#include "ui/RailPalette.h"
#include "ui/Identifiers.h"
#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

constexpr int symbolSide = 13;
constexpr int chevronSide = 11;
constexpr int labelSpacing = 7;
constexpr int maxMessageLines = 2;

// The regular material: the window colour, slightly see-through.
QColor materialColor(const QPalette &palette)
{
    return RailPalette::withOpacity(palette.color(QPalette::Window), 0.92);
}

class BibDiagnosticsList final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), RailPalette::badgeBackground(palette()));
    }
};

} // namespace

BibDiagnosticsToggle::BibDiagnosticsToggle(QWidget *parent)
    : QAbstractButton(parent)
{
    setIdentifier(this, QStringLiteral("mainBox.bib.diagnostics"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BibDiagnosticsToggle::setContent(qsizetype count, bool isExpanded)
{
    m_count = count;
    m_isExpanded = isExpanded;
    setText(referenceIssueCountText(count));
    setAccessibleName(text());
    // Needed when the count, and so the text, stays the same and only the chevron turns.
    update();
}

QString BibDiagnosticsToggle::chevronSymbol() const
{
    // The list opens above the button, so the chevron points up to open it and down to close it.
    return m_isExpanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up");
}

QSize BibDiagnosticsToggle::sizeHint() const
{
    // Must be the same font paintEvent draws with, or the measured width would not fit the text.
    const QFontMetrics metrics(RailPalette::caption(font(), QFont::Medium));
    return QSize(2 * inset + symbolSide + labelSpacing + metrics.horizontalAdvance(text()) + labelSpacing + chevronSide,
        height);
}

QSize BibDiagnosticsToggle::minimumSizeHint() const
{
    // Leaves out the text, so a narrow rail can shrink the button and the label is elided.
    return QSize(2 * inset + symbolSide + chevronSide, height);
}

void BibDiagnosticsToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), materialColor(palette()));
    // The divider over the top edge.
    painter.fillRect(QRect(0, 0, width(), 1), RailPalette::separator(palette()));

    const qreal ratio = devicePixelRatioF();
    int x = inset;
    painter.drawPixmap(x, (height - symbolSide) / 2,
        SymbolIcon::pixmap(QStringLiteral("exclamationmark.triangle"), ViewPalette::orangeText(palette()), symbolSide, ratio));
    x += symbolSide + labelSpacing;

    const int chevronX = width() - inset - chevronSide;
    const QFont font = RailPalette::caption(this->font(), QFont::Medium);
    painter.setFont(font);
    painter.setPen(RailPalette::primaryText(palette()));
    // The text gets width - 2 * inset - 38 (13 + 7 + 7 + 11). At the minimum width of 2 * inset +
    // 24 that would be -14, hence the floor of 0.
    const QRect textRect(x, 0, std::max(0, chevronX - labelSpacing - x), height);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(font).elidedText(text(), Qt::ElideRight, textRect.width()));
    painter.drawPixmap(chevronX, (height - chevronSide) / 2,
        SymbolIcon::pixmap(chevronSymbol(), RailPalette::secondaryText(palette()), chevronSide, ratio));
}

BibDiagnosticsBar::BibDiagnosticsBar(const QList<VaultIndexDiagnostic> &diagnostics,
    const QString &bibliographyProblem, Binding<bool> isExpanded, QWidget *parent)
    : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    const bool expanded = isExpanded.value();
    if (expanded) {
        // Added before the button, so it sits above it. BibContextRail reads list() to tell
        // whether this bar was built expanded.
        m_list = makeList(diagnostics, bibliographyProblem);
        stack->addWidget(m_list);
    }
    m_toggle = new BibDiagnosticsToggle(this);
    // The file's problem is one text and counts once: three diagnostics plus that text give 4,
    // matching the rows of the list.
    m_toggle->setContent(diagnostics.size() + (bibliographyProblem.isEmpty() ? 0 : 1), expanded);
    // The binding is copied into the lambda and read at click time. Setting it makes the rail
    // discard this bar during the click, so nothing here may use the bar afterwards.
    connect(m_toggle, &QAbstractButton::clicked, this, [isExpanded] { isExpanded.setValue(!isExpanded.value()); });
    stack->addWidget(m_toggle);
}

QWidget *BibDiagnosticsBar::makeList(const QList<VaultIndexDiagnostic> &diagnostics,
    const QString &bibliographyProblem)
{
    auto *list = new BibDiagnosticsList(this);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(6);
    const auto addRow = [&](const QString &systemImage, const QString &message) {
        auto *row = new QHBoxLayout;
        row->setSpacing(5);
        // Top alignment keeps the symbol beside the first line when a message wraps.
        row->addWidget(new RailSymbolView(systemImage, symbolSide, ViewPalette::orange, list), 0, Qt::AlignTop);
        row->addWidget(new RailWrappedTextLabel(message, RailPalette::caption(font()), ViewPalette::orangeText,
                           maxMessageLines, list),
            1);
        rows->addLayout(row);
    };
    // The file's problem comes first, ahead of those of the selected card.
    if (!bibliographyProblem.isEmpty())
        addRow(QStringLiteral("exclamationmark.triangle"), bibliographyProblem);
    for (const VaultIndexDiagnostic &diagnostic : diagnostics)
        addRow(bibDiagnosticSystemImage(diagnostic.kind), diagnostic.message);
    return list;
}

void BibDiagnosticsBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Painted before the children, so this colour shows through the button's see-through fill.
    painter.fillRect(rect(), RailPalette::railBackground(palette()));
}

} // namespace sarvinel
