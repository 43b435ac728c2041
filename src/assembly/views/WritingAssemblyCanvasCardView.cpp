/*
 * Draws one board card as a one-line tile widget and turns pointer presses on it into the
 * callbacks it was given. The constructor builds the row once, and later changes show, hide or
 * relabel its widgets. setContent() stores what to show and refresh() derives margins, texts,
 * visibility, accessible names and icon colours from it, while paintEvent() reads the same content
 * for fill and border. The details popover is a separate popup built on each opening, and its hide
 * hook brings the tile's flag back in step. In the drag-tile style the button members stay null
 * and mouse events go to the base class.
 */
#include "assembly/views/WritingAssemblyCanvasCardView.h"

#include "model/ZettelMarkdownProfile.h"
#include "ui/RailPalette.h"
#include "ui/RailSurfaces.h"
#include "ui/SymbolIcon.h"
#include "ui/ToneLabel.h"
#include "ui/ViewPalette.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sarvinel {

namespace {

constexpr QSizeF tileFootprint{340, 42};
constexpr double cornerRadius = 7;
constexpr int popoverWidth = 340;
constexpr int symbolSize = 12;

QColor accent(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

// Scales the alpha the colour already has rather than replacing it: 0.65 on an opaque accent gives
// 0.65, on a half transparent one 0.325.
QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// The number of nested cards on a capsule.
class CountBadge final : public QLabel {
public:
    using QLabel::QLabel;

    // The text with 5 points free on each side and 2 above and below. The minimum is the same
    // size, so the row cannot squeeze the number.
    QSize sizeHint() const override
    {
        const QSize text = fontMetrics().size(0, QLabel::text());
        return QSize(text.width() + 10, text.height() + 4);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half the height as corner radius makes both ends full half circles at any font size.
        const QRectF capsule = QRectF(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(ViewPalette::controlBackground(palette()));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setPen(ViewPalette::secondaryText(palette()));
        painter.drawText(capsule, Qt::AlignCenter, text());
    }
};

// A button that is only its icon: no frame, padding or background. Painted
// by hand rather than through a style sheet, which costs every button of
// every tile its own style object.
class BareIconButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override { return iconSize(); }
    QSize minimumSizeHint() const override { return iconSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QSize side = iconSize();
        // Centred by hand, since the layout may give the button more room than its icon. Only
        // enabled and disabled differ in look; hovering and pressing draw nothing extra.
        const QRect target(QPoint((width() - side.width()) / 2, (height() - side.height()) / 2), side);
        icon().paint(&painter, target, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
};

// A label that lets presses through to the tile, so that the tile holds the
// mouse for the whole drag.
template <typename Label> Label *passThrough(Label *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The details popover: closes like a menu and reports it.
class DetailsPopover final : public QFrame {
public:
    // Runs on each hide, whether the tile closed the popover or a click outside did, so the owner
    // needs no other signal. It must be set before show().
    std::function<void()> onHide;

    explicit DetailsPopover(QWidget *parent)
        : QFrame(parent, Qt::Popup)
    {
        setObjectName(QStringLiteral("writingAssembly.canvasCard.details"));
        setFrameShape(QFrame::StyledPanel);
        // The popover is deleted once closed, so its owner keeps it in a guarded pointer.
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void hideEvent(QHideEvent *event) override
    {
        QFrame::hideEvent(event);
        if (onHide)
            onHide();
    }
};

// At most `lines` lines of `text` at `width`, the last cut with "…".
QString clippedLines(const QString &text, const QFontMetrics &metrics, int width, int lines)
{
    // Builds the text line by line. The loop ends when the rest fits, when the last permitted line
    // has been elided, or when nothing is left. No lines allowed or an empty text gives an empty
    // string.
    QString result;
    QString rest = text;
    for (int line = 0; line < lines && !rest.isEmpty(); ++line) {
        if (line == lines - 1 || metrics.horizontalAdvance(rest) <= width) {
            result += metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Break after the last blank that still fits, else inside the word.
        qsizetype fit = rest.size();
        // Stops at one character even if that is too wide, so each round uses up some text and a
        // zero or negative width cannot stall the loop.
        while (fit > 1 && metrics.horizontalAdvance(rest.left(fit)) > width)
            --fit;
        // Looks one character past the fit, so a word that ends exactly at the edge stays whole.
        // For "alpha beta gamma" with 10 characters fitting, the blank at 10 is found and "alpha
        // beta" is kept; searching only the 10 would break after "alpha".
        const qsizetype blank = rest.left(fit + 1).lastIndexOf(QLatin1Char(' '));
        // A blank at 0 does not count, as breaking there would give an empty line.
        const qsizetype end = blank > 0 ? blank : fit;
        result += rest.left(end) + QLatin1Char('\n');
        rest = rest.mid(end).trimmed();
    }
    return result;
}

} // namespace

// Linear in the zoom and without a lower bound: zoom 0.5 gives 170 x 21.
QSizeF WritingAssemblyCanvasCardView::tileSize(double zoomScale)
{
    return tileFootprint * zoomScale;
}

// Both limits belong to the larger inset: exactly 0.82 gives 10 and exactly 0.48 gives 8. The
// lower one is also where isFullSize() turns on, so the margin and the title change at the same
// zoom.
double WritingAssemblyCanvasCardView::inset(double zoomScale)
{
    if (zoomScale >= wideInsetFrom)
        return 10;
    return zoomScale >= compactZoomBelow ? 8 : 6;
}

QString WritingAssemblyCanvasCardView::bodySummary(const std::optional<ZettelCard> &card)
{
    if (!card)
        return tr("Missing source card");
    QString body = card->body;
    // Line breaks become blanks before the trim, so a body of nothing but empty lines also ends as
    // "No body text". Blanks inside the text are kept: two line breaks in a row leave two blanks.
    body.replace(QLatin1Char('\n'), QLatin1Char(' '));
    body = body.trimmed();
    return body.isEmpty() ? tr("No body text") : body;
}

// No value means there is no card to count in, which differs from a card with 0 links. The body is
// parsed anew on each call.
std::optional<qsizetype> WritingAssemblyCanvasCardView::linkCount(const std::optional<ZettelCard> &card)
{
    if (!card)
        return std::nullopt;
    const CardReferences references = ZettelMarkdownProfile::parseReferences(card->body);
    return references.cardLinks.size() + references.citationReferences.size() + references.artifactReferences.size();
}

QString WritingAssemblyCanvasCardView::footerText(const WritingAssemblyItem &item,
                                                  const std::optional<ZettelCard> &card)
{
    // The file name comes from the item's own snapshot, so the footer has it even when the card is
    // missing. With "a.md", two card links and one citation the result is "a.md  links 3".
    QString footer = item.cardReference.fileNameSnapshot;
    const std::optional<qsizetype> links = linkCount(card);
    if (links && *links >= 1)
        footer += QStringLiteral("  ") + tr("links %1").arg(*links);
    return footer;
}

void WritingAssemblyCanvasCardView::paintShadow(QPainter &painter, const QRectF &tile, double opacity,
                                                double blurRadius, double offsetY)
{
    // Rings of falling strength stand in for a blur.
    const int layers = std::max(2, int(blurRadius));
    painter.save();
    painter.setPen(Qt::NoPen);
    // Each ring is a filled shape with an equal share of the opacity, and they add up towards the
    // middle. A blur of 4 at opacity 0.16 gives spreads 4, 3, 2 and 1 at 0.04 each: 0.04 at the
    // outer edge, about 0.15 where all four overlap.
    for (int layer = layers; layer >= 1; --layer) {
        const double spread = blurRadius * layer / layers;
        QPainterPath shape;
        shape.addRoundedRect(tile.translated(0, offsetY).adjusted(-spread, -spread, spread, spread),
                             cornerRadius + spread, cornerRadius + spread);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(opacity / layers)));
        painter.drawPath(shape);
    }
    painter.restore();
}

WritingAssemblyCanvasCardView::WritingAssemblyCanvasCardView(Style style, WritingAssemblyCanvasCardActions actions,
                                                             QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_actions(std::move(actions))
{
    // The row comes first because addIconButton() appends to it, and the order in which widgets
    // are added here is their order from left to right.
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(8);
    const QFont caption = ViewPalette::font(font(), ViewPalette::TextStyle::caption, QFont::DemiBold);
    const auto secondary = [](const QPalette &palette) { return ViewPalette::secondaryText(palette); };

    if (style == Style::canvas) {
        m_details = addIconButton(QStringLiteral("chevron.right"));
        m_details->setToolTip(tr("Show Card Details"));
        connect(m_details, &QToolButton::clicked, this, [this] { setShowingDetails(!m_isShowingDetails); });
    } else {
        m_chevron = passThrough(ToneLabel::symbol(QStringLiteral("chevron.right"), symbolSize, secondary, this));
        m_row->addWidget(m_chevron);
    }
    m_linkMark = passThrough(ToneLabel::symbol(QStringLiteral("link"), symbolSize, ViewPalette::accentText, this));
    m_row->addWidget(m_linkMark);
    // The colour function reads isNested() when the label paints, so the address changes colour
    // with the item's parent without being given a new colour.
    m_id = passThrough(new RailTextLabel(QString(), ViewPalette::monospacedFont(font(), ViewPalette::TextStyle::caption,
                                                                               QFont::Medium),
                                         [this](const QPalette &palette) {
                                             return isNested() ? ViewPalette::accentText(palette)
                                                               : ViewPalette::secondaryText(palette);
                                         },
                                         this));
    // The address keeps its full width. The title gives way instead: its own width is ignored and
    // it takes what the row has left, so a long title cannot widen the tile.
    m_id->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_row->addWidget(m_id);
    m_title = passThrough(new RailTextLabel(QString(),
                                            ViewPalette::font(font(), ViewPalette::TextStyle::callout, QFont::DemiBold),
                                            [](const QPalette &palette) { return ViewPalette::primaryText(palette); },
                                            this));
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_row->addWidget(m_title, 1);
    m_row->addSpacing(6);
    m_badge = passThrough(new CountBadge(this));
    m_badge->setFont(caption);
    m_row->addWidget(m_badge);
    if (style == Style::canvas) {
        m_missingMark = passThrough(ToneLabel::symbol(QStringLiteral("exclamationmark.triangle.fill"), symbolSize,
                                                      [](const QPalette &palette) { return ViewPalette::orange(palette); },
                                                      this));
        m_missingMark->setToolTip(tr("Missing source card"));
        m_row->addWidget(m_missingMark);
        m_open = addIconButton(QStringLiteral("arrow.up.forward.square"));
        m_open->setToolTip(tr("Open Source Card"));
        // Actions may be left empty, as they are by default, and calling an empty std::function
        // would throw.
        connect(m_open, &QToolButton::clicked, this, [this] {
            if (m_actions.openSource)
                m_actions.openSource();
        });
        m_remove = addIconButton(QStringLiteral("xmark.circle.fill"));
        m_remove->setToolTip(tr("Remove from Board"));
        connect(m_remove, &QToolButton::clicked, this, [this] {
            if (m_actions.remove)
                m_actions.remove();
        });
    }
    // Brings the widgets in line with the default content. It is also what gives the buttons their
    // first icons, as addIconButton() sets none.
    refresh();
}

// Only records the symbol's name as a property. refreshColors() reads it back to draw the icon in
// the current palette's colour, and refresh() changes it to turn the chevron.
QToolButton *WritingAssemblyCanvasCardView::addIconButton(const QString &symbol)
{
    auto *button = new BareIconButton(this);
    // A click on the button must not take the keyboard focus from whatever has it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("symbol", symbol);
    button->setIconSize(QSize(symbolSize, symbolSize));
    m_row->addWidget(button);
    return button;
}

// The card's present title wins; the title saved with the item is used only when the card is
// missing.
QString WritingAssemblyCanvasCardView::title() const
{
    return m_content.card ? m_content.card->title : m_content.item.cardReference.titleSnapshot;
}

void WritingAssemblyCanvasCardView::setContent(const Content &content)
{
    // The canvas hands every tile its content on every change of the board:
    // a tile whose content stayed is left alone.
    if (content == m_content && m_hasContent)
        return;
    m_content = content;
    // Without this flag a first content equal to the default one would be taken for no change.
    m_hasContent = true;
    refresh();
}

void WritingAssemblyCanvasCardView::refresh()
{
    // Recomputes everything from m_content and m_isShowingDetails and may be run any number of
    // times. Only the zoom's effect on margins and visibility is handled here; the tile's size is
    // set by its owner.
    const double zoom = m_content.zoomScale;
    const bool fullSize = isFullSize(zoom);
    const int margin = int(inset(zoom));
    m_row->setContentsMargins(margin, margin, margin, margin);
    m_linkMark->setVisible(fullSize && isNested());
    m_id->setText(idText());
    // Accessible names are set even for labels that are hidden, so they stay right when the zoom
    // brings the title back.
    m_id->setAccessibleName(idText());
    m_title->setVisible(fullSize);
    m_title->setText(title());
    m_title->setAccessibleName(title());
    m_badge->setVisible(m_content.childCount >= 1);
    m_badge->setText(QString::number(m_content.childCount));
    if (m_style == Style::canvas) {
        setObjectName(QStringLiteral("writingAssembly.canvasCard.") + idText());
        setAccessibleName(idText() + QLatin1Char(' ') + title());
        m_missingMark->setVisible(!m_content.card);
        m_open->setVisible(m_content.isSelected);
        m_remove->setVisible(m_content.isSelected);
        m_details->setAccessibleName(tr("Show details for %1 %2").arg(idText(), title()));
        m_details->setAccessibleDescription(m_isShowingDetails ? tr("Shown") : tr("Hidden"));
        // Only the name of the symbol changes here. refreshColors() below turns it into an icon,
        // so it must run after this.
        m_details->setProperty("symbol", m_isShowingDetails ? QStringLiteral("chevron.down")
                                                             : QStringLiteral("chevron.right"));
        m_open->setAccessibleName(tr("Open source card %1 %2").arg(idText(), title()));
        m_remove->setAccessibleName(tr("Remove %1 %2 from Board").arg(idText(), title()));
        // Invisible, yet in its place and holding the mouse, while dragged.
        if (m_content.isHiddenForDrag && !graphicsEffect()) {
            // setGraphicsEffect() takes ownership, and passing nullptr deletes the effect. Its
            // presence serves as the record of being hidden, so repeated refreshes of a dragged
            // tile do not pile up new effects.
            auto *effect = new QGraphicsOpacityEffect(this);
            effect->setOpacity(0);
            setGraphicsEffect(effect);
        } else if (!m_content.isHiddenForDrag && graphicsEffect()) {
            setGraphicsEffect(nullptr);
        }
    }
    refreshColors();
    // The fill and border come from the content too, and no child widget repaints them.
    update();
}

// Icons are pictures in a fixed colour, so they are drawn again for each palette or symbol change.
// The null check covers the drag tile, which has none of these buttons.
void WritingAssemblyCanvasCardView::refreshColors()
{
    const QColor symbolColor = ViewPalette::secondaryText(palette());
    for (QToolButton *button : {m_details, m_open, m_remove}) {
        if (button)
            button->setIcon(SymbolIcon::icon(button->property("symbol").toString(), symbolColor, symbolSize));
    }
    // The address's colour depends on nesting, which can change while its text stays the same and
    // the label sees no reason to repaint.
    m_id->update();
}

void WritingAssemblyCanvasCardView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change can arrive before the constructor has made the labels; m_id stands for "the
    // row exists".
    if (event->type() == QEvent::PaletteChange && m_id)
        refreshColors();
}

QColor WritingAssemblyCanvasCardView::fillColor() const
{
    if (m_style == Style::dragTile)
        return palette().color(QPalette::Window);
    // Being the target of an attach goes before the plain fill: a wash of 8 percent of the accent
    // colour.
    if (m_content.isAttachPreviewTarget)
        return withAlpha(accent(palette()), 0.08);
    return ViewPalette::controlBackground(palette());
}

QColor WritingAssemblyCanvasCardView::borderColor() const
{
    if (m_style == Style::dragTile)
        return ViewPalette::separator(palette());
    // Checked before the selection, so a selected tile that is also the target shows the full
    // accent and, from borderWidth(), the 2 point line rather than 1.5.
    if (m_content.isAttachPreviewTarget)
        return accent(palette());
    if (m_content.isSelected)
        return withAlpha(accent(palette()), 0.65);
    return RailPalette::separatorColorWithOpacity(palette(), 0.95);
}

double WritingAssemblyCanvasCardView::borderWidth() const
{
    if (m_style == Style::canvas && m_content.isAttachPreviewTarget)
        return 2;
    if (m_style == Style::canvas && m_content.isSelected)
        return 1.5;
    return 1;
}

void WritingAssemblyCanvasCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = borderWidth();
    QPainterPath shape;
    // A pen is centred on its path, so the path lies half a line width inside the widget. At width
    // 2 it is moved in by 1 and the line ends exactly at the edge instead of being cut.
    shape.addRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), cornerRadius,
                         cornerRadius);
    painter.fillPath(shape, fillColor());
    QPen pen(borderColor(), width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawPath(shape);
}

void WritingAssemblyCanvasCardView::setShowingDetails(bool showing)
{
    // The drag tile has no details button, and openPopover() places the popover by that button, so
    // the style test must come first.
    if (m_style != Style::canvas || showing == m_isShowingDetails)
        return;
    // Set before the popover closes, because closing runs the hide hook, which writes the same
    // flag and refreshes.
    m_isShowingDetails = showing;
    if (showing) {
        openPopover();
    } else if (m_popover) {
        m_popover->close();
    }
    refresh();
}

void WritingAssemblyCanvasCardView::openPopover()
{
    auto *popover = new DetailsPopover(this);
    m_popover = popover;
    auto *column = new QVBoxLayout(popover);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    // The popover's width less its two side margins: 340 - 28 = 312.
    const int textWidth = popoverWidth - 28;

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *id = new ToneLabel(idText(), [](const QPalette &palette) { return ViewPalette::secondaryText(palette); },
                             popover);
    id->setFont(ViewPalette::monospacedFont(font(), ViewPalette::TextStyle::caption, QFont::Medium));
    header->addWidget(id, 0, Qt::AlignBaseline);
    auto *titleLabel = new QLabel(popover);
    titleLabel->setObjectName(QStringLiteral("writingAssembly.canvasCard.details.title"));
    titleLabel->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::headline));
    // Measured with the label's own font, so setFont() has to come before. The title gets what the
    // address and the 8 point gap leave: with an address 60 wide, 312 - 60 - 8 = 244 for each of
    // its two lines.
    titleLabel->setText(clippedLines(title(), titleLabel->fontMetrics(),
                                     textWidth - id->sizeHint().width() - 8, 2));
    header->addWidget(titleLabel, 1, Qt::AlignBaseline);
    column->addLayout(header);

