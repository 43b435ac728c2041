/*
 * Paints the cells of a card's reference rows and works out their sizes and baselines, so that
 * rows can be placed without a layout. Link and citation cells measure their texts once, on
 * construction, through the caches of a shared look; size hints and painting both build on those
 * widths. Artifact cells use fixed columns instead and set child buttons beside the painted text.
 * Cells and buttons hold the look by reference, so it must outlive them. Mouse and key input is
 * handled in the common base, which runs the action it was given; artifact cells give none and
 * leave input to their buttons.
 */
#include "card/MetadataReferenceItems.h"

#include "ui/OneLineText.h"
#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace sarvinel {

namespace {

// Size hints and paint positions are both built from these values, so changing one moves the
// reserved space and the drawing together.
constexpr int symbolWidth = 14;
constexpr int chipSpacing = 4;
constexpr int citationSpacing = 12;
constexpr int artifactTextSpacing = 5;
constexpr int artifactLabelWidth = 150;
constexpr int artifactDestinationWidth = 220;
constexpr int artifactButtonSpacing = 12;
constexpr int artifactButtonSymbolSize = 12;

// The line of two fonts drawn on one baseline.
struct SharedLine {
    int ascent;
    int descent;
};

// Takes the larger ascent and the larger descent separately, so the line can be taller than either
// font: 12 + 3 and 11 + 4 give 12 + 4 = 16, though each font needs only 15.
SharedLine sharedLine(const QFontMetrics &first, const QFontMetrics &second)
{
    return {std::max(first.ascent(), second.ascent()), std::max(first.descent(), second.descent())};
}

// A symbol `symbolWidth` wide, centred on the line of text whose baseline
// is `baseline`.
void paintSymbol(QPainter &painter, const QWidget &widget, const QString &name, const QColor &color, int left,
    int baseline, const SharedLine &line)
{
    const QPixmap symbol = SymbolIcon::pixmap(name, color, symbolWidth, widget.devicePixelRatioF());
    // Text is drawn from its baseline but a pixmap from its top, hence the step back by the
    // ascent. In a line of 16 the 14 high symbol starts 1 below the top; in a line of 10 it starts
    // 2 above it, and the caller must have left that room.
    const int lineTop = baseline - line.ascent;
    const int top = lineTop + (line.ascent + line.descent - symbolWidth) / 2;
    painter.drawPixmap(left, top, symbol);
}

} // namespace

// --- MetadataReferenceLook ---------------------------------------------------

MetadataReferenceLook::MetadataReferenceLook(const QFont &base)
    : titleFont(ViewPalette::monospacedFont(base, ViewPalette::TextStyle::callout))
    , keyFont(ViewPalette::monospacedFont(base, ViewPalette::TextStyle::callout, QFont::DemiBold))
    , textFont(ViewPalette::font(base, ViewPalette::TextStyle::callout))
    , buttonFont(ViewPalette::font(base, ViewPalette::TextStyle::caption))
    , titleMetrics(titleFont)
    , keyMetrics(keyFont)
    , textMetrics(textFont)
    , buttonMetrics(buttonFont)
{
}

// The cache is keyed by the text alone, so each hash must be used with one font's metrics only;
// sharing one between two fonts would return the width of whichever measured first.
int MetadataReferenceLook::measured(QHash<QString, int> &widths, const QFontMetrics &metrics, const QString &text)
{
    auto found = widths.constFind(text);
    if (found == widths.constEnd())
        found = widths.insert(text, metrics.horizontalAdvance(text));
    return *found;
}

// Runs `measure` before returning, and only for a text not seen yet. The key is the text alone: a
// later button with the same text gets the same size and baseline even if its symbol differs.
MetadataReferenceLook::ButtonMeasure MetadataReferenceLook::buttonMeasure(const QString &text,
    const std::function<ButtonMeasure()> &measure) const
{
    auto found = m_buttons.constFind(text);
    if (found == m_buttons.constEnd())
        found = m_buttons.insert(text, measure());
    return *found;
}

// --- MetadataReferenceItem ---------------------------------------------------

