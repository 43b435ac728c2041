/*
 * Builds the row of a pinned item and the panel that previews one, both out of a text label that
 * wraps, measures and paints itself. The widgets change no pins: clicks go out through callbacks
 * handed to the constructors. Icon buttons are made without an icon and tinted in a second step,
 * which is repeated when the palette changes, while the labels look up their colour at each paint.
 * The label keeps its wrapped lines by width, and these must be dropped whenever its text or font
 * changes.
 */
#include "rail/PinnedItemRow.h"

#include "ui/ContextMiniCard.h"
#include "rail/RailControls.h"
#include "ui/RailPalette.h"
#include "ui/Identifiers.h"
#include "ui/SymbolIcon.h"
#include "vault/CardOperationError.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

constexpr int iconSize = 16;

// Sets no icon: the symbol's name is kept as a property, so that setSymbolIcon can draw it now and
// again in another colour. A caller must follow up with setSymbolIcon, or the button stays blank.
QToolButton *iconButton(const QString &title, const QString &symbol, const QString &identifier, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    setIdentifier(button, identifier, title);
    button->setAutoRaise(true);
    button->setToolTip(title);
    button->setProperty("symbol", symbol);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(iconSize, iconSize));
    return button;
}

void setSymbolIcon(QToolButton *button, const QColor &color)
{
    button->setIcon(SymbolIcon::icon(button->property("symbol").toString(), color, iconSize));
}

// The font is derived from the parent's at this moment, but the colour is passed as a function, so
// it follows later palette changes.
RailWrappedTextLabel *displayIDLabel(const CardFieldItem &item, QWidget *parent)
{
    return new RailWrappedTextLabel(item.displayID(), RailPalette::monospacedCaption(parent->font(), QFont::DemiBold),
        RailPalette::accentText, 1, parent);
}

} // namespace

QString pinnedItemKindWord(CardFieldItem::Kind kind)
{
    switch (kind) {
    case CardFieldItem::Kind::placed:
        return PinnedItemRow::tr("Placed");
    case CardFieldItem::Kind::unplaced:
        return PinnedItemRow::tr("Inbox");
    case CardFieldItem::Kind::literature:
        return PinnedItemRow::tr("Literature");
    case CardFieldItem::Kind::pendingLiterature:
        return PinnedItemRow::tr("Pending Literature");
    }
    // Reached only for a value that no case names; its word is empty.
    return QString();
}

// Goes into the object names of the row's and the panel's controls. The rail finds the focused
// control again by that name after making its rows anew, so an unchanged item must give the same
// result each time.
QString pinnedItemIdentifierComponent(const CardFieldItem &item)
{
    return accessibilityIdentifierComponent(item.displayID(), QStringLiteral("item"));
}

// A maxLines of 0 or less means no limit. The font is set on the widget itself, so measuring and
// painting both read it from font().
RailWrappedTextLabel::RailWrappedTextLabel(const QString &text, const QFont &font, RailTextLabel::ColorRole color,
    int maxLines, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(std::move(color))
    , m_maxLines(maxLines)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void RailWrappedTextLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The cached lines were cut from the old text. The drawn texts need no reset here, since the
    // next paint compares them with the new lines.
    m_linesByWidth.clear();
    setAccessibleName(text);
    updateGeometry();
    update();
}

QStringList RailWrappedTextLabel::linesAt(int width) const
{
    // No lines at all, so an empty label has a height of 0 and takes no room for text in its
    // layout.
    if (m_text.isEmpty())
        return {};
    const auto cached = m_linesByWidth.constFind(width);
    if (cached != m_linesByWidth.constEnd())
        return *cached;
    // A label is laid out at a handful of widths; a resize drag would
    // otherwise keep them all.
    if (m_linesByWidth.size() >= 8)
        m_linesByWidth.clear();
    // The wrapping gets a width of at least 1, even if the label is asked about 0 or less. When
    // eight widths are held, a ninth empties the cache and starts it again with its own lines.
    const QStringList lines = wrappedLines(m_text, font(), std::max(1, width),
        m_maxLines > 0 ? m_maxLines : std::numeric_limits<int>::max());
    m_linesByWidth.insert(width, lines);
    return lines;
}

QStringList RailWrappedTextLabel::lines() const
{
    return linesAt(width());
}

