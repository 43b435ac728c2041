/*
 * Builds the toolbar row and keeps it in step with the session. Buttons and the slider never touch
 * the labels: they write to the state through `updateState`, and `refresh`, run on `stateChanged`,
 * sets the title, count, enabled states and slider from the active board. The same widgets serve
 * both arrangements; `chooseArrangement` compares the width with `wideWidth` after every refresh
 * and resize, and `setCompact` turns the layout.
 */
#include "assembly/views/WritingAssemblyCanvasToolbar.h"

#include "assembly/WritingAssemblySession.h"
#include "assembly/views/WritingAssemblyCanvasZoom.h"
#include "assembly/views/WritingAssemblySymbols.h"
#include "ui/RailSurfaces.h"
#include "ui/Identifiers.h"
#include "ui/SeparatorLine.h"
#include "ui/ViewPalette.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>

#include <cmath>

namespace sarvinel {

namespace {

// The slider works in thousandths of the zoom.
constexpr int sliderScale = 1000;
// The wide slider width and the wide margins also enter `wideWidth`, so a change here moves the
// width at which the row turns compact.
constexpr int wideSliderWidth = 140;
constexpr int compactSliderWidth = 96;
const QMargins wideMargins(14, 10, 14, 10);
const QMargins compactMargins(12, 8, 12, 8);

} // namespace

WritingAssemblyCanvasToolbar::WritingAssemblyCanvasToolbar(WritingAssemblySession &session,
                                                           std::function<QSizeF()> viewportSize, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_viewportSize(std::move(viewportSize))
{
    setObjectName(QStringLiteral("writingAssembly.board.toolbar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // With the horizontal size hint ignored, the parent may make the toolbar narrower than its
    // natural width. Otherwise that width would hold the column open and the compact form would
    // hardly be reached.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    m_titleGroup = new QWidget(this);
    auto *titleLayout = new QHBoxLayout(m_titleGroup);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(8);
    m_title = new RailTextLabel(QString(), ViewPalette::font(font(), ViewPalette::TextStyle::headline),
                                [](const QPalette &palette) { return ViewPalette::primaryText(palette); },
                                m_titleGroup);
    setIdentifier(m_title, QStringLiteral("writingAssembly.board.title"));
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    titleLayout->addWidget(m_title);
    m_count = new QLabel(m_titleGroup);
    setIdentifier(m_count, QStringLiteral("writingAssembly.board.count"));
    m_count->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::caption));
    m_count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    titleLayout->addWidget(m_count, 0, Qt::AlignBaseline);
    titleLayout->addStretch(1);

    m_controls = new QWidget(this);
    m_controlsLayout = new QHBoxLayout(m_controls);
    m_controlsLayout->setContentsMargins(0, 0, 0, 0);
    m_controlsLayout->setSpacing(0);
    // `addButton` appends to the layout at once, so the order of these calls and the spacings
    // between them is the order on screen.
    m_fit = addButton(m_controls, QStringLiteral("arrow.down.left.and.arrow.up.right"), tr("Fit Board Items"),
                      QStringLiteral("writingAssembly.board.fit"));
    connect(m_fit, &QToolButton::clicked, this, &WritingAssemblyCanvasToolbar::fitBoardItems);
    m_controlsLayout->addSpacing(6);
    m_organize = addButton(m_controls, QStringLiteral("arrow.clockwise"), tr("Organize Board"),
                           QStringLiteral("writingAssembly.board.organize"));
    connect(m_organize, &QToolButton::clicked, this, &WritingAssemblyCanvasToolbar::organizeBoard);
    // The layout owns the spacer; the pointer is kept because `setCompact` changes its size.
    m_controlsGap = new QSpacerItem(10, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_controlsLayout->addItem(m_controlsGap);
    m_divider = new SeparatorLine(Qt::Vertical, m_controls);
    m_divider->setFixedHeight(18);
    m_controlsLayout->addWidget(m_divider);
    m_controlsLayout->addSpacing(10);
    auto *zoomOut = addButton(m_controls, QStringLiteral("minus.magnifyingglass"), tr("Zoom Out"),
                              QStringLiteral("writingAssembly.zoom.out"));
    connect(zoomOut, &QToolButton::clicked, this, &WritingAssemblyCanvasToolbar::zoomOut);
    m_controlsLayout->addSpacing(7);
    m_slider = new QSlider(Qt::Horizontal, m_controls);
    setIdentifier(m_slider, QStringLiteral("writingAssembly.zoom.slider"), tr("Board zoom"));
    // The range is 280 to 1150. Rounding keeps a product that lands just below a whole number from
    // losing a step.
    m_slider->setRange(static_cast<int>(std::lround(WritingAssemblyCanvasZoom::minimumZoom * sliderScale)),
                       static_cast<int>(std::lround(WritingAssemblyCanvasZoom::maximumZoom * sliderScale)));
    m_slider->setFixedWidth(wideSliderWidth);
    // The moved value goes into the board; the canvas saves every change of
    // the zoom in force, so the slider saves nothing itself.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // A slider value of 730 gives a zoom of 0.73. No clamp is needed, as the slider's range
        // already holds the limits.
        m_session.updateState([value](WritingAssemblyState &state) {
            if (const std::optional<qsizetype> index = state.activeBoardIndex())
                state.boards[*index].zoomScale = double(value) / sliderScale;
        });
    });
    m_controlsLayout->addWidget(m_slider);
    m_controlsLayout->addSpacing(7);
    auto *zoomIn = addButton(m_controls, QStringLiteral("plus.magnifyingglass"), tr("Zoom In"),
                             QStringLiteral("writingAssembly.zoom.in"));
    connect(zoomIn, &QToolButton::clicked, this, &WritingAssemblyCanvasToolbar::zoomIn);

    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->addWidget(m_titleGroup, 1);
    m_layout->addWidget(m_controls);
    // Called directly because `chooseArrangement` acts only on a change, and `m_isCompact` starts
    // out false: without this call a row that stays wide would never get its margins and spacing.
    setCompact(false);

    connect(&m_session, &WritingAssemblySession::stateChanged, this, &WritingAssemblyCanvasToolbar::refresh);
    updateSymbols();
    refresh();
}

// `parent` must already have a layout. The symbol's name is kept as a property so that
// `updateSymbols` can apply it again later, and the button joins `m_buttons`, which also makes
// `wideWidth` count it.
QToolButton *WritingAssemblyCanvasToolbar::addButton(QWidget *parent, const QString &symbol, const QString &help,
                                                     const QString &identifier)
{
    auto *button = new QToolButton(parent);
    setIdentifier(button, identifier, help);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setProperty("symbol", symbol);
    parent->layout()->addWidget(button);
    m_buttons.append(button);
    return button;
}

// Needed once after the buttons are made and again on each palette change; `addButton` itself
// applies no symbol.
void WritingAssemblyCanvasToolbar::updateSymbols()
{
    for (QToolButton *button : std::as_const(m_buttons))
        WritingAssemblySymbols::apply(button, button->property("symbol").toString());
}

void WritingAssemblyCanvasToolbar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The null check covers a change that arrives while the constructor has not yet made the
    // label; the constructor's own `updateSymbols` and `refresh` make up for it.
    if (event->type() == QEvent::PaletteChange && m_count) {
        updateSymbols();
        ViewPalette::setForeground(m_count, ViewPalette::secondaryText(palette()));
    }
}