MetadataReferenceItem::MetadataReferenceItem(const MetadataReferenceLook &look, std::function<void()> action,
    QWidget *parent)
    : QWidget(parent)
    , m_look(look)
    , m_action(std::move(action))
{
    // An item without an action stays out of the tab order and keeps the ordinary cursor. With
    // Qt::TabFocus a click runs the action but does not move the keyboard focus here.
    if (m_action) {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }
}

void MetadataReferenceItem::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from going on to the parent and makes this widget receive the
    // matching release, where the action runs. Without an action, the base class lets the press
    // pass to the parent.
    if (m_action)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void MetadataReferenceItem::mouseReleaseEvent(QMouseEvent *event)
{
    // The widget that took the press gets the release even when the pointer has left it, so the
    // position is checked: dragging off the item before letting go cancels the click.
    if (m_action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_action();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MetadataReferenceItem::keyPressEvent(QKeyEvent *event)
{
    // Keys that are not handled here go to the base class, so that the parent still gets a chance
    // at them.
    if (m_action && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        m_action();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- CardLinkChip ------------------------------------------------------------

CardLinkChip::CardLinkChip(const CardLinkReference &link, const MetadataReferenceLook &look,
    std::function<void()> open, QWidget *parent)
    : MetadataReferenceItem(look, std::move(open), parent)
    , m_address(link.targetZettelID)
    , m_label(link.displayLabel())
    , m_addressWidth(look.keyWidth(m_address))
    , m_labelWidth(look.textWidth(m_label))
{
}

int CardLinkChip::baseline() const
{
    // With no symbol beside the text, the line starts at the chip's top and the larger ascent is
    // the whole distance.
    return sharedLine(m_look.keyMetrics, m_look.textMetrics).ascent;
}

QSize CardLinkChip::sizeHint() const
{
    const SharedLine line = sharedLine(m_look.keyMetrics, m_look.textMetrics);
    // The same sum that painting walks through: an address 60 wide and a label 100 wide need 60 +
    // 4 + 100 = 164.
    return QSize(m_addressWidth + chipSpacing + m_labelWidth, line.ascent + line.descent);
}

void CardLinkChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(ViewPalette::accentText(palette()));
    painter.setFont(m_look.keyFont);
    painter.drawText(QPoint(0, baseline()), m_address);
    painter.setFont(m_look.textFont);
    painter.drawText(QPoint(m_addressWidth + chipSpacing, baseline()), m_label);
}

// --- CitationRowCell ---------------------------------------------------------

CitationRowCell::CitationRowCell(const QString &keyText, const QString &title, const QString &detail, bool isMissing,
    const MetadataReferenceLook &look, std::function<void()> focus, QWidget *parent)
    : MetadataReferenceItem(look, std::move(focus), parent)
    , m_keyText(keyText)
    , m_title(title)
    , m_shownTitle(oneLineText(title))
    , m_detail(isMissing ? QString() : detail)
    , m_isMissing(isMissing)
    , m_keyWidth(look.keyWidth(keyText))
    , m_titleWidth(look.textWidth(m_shownTitle))
{
}

QString CitationRowCell::symbolName() const
{
    return m_isMissing ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("text.book.closed");
}

int CitationRowCell::detailLeft() const
{
    // A key 60 wide and a title 100 wide put the detail at 14 + 12 + 60 + 12 + 100 + 12 = 210. The
    // key and title are never cut, so this does not depend on the cell's width.
    return symbolWidth + citationSpacing + m_keyWidth + citationSpacing + m_titleWidth + citationSpacing;
}

QString CitationRowCell::shownDetail() const
{
    // Uses the current width, so the text changes as the row is widened. At exactly the hinted
    // width nothing is left for the detail; it gains room only when the grid stretches the cell.
    return elidedOneLine(m_look.textMetrics, m_detail, width() - detailLeft());
}

int CitationRowCell::baseline() const
{
    // Must agree with paintSymbol: for a line of 8 + 2 = 10 the baseline moves down by 2 to 10,
    // and the 14 high symbol then starts at 0 instead of above the cell.
    const SharedLine line = sharedLine(m_look.keyMetrics, m_look.textMetrics);
    // A line lower than the symbol is centred on it.
    return line.ascent + std::max(0, (symbolWidth - line.ascent - line.descent) / 2);
}

QSize CitationRowCell::sizeHint() const
{
    const SharedLine line = sharedLine(m_look.keyMetrics, m_look.textMetrics);
    // The key and title at their full widths; the detail takes what is left.
    const int width = m_detail.isEmpty() ? detailLeft() - citationSpacing : detailLeft();
    // Without a detail the gap before it is dropped too, so the width in the example of detailLeft
    // is 198 instead of 210. The height never falls below the symbol's.
    return QSize(width, std::max(line.ascent + line.descent, symbolWidth));
}

void CitationRowCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colors = palette();
    const QColor orange = ViewPalette::orange(colors);
    const QColor secondary = ViewPalette::secondaryText(colors);
    const SharedLine line = sharedLine(m_look.keyMetrics, m_look.textMetrics);
    const int base = baseline();
    paintSymbol(painter, *this, symbolName(), m_isMissing ? orange : secondary, 0, base, line);

    int left = symbolWidth + citationSpacing;
    painter.setFont(m_look.keyFont);
    painter.setPen(m_isMissing ? orange : ViewPalette::accentText(colors));
    painter.drawText(QPoint(left, base), m_keyText);
    left += m_keyWidth + citationSpacing;
    painter.setFont(m_look.textFont);
    painter.setPen(m_isMissing ? secondary : ViewPalette::primaryText(colors));
    painter.drawText(QPoint(left, base), m_shownTitle);
    // The constructor empties the detail of a missing entry, so this test covers that case as
    // well.
    if (!m_detail.isEmpty()) {
        painter.setPen(secondary);
        painter.drawText(QPoint(detailLeft(), base), shownDetail());
    }
}

// --- ArtifactRowButton -------------------------------------------------------

ArtifactRowButton::ArtifactRowButton(const QString &text, const QString &symbol, const MetadataReferenceLook &look,
    QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_look(look)
{
    // Has to come before the measuring, which reads the text back through initStyleOption.
    setText(text);
    setCursor(Qt::PointingHandCursor);
    m_measure = m_look.buttonMeasure(text, [this] {
        QStyleOptionButton option;
        initStyleOption(&option);
        // As a push button measures itself: the symbol and a gap of 4, then
        // the text, in the style's button frame.
        const QSize textSize = m_look.buttonMetrics.size(Qt::TextShowMnemonic, this->text());
        const QSize contents(option.iconSize.width() + 4 + textSize.width(),
            std::max(option.iconSize.height(), textSize.height()));
        option.rect.setSize(contents);
        MetadataReferenceLook::ButtonMeasure result;
        result.size = style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this);
        // The style places the contents inside the option's rectangle, so it needs the final outer
        // size before it is asked where they go.
        option.rect = QRect(QPoint(0, 0), result.size);
        // The text is taken as centred in the contents: with a top of 3, a height of 18, a font
        // height of 14 and an ascent of 11, the baseline is 3 + 2 + 11 = 16.
        const QRect label = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        result.baseline =
            label.top() + (label.height() - m_look.buttonMetrics.height()) / 2 + m_look.buttonMetrics.ascent();
        return result;
    });
    // Sized at once because ArtifactRowCell reads the button's width and height while it is still
    // being constructed.
    resize(m_measure.size);
}

// Serves both measuring and painting, so the button is drawn with the same text, icon size and
// metrics it was measured with.
void ArtifactRowButton::initStyleOption(QStyleOptionButton *option) const
{
    option->initFrom(this);
    // initFrom filled in the metrics of the widget's own font; the button is drawn in the caption
    // font, so they are replaced.
    option->fontMetrics = m_look.buttonMetrics;
    option->features = QStyleOptionButton::Flat;
    // initFrom knows only general widget state, so the pressed look has to be added here.
    if (isDown())
        option->state |= QStyle::State_Sunken;
    option->text = text();
    option->icon = SymbolIcon::icon(m_symbol, ViewPalette::secondaryText(palette()), artifactButtonSymbolSize);
    const int iconSize = style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, this);
    option->iconSize = QSize(iconSize, iconSize);
}

int ArtifactRowButton::baseline() const
{
    return m_measure.baseline;
}

QSize ArtifactRowButton::sizeHint() const
{
    return m_measure.size;
}

void ArtifactRowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The painter starts with the widget's own font, which is never changed to the caption font
    // the size was measured in.
    painter.setFont(m_look.buttonFont);
    QStyleOptionButton option;
    initStyleOption(&option);
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
}

