/*
 * Draws a pool card from the text snapshots in its reference and extends it into a list row that
 * takes keys, drags and accessible presses. Both heightForWidth and paintEvent get their text from
 * shownLines, so the reserved height and the painted lines rest on the same wrapping. In the row,
 * Return, Enter, Space and the accessible press all meet in requestAdd, which only emits the key;
 * whoever listens does the adding. Pointer events go to the gesture first and reach the base class
 * when it declines them. The drag then comes back through setDragSession, which makes the row
 * transparent or opaque.
 */
#include "assembly/views/WritingAssemblyPoolCardView.h"

#include "ui/ContextMiniCard.h"
#include "ui/PlainToolTip.h"
#include "ui/ViewPalette.h"

#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace sarvinel {

namespace {

// The line limit passed for the address, set so high that in practice the text wraps without being
// cut.
constexpr int unlimitedLines = 1000;

// A pool card as a tool sees it: a list item named by its address and
// title, found by its identifier in its description, whose press action
// puts the card on the board as Return does.
class PoolRowAccessible final : public QAccessibleWidget {
public:
    explicit PoolRowAccessible(WritingAssemblyPoolRow *row)
        : QAccessibleWidget(row, QAccessible::ListItem)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description)
            return widget()->objectName();
        return QAccessibleWidget::text(kind);
    }
    // The press stands ahead of the base class's own names, such as the set-focus action of a
    // widget that takes focus.
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString &name) override
    {
        // The cast holds because poolRowFactory makes this interface only for objects that passed
        // its qobject_cast.
        if (name == pressAction())
            static_cast<WritingAssemblyPoolRow *>(widget())->requestAdd();
        else
            QAccessibleWidget::doAction(name);
    }
};

// Qt offers the factory objects of other classes too; null for those lets it go on to its other
// factories.
QAccessibleInterface *poolRowFactory(const QString &, QObject *object)
{
    if (auto *row = qobject_cast<WritingAssemblyPoolRow *>(object))
        return new PoolRowAccessible(row);
    return nullptr;
}

// Counts in lineSpacing, the same step by which paintEvent moves down after a line.
int blockHeight(const QStringList &lines, const QFont &font)
{
    return static_cast<int>(lines.size()) * QFontMetrics(font).lineSpacing();
}

} // namespace