    auto *body = new ToneLabel(QString(), [](const QPalette &palette) { return ViewPalette::secondaryText(palette); },
                               popover);
    body->setObjectName(QStringLiteral("writingAssembly.canvasCard.details.body"));
    body->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::callout));
    // Lines are broken here and not by the label's word wrap, which would not stop at 8 lines or
    // mark the cut.
    body->setText(clippedLines(bodySummary(m_content.card), body->fontMetrics(), textWidth, 8));
    column->addWidget(body);

    auto *footer = new ToneLabel(QString(), [](const QPalette &palette) { return ViewPalette::tertiaryText(palette); },
                                 popover);
    footer->setObjectName(QStringLiteral("writingAssembly.canvasCard.details.footer"));
    footer->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::caption));
    footer->setText(footer->fontMetrics().elidedText(footerText(m_content.item, m_content.card), Qt::ElideRight,
                                                     textWidth));
    column->addWidget(footer);

    popover->setFixedWidth(popoverWidth);
    // Handles closing by the user as well as by setShowingDetails(). The comparison keeps a late
    // hide of an earlier popover from resetting the state of a newer one.
    popover->onHide = [this, popover] {
        if (m_popover == popover) {
            m_popover = nullptr;
            m_isShowingDetails = false;
            refresh();
        }
    };
    // With the width fixed above, only the height is left to adjust to the texts. Size and place
    // are settled before show().
    popover->adjustSize();
    // Just below the details button with left edges aligned, in global coordinates as a popup is a
    // window of its own.
    popover->move(m_details->mapToGlobal(QPoint(0, m_details->height())));
    popover->show();
}

void WritingAssemblyCanvasCardView::mousePressEvent(QMouseEvent *event)
{
    // Events the gesture does not take go to the base class, which ignores them so that they
    // travel on to the parent.
    if (m_style != Style::canvas || !m_gesture.press(event))
        QWidget::mousePressEvent(event);
}

void WritingAssemblyCanvasCardView::mouseMoveEvent(QMouseEvent *event)
{
    // The drag source is named by the item's id, taken from the content at the time of the move.
    if (m_style != Style::canvas
        || !m_gesture.move(event, WritingAssemblyWorkspaceDragSource::canvasItem(m_content.item.id), m_actions.drag))
        QWidget::mouseMoveEvent(event);
}

void WritingAssemblyCanvasCardView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_style != Style::canvas || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A press that never travelled 3 points is a click.
    if (!m_gesture.release(event, m_actions.drag) && m_actions.select)
        m_actions.select();
}

void WritingAssemblyCanvasCardView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends this in place of the second press, so the gesture is not started by it. The first
    // click has already had its own press and release.
    if (m_style != Style::canvas || event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (m_actions.openSource)
        m_actions.openSource();
}

} // namespace sarvinel