// --- ArtifactRowCell ---------------------------------------------------------

namespace {

// The offsets come to 19 for the label, 174 for the destination and 406 for the first button.
// Being fixed, they line up from one artifact row to the next.
constexpr int artifactLabelLeft = symbolWidth + artifactTextSpacing;
constexpr int artifactDestinationLeft = artifactLabelLeft + artifactLabelWidth + artifactTextSpacing;
constexpr int artifactButtonsLeft = artifactDestinationLeft + artifactDestinationWidth + artifactButtonSpacing;

} // namespace

ArtifactRowCell::ArtifactRowCell(const ArtifactReference &artifact, const MetadataReferenceLook &look,
    QWidget *parent)
    : MetadataReferenceItem(look, {}, parent)
    , m_isImage(artifact.kind == ArtifactReference::Kind::image)
    , m_label(artifact.displayLabel())
    , m_destination(artifact.destination)
{
    // The buttons are children placed by hand below; the cell itself has no action, so it takes no
    // focus.
    m_open = new ArtifactRowButton(tr("Open"), QStringLiteral("arrow.up.forward.app"), look, this);
    if (artifact.isLocalFile())
        m_reveal = new ArtifactRowButton(tr("Reveal"), QStringLiteral("finder"), look, this);

    // The texts and the buttons share the baseline of their first line.
    const SharedLine line = sharedLine(look.textMetrics, look.titleMetrics);
    // Text with ascent 12 and descent 4 beside a button 24 high with its baseline at 16 gives a
    // baseline of 16 and a height of 16 + max(4, 8) = 24.
    m_baseline = std::max(line.ascent, m_open->baseline());
    m_height = m_baseline + std::max(line.descent, m_open->height() - m_open->baseline());
    m_open->move(artifactButtonsLeft, m_baseline - m_open->baseline());
    // With "Open" 60 wide, "Reveal" starts at 406 + 60 + 12 = 478.
    if (m_reveal)
        m_reveal->move(m_open->x() + m_open->width() + artifactButtonSpacing, m_baseline - m_reveal->baseline());
}