int RailWrappedTextLabel::heightForWidth(int width) const
{
    // Uses the same line spacing as paintEvent steps by: three lines at a spacing of 15 need 45.
    return int(linesAt(width).size()) * QFontMetrics(font()).lineSpacing();
}

QSize RailWrappedTextLabel::sizeHint() const
{
    // Short text asks for its one-line width. Text 600 wide asks for 240 and the height of its
    // lines wrapped at that width.
    const int width = std::min(QFontMetrics(font()).horizontalAdvance(m_text), 240);
    return QSize(width, heightForWidth(width));
}

QSize RailWrappedTextLabel::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the label as far as it must; the text then wraps instead of
    // forcing the column wider.
    return QSize(0, m_text.isEmpty() ? 0 : QFontMetrics(font()).lineSpacing());
}

void RailWrappedTextLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        m_linesByWidth.clear();
        // The lines may break at the same places in the new font and so compare equal. Emptying
        // this list makes the next paint build its static texts anew all the same.
        m_drawnTexts.clear();
    }
    QWidget::changeEvent(event);
}

void RailWrappedTextLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color(palette()));
    const QStringList shown = lines();
    // Repaints with unchanged lines reuse the static texts. The pen is set on the painter each
    // time, so a new colour needs no rebuild.
    if (shown != m_drawnTexts) {
        m_drawnTexts = shown;
        m_drawnLines.clear();
        for (const QString &line : shown) {
            QStaticText text(line);
            // By default QStaticText guesses the format, and a line such as "<b>x</b>" would be
            // drawn as markup.
            text.setTextFormat(Qt::PlainText);
            m_drawnLines.append(text);
        }
    }
    // Each line centred in its line spacing, as a single-line text drawn
    // into a rectangle that high would be.
    const int lineSpacing = QFontMetrics(font()).lineSpacing();
    // With a line spacing of 18 and a font height of 15, each line starts 1.5 below its slot's
    // top. drawStaticText takes the top left corner, not the baseline.
    const qreal inset = (lineSpacing - QFontMetricsF(font()).height()) / 2;
    int top = 0;
    for (const QStaticText &line : std::as_const(m_drawnLines)) {
        painter.drawStaticText(QPointF(0, top + inset), line);
        top += lineSpacing;
    }
}

PinnedItemRow::PinnedItemRow(const CardFieldItem &item, bool isPreviewing, Actions actions, QWidget *parent)
    : RailItemSurface({isPreviewing, true, 1.0, 10}, parent)
    , m_item(item)
{
    const QString component = pinnedItemIdentifierComponent(item);
    // The cast holds only as long as RailItemSurface installs a QVBoxLayout on itself.
    auto *stack = static_cast<QVBoxLayout *>(layout());
    stack->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    // The ID and title labels both lie inside this area, so a click on either opens the preview.
    m_identity = new RailClickArea(actions.openPreview, this);
    // A placed item 12a reads "Pinned Placed 12a". Both values go into one arg call, so a "%1" or
    // "%2" inside an ID is not replaced in turn.
    setIdentifier(m_identity, QStringLiteral("mainBox.pin.item.") + component,
        tr("Pinned %1 %2").arg(pinnedItemKindWord(item.kind()), item.displayID()));
    auto *identity = new QVBoxLayout(m_identity);
    identity->setContentsMargins(0, 0, 0, 0);
    identity->setSpacing(4);
    identity->addWidget(displayIDLabel(item, m_identity));
    m_title = new RailWrappedTextLabel(item.title(), RailPalette::caption(font(), QFont::DemiBold),
        RailPalette::primaryText, maxTitleLines, m_identity);
    identity->addWidget(m_title);
    header->addWidget(m_identity, 1, Qt::AlignTop);

    m_open = iconButton(tr("Open"), QStringLiteral("arrow.up.forward.app"), QStringLiteral("mainBox.pin.open.") + component,
        this);
    // The callback is copied into the connection because the actions parameter is gone once the
    // constructor returns. An empty one makes the click do nothing.
    connect(m_open, &QToolButton::clicked, this, [open = actions.openItem] {
        if (open)
            open();
    });
    header->addWidget(m_open, 0, Qt::AlignTop);

    m_actions = iconButton(tr("Pinned Actions"), QStringLiteral("ellipsis.circle"),
        QStringLiteral("mainBox.pin.actions.") + component, this);
    m_actions->setPopupMode(QToolButton::InstantPopup);
    m_actions->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    // setMenu takes no ownership, so the button is made the menu's parent and deletes it along
    // with itself.
    auto *menu = new QMenu(m_actions);
    // The triggered handler calls its action without testing it, so an entry is added only after
    // its callback was found to be set. The action is captured by value there, as it outlives this
    // constructor.
    const auto addItem = [&](const QString &text, const QString &symbol, const QString &prefix,
                             const std::function<void()> &action) {
        QAction *entry = menu->addAction(SymbolIcon::icon(symbol, palette().color(QPalette::Text)), text);
        entry->setObjectName(prefix + component);
        connect(entry, &QAction::triggered, this, [action] { action(); });
    };
    if (actions.insertReference)
        addItem(tr("Insert Card Reference"), QStringLiteral("link.badge.plus"), QStringLiteral("mainBox.pin.insertReference."),
            actions.insertReference);
    if (actions.insertLink)
        addItem(tr("Insert Card Link"), QStringLiteral("link"), QStringLiteral("mainBox.pin.insertLink."), actions.insertLink);
    // QMenu hides a separator with nothing above it, so an item without insert actions shows Unpin
    // alone.
    menu->addSeparator();
    if (actions.unpin)
        addItem(tr("Unpin"), QStringLiteral("pin.slash"), QStringLiteral("mainBox.pin.unpin."), actions.unpin);
    m_actions->setMenu(menu);
    header->addWidget(m_actions, 0, Qt::AlignTop);
    stack->addLayout(header);

    m_body = new RailWrappedTextLabel(item.body(), RailPalette::caption(font()), RailPalette::secondaryText,
        maxBodyLines, this);
    stack->addWidget(m_body);
    // Comes last, as it needs both buttons to exist.
    applyIcons();
}