// Without an active board the title falls back to a general one, the count is hidden, Fit and
// Organize are disabled and the slider stands at 1000, a zoom of 1. Fit and Organize are disabled
// for an empty board too.
void WritingAssemblyCanvasToolbar::refresh()
{
    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    m_title->setText(board ? board->title : tr("Writing Assembly"));
    m_title->update();
    m_count->setVisible(board.has_value());
    if (board)
        m_count->setText(tr("%1 on board").arg(board->items.size()));
    ViewPalette::setForeground(m_count, ViewPalette::secondaryText(palette()));
    const bool hasItems = board && !board->items.isEmpty();
    m_fit->setEnabled(hasItems);
    m_organize->setEnabled(hasItems);
    const double zoom = board ? board->zoomScale : 1.0;
    {
        // Without the blocker, `setValue` would send `valueChanged` and write the rounded value
        // back to the board: a fitted zoom of 0.73456 shows as 735 and would be stored as 0.735.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(static_cast<int>(std::lround(zoom * sliderScale)));
    }
    // The slider's own value is in thousandths, so assistive tools get the percentage as a
    // description.
    m_slider->setAccessibleDescription(WritingAssemblyCanvasZoom::percentText(zoom));
    // A new title or count changes the natural width, so the arrangement may have to change though
    // the toolbar was not resized.
    chooseArrangement();
}