QString ArtifactRowCell::symbolName() const
{
    return m_isImage ? QStringLiteral("photo") : QStringLiteral("doc");
}

QString ArtifactRowCell::shownLabel() const
{
    return m_look.textMetrics.elidedText(m_label, Qt::ElideRight, artifactLabelWidth);
}

QString ArtifactRowCell::shownDestination() const
{
    return m_look.titleMetrics.elidedText(m_destination, Qt::ElideMiddle, artifactDestinationWidth);
}

int ArtifactRowCell::baseline() const
{
    return m_baseline;
}

QSize ArtifactRowCell::sizeHint() const
{
    // The cell ends at the right edge of its last button, whose position and size were settled in
    // the constructor.
    const ArtifactRowButton *last = m_reveal ? m_reveal : m_open;
    return QSize(last->x() + last->width(), m_height);
}

void ArtifactRowCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colors = palette();
    const QColor secondary = ViewPalette::secondaryText(colors);
    // The symbol is centred on the line of text, not on the cell, which may be taller because of
    // the buttons. The two metrics must be the pair the constructor used for the baseline.
    paintSymbol(painter, *this, symbolName(), secondary, 0, m_baseline,
        sharedLine(m_look.textMetrics, m_look.titleMetrics));
    painter.setFont(m_look.textFont);
    painter.setPen(ViewPalette::primaryText(colors));
    painter.drawText(QPoint(artifactLabelLeft, m_baseline), shownLabel());
    painter.setFont(m_look.titleFont);
    painter.setPen(secondary);
    painter.drawText(QPoint(artifactDestinationLeft, m_baseline), shownDestination());
}

} // namespace sarvinel