WritingAssemblyPoolCardView::WritingAssemblyPoolCardView(const WritingAssemblyCardReference &reference,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_reference(reference)
{
    // The address in its stored case: the one per-item identifier that keeps
    // every character.
    setObjectName(QStringLiteral("writingAssembly.poolCard.") + reference.zettelIDSnapshot);
    // Names the plain card by its title; the row's constructor runs later and replaces this with
    // address and title.
    setAccessibleName(reference.titleSnapshot);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QFont WritingAssemblyPoolCardView::idFont() const
{
    // Keeps the fixed family but takes the caption's point size, the same style the file name
    // uses.
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    result.setPointSizeF(ViewPalette::font(font(), ViewPalette::TextStyle::caption).pointSizeF());
    return result;
}

QFont WritingAssemblyPoolCardView::titleFont() const
{
    return ViewPalette::font(font(), ViewPalette::TextStyle::callout, QFont::Medium);
}

QFont WritingAssemblyPoolCardView::fileFont() const
{
    return ViewPalette::font(font(), ViewPalette::TextStyle::caption);
}

QList<QStringList> WritingAssemblyPoolCardView::shownLines(int width) const
{
    // Padding comes off both sides: a width of 160 leaves 144 for text. Below 17 the result stays
    // at 1, so the wrapping never gets a zero or negative width.
    const qreal textWidth = std::max(1, width - 2 * padding);
    return {wrappedLines(m_reference.zettelIDSnapshot, idFont(), textWidth, unlimitedLines),
            wrappedLines(m_reference.titleSnapshot, titleFont(), textWidth, maxTitleLines),
            wrappedLines(m_reference.fileNameSnapshot, fileFont(), textWidth, 1)};
}

int WritingAssemblyPoolCardView::heightForWidth(int width) const
{
    const QList<QStringList> lines = shownLines(width);
    const QFont fonts[] = {idFont(), titleFont(), fileFont()};
    // With 15-pixel lines, one address line, two title lines and one file line give 16 + 15 + 30 +
    // 15 = 76, and the two gaps between the three blocks bring it to 84.
    int height = 2 * padding;
    int blocks = 0;
    for (int block = 0; block < 3; ++block) {
        // An empty text keeps its line, as a text view would.
        const QStringList shown = lines[block].isEmpty() ? QStringList{QString()} : lines[block];
        height += blockHeight(shown, fonts[block]);
        ++blocks;
    }
    return height + (blocks - 1) * spacing;
}

QSize WritingAssemblyPoolCardView::sizeHint() const
{
    // A card narrower than 160 is measured as if it were 160 wide; a wider one gives the height
    // for its present width.
    const int width = std::max(160, this->width());
    return QSize(width, heightForWidth(width));
}

QSize WritingAssemblyPoolCardView::minimumSizeHint() const
{
    return QSize(60, heightForWidth(std::max(60, width())));
}

void WritingAssemblyPoolCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    QPainterPath shape;
    // The half-pixel inset puts the one-pixel border on pixel centres, so it stays sharp and
    // inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, ViewPalette::controlBackground(pal));
    painter.setPen(QPen(ViewPalette::separator(pal), 1));
    painter.drawPath(shape);

    const QList<QStringList> lines = shownLines(width());
    const QFont fonts[] = {idFont(), titleFont(), fileFont()};
    const QColor field = ViewPalette::controlBackground(pal);
    const QColor colors[] = {ViewPalette::smallSecondaryText(pal, field), ViewPalette::primaryText(pal),
                             ViewPalette::smallTertiaryText(pal, field)};
    int y = padding;
    for (int block = 0; block < 3; ++block) {
        painter.setFont(fonts[block]);
        painter.setPen(colors[block]);
        const QFontMetrics metrics(fonts[block]);
        // An empty block takes up a line here just as in heightForWidth; if the two differed, the
        // text below would no longer fit the reserved height.
        const QStringList shown = lines[block].isEmpty() ? QStringList{QString()} : lines[block];
        for (const QString &line : shown) {
            // drawText takes the baseline, not the top, so the ascent is added: with an ascent of
            // 12 the first line sits at 8 + 12 = 20.
            painter.drawText(QPointF(padding, y + metrics.ascent()), line);
            y += metrics.lineSpacing();
        }
        y += spacing;
    }
}

WritingAssemblyPoolRow::WritingAssemblyPoolRow(const WritingAssemblyCardReference &reference,
                                               WritingAssemblyDragCallbacks callbacks, QWidget *parent)
    : WritingAssemblyPoolCardView(reference, parent)
    , m_key(reference.id())
    , m_callbacks(std::move(callbacks))
{
    // Runs once, when the first row is built, because the factory serves the whole application and
    // not a single row.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(poolRowFactory);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    // Opacity instead of hide(): a hidden widget would normally give up its slot in the layout,
    // while a transparent one keeps it and still gets the pointer events of its drag.
    // setGraphicsEffect takes ownership of the effect.
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(1);
    setGraphicsEffect(m_opacity);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(reference.zettelIDSnapshot + QLatin1Char(' ') + reference.titleSnapshot);
    // The row cuts a long title at two lines and a long file name at one.
    setToolTip(plainToolTip(reference.titleSnapshot + QLatin1Char('\n') + reference.fileNameSnapshot));
}

namespace {

// The keys of a pool row: a plain arrow, Return, Enter or Space.
std::optional<int> poolRowKey(const QKeyEvent &event)
{
    // The keypad flag is ignored because the keypad's Enter carries it, as arrow keys do on macOS.
    // Other modifiers, as in Shift+Return, make the key not the row's.
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return event.key();
    default: return std::nullopt;
    }
}

} // namespace

bool WritingAssemblyPoolRow::event(QEvent *event)
{
    // Its keys are the row's own, before any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride && poolRowKey(*static_cast<QKeyEvent *>(event))) {
        // Accepting the override stops a matching shortcut, and Qt then delivers the key to
        // keyPressEvent as an ordinary press.
        event->accept();
        return true;
    }
    return WritingAssemblyPoolCardView::event(event);
}

void WritingAssemblyPoolRow::keyPressEvent(QKeyEvent *event)
{
    // 0 matches none of the cases, so a key that is not the row's falls through to the base class.
    switch (poolRowKey(*event).value_or(0)) {
    case Qt::Key_Up: emit stepRequested(-1); break;
    case Qt::Key_Down: emit stepRequested(1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: requestAdd(); break;
    default: WritingAssemblyPoolCardView::keyPressEvent(event); break;
    }
}

void WritingAssemblyPoolRow::requestAdd()
{
    emit addRequested(m_key);
}

void WritingAssemblyPoolRow::setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag)
{
    // With no drag in progress this is false, so passing an empty session at the end of a drag
    // brings the row back.
    const bool hidden = drag && drag->source == WritingAssemblyWorkspaceDragSource::poolReference(m_key);
    m_opacity->setOpacity(hidden ? 0 : 1);
}

bool WritingAssemblyPoolRow::isHiddenForDrag() const
{
    // The exact comparison is sound because the opacity is only ever set to 0 or 1.
    return m_opacity->opacity() == 0;
}

void WritingAssemblyPoolRow::mousePressEvent(QMouseEvent *event)
{
    if (!m_gesture.press(event))
        WritingAssemblyPoolCardView::mousePressEvent(event);
}

void WritingAssemblyPoolRow::mouseMoveEvent(QMouseEvent *event)
{
    // The gesture gets the same source value that setDragSession compares with, which is how the
    // row recognises its own drag.
    if (!m_gesture.move(event, WritingAssemblyWorkspaceDragSource::poolReference(m_key), m_callbacks))
        WritingAssemblyPoolCardView::mouseMoveEvent(event);
}

void WritingAssemblyPoolRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_gesture.release(event, m_callbacks))
        WritingAssemblyPoolCardView::mouseReleaseEvent(event);
}

} // namespace sarvinel