void WritingAssemblyCanvasToolbar::zoomOut()
{
    zoomBy(-WritingAssemblyCanvasZoom::zoomStep);
}

void WritingAssemblyCanvasToolbar::zoomIn()
{
    zoomBy(WritingAssemblyCanvasZoom::zoomStep);
}

// `stepZoom` clamps the sum: at 1.10 a step of 0.12 would give 1.22 and ends at 1.15.
void WritingAssemblyCanvasToolbar::zoomBy(double step)
{
    m_session.updateState([step](WritingAssemblyState &state) { WritingAssemblyCanvasZoom::stepZoom(state, step); });
    // Saved also without a board.
    m_session.saveState();
}

// The viewport size is asked for at each call, so a resized window is taken into account. The
// explicit save matters when the fit moves the cards but leaves the zoom as it was, since the
// canvas view saves only on a change of zoom.
void WritingAssemblyCanvasToolbar::fitBoardItems()
{
    const QSizeF viewport = m_viewportSize();
    m_session.updateState([viewport](WritingAssemblyState &state) {
        if (const std::optional<qsizetype> index = state.activeBoardIndex())
            WritingAssemblyCanvasZoom::fit(state.boards[*index], viewport);
    });
    m_session.saveState();
}

// Takes the same path as a fit, but the trees are laid out anew first, so positions set by hand
// are lost.
void WritingAssemblyCanvasToolbar::organizeBoard()
{
    const QSizeF viewport = m_viewportSize();
    m_session.updateState([viewport](WritingAssemblyState &state) {
        if (const std::optional<qsizetype> index = state.activeBoardIndex())
            WritingAssemblyCanvasZoom::organize(state.boards[*index], viewport);
    });
    m_session.saveState();
}

int WritingAssemblyCanvasToolbar::wideWidth() const
{
    // The wide row at its natural width: margins, the title group, the
    // flexible space of at least 16 with the row's spacing on both sides,
    // and the controls with the divider and a 140 slider.
    int buttons = 0;
    for (const QToolButton *button : m_buttons)
        buttons += button->sizeHint().width();
    // The fixed parts repeat the constructor's spacings and must change with them: 6 after Fit,
    // the gap of 10, the divider of 1, 10 after it, and 7 on each side of the slider, 181 with the
    // slider. With margins of 28 and 36 between the groups, four buttons of 24 and a title group
    // of 150 give 491. Wide values are used even while compact, so the limit does not shift with
    // the arrangement and the row cannot flip back and forth.
    const int controls = buttons + 6 + 10 + 1 + 10 + 7 + wideSliderWidth + 7;
    return wideMargins.left() + wideMargins.right() + m_titleGroup->sizeHint().width() + 10 + 16 + 10 + controls;
}

void WritingAssemblyCanvasToolbar::chooseArrangement()
{
    if (width() <= 0)
        return;
    // At exactly the natural width the row stays wide.
    const bool compact = width() < wideWidth();
    if (compact != m_isCompact)
        setCompact(compact);
}

void WritingAssemblyCanvasToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    chooseArrangement();
}

void WritingAssemblyCanvasToolbar::setCompact(bool compact)
{
    m_isCompact = compact;
    if (compact) {
        m_layout->setDirection(QBoxLayout::TopToBottom);
        m_layout->setContentsMargins(compactMargins);
        m_layout->setSpacing(7);
        // In two rows the gap expands, which pushes the zoom controls to the right edge and leaves
        // Fit and Organize at the left.
        m_controlsGap->changeSize(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
        m_slider->setFixedWidth(compactSliderWidth);
    } else {
        m_layout->setDirection(QBoxLayout::LeftToRight);
        m_layout->setContentsMargins(wideMargins);
        m_layout->setSpacing(10);
        m_controlsGap->changeSize(10, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        m_slider->setFixedWidth(wideSliderWidth);
    }
    m_divider->setVisible(!compact);
    // A layout does not notice `changeSize` on a spacer by itself; it must be invalidated for the
    // new gap to count.
    m_controlsLayout->invalidate();
    m_layout->invalidate();
    // The vertical policy is fixed, so the parent has to learn of the new height hint when the row
    // becomes two or one.
    updateGeometry();
}

} // namespace sarvinel