void PinnedItemRow::applyIcons()
{
    setSymbolIcon(m_open, RailPalette::link(palette()));
    setSymbolIcon(m_actions, RailPalette::link(palette()));
}

void PinnedItemRow::changeEvent(QEvent *event)
{
    RailItemSurface::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyIcons();
}

PinnedItemPreviewPanel::PinnedItemPreviewPanel(const CardFieldItem &item, const QSet<QString> &cardKeys,
    const PinnedBodyViewFactory &makeBodyView, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
{
    setIdentifier(this, QStringLiteral("mainBox.pin.preview.") + pinnedItemIdentifierComponent(item));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(displayIDLabel(item, this));
    QFont headline = font();
    headline.setWeight(QFont::DemiBold);
    // The 0 lifts the line limit: the preview shows the whole title, which the row cuts at
    // maxTitleLines.
    titles->addWidget(new RailWrappedTextLabel(item.title(), headline, RailPalette::primaryText, 0, this));
    header->addLayout(titles, 1);
    m_close = iconButton(tr("Close Preview"), QStringLiteral("xmark"), QStringLiteral("mainBox.pin.closePreview"), this);
    setSymbolIcon(m_close, RailPalette::secondaryText(palette()));
    // In the rail this callback discards the very panel whose button is being clicked, which is
    // why the rail uses discardLater on it.
    connect(m_close, &QToolButton::clicked, this, [close = std::move(close)] {
        if (close)
            close();
    });
    header->addWidget(m_close, 0, Qt::AlignTop);
    stack->addLayout(header);

    stack->addWidget(new RailSeparatorLine(this));

    // A factory gets the card keys along with the text; the plain fallback shows the text alone
    // and ignores them.
    if (makeBodyView) {
        m_body = makeBodyView(item.body(), cardKeys, this);
    } else {
        auto *plain = new QPlainTextEdit(item.body(), this);
        plain->setReadOnly(true);
        m_body = plain;
    }
    // A body view from the factory need not be a QFrame; one that isn't is left as it is.
    if (auto *frame = qobject_cast<QFrame *>(m_body))
        frame->setFrameShape(QFrame::NoFrame);
    // The stretch gives the body the height left over by the header and the line.
    stack->addWidget(m_body, 1);
}

void PinnedItemPreviewPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The icon was drawn in the old palette's colour and has to be drawn again.
    if (event->type() == QEvent::PaletteChange)
        setSymbolIcon(m_close, RailPalette::secondaryText(palette()));
}

} // namespace sarvinel
