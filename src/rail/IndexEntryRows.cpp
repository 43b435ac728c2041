/*
 * Builds the widget rows of the Index tab: full entry rows, the filed cards inside a selected one,
 * and the footer's membership rows. The rows change no index data themselves; clicks, keys and
 * menus end in callbacks handed over at construction, and an empty callback is skipped.
 * IndexRemovableRow holds the whole removal behaviour, while its subclasses add only their content
 * and place its button in their line. Entry and selection are fixed when a row is built, so a
 * change of either needs a new row.
 */
#include "rail/IndexEntryRows.h"

#include "rail/IndexTabRules.h"
#include "rail/RailControls.h"
#include "ui/PlainToolTip.h"
#include "ui/RailPalette.h"
#include "ui/RailSurfaces.h"
#include "ui/Identifiers.h"
#include "ui/SymbolIcon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

// Takes family and weight from the monospaced caption but the size from caption2, so the address
// matches the size of the title beside it.
QFont monospacedCaption2(const QFont &base)
{
    QFont font = RailPalette::monospacedCaption(base, QFont::DemiBold);
    font.setPointSizeF(RailPalette::caption2(base).pointSizeF());
    return font;
}

// The address and the title of a filed Zettel on one line.
void addCardLine(QHBoxLayout *line, const QString &zettelID, const QString &title, QWidget *parent)
{
    auto *address = new RailTextLabel(zettelID, monospacedCaption2(parent->font()), RailPalette::secondaryText, parent);
    address->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    line->addWidget(address);
    line->addWidget(new RailTextLabel(title, RailPalette::caption2(parent->font()), RailPalette::secondaryText, parent),
        1);
}

// The layout installs itself on the row through its constructor, so a widget can be given to this
// function only once. Zero margins replace the style's default ones, which would indent nested
// lines.
QHBoxLayout *rowLine(QWidget *row, int spacing)
{
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return line;
}

} // namespace

// Creates the remove button but adds it to no layout: each subclass has to place removeButton() in
// its own line, or it would sit unmanaged in the row's corner.
IndexRemovableRow::IndexRemovableRow(const ZettelCard &card, const IndexEntry &entry, const QString &removeIdentifier,
    std::function<void()> remove, QWidget *parent)
    : QWidget(parent)
    , m_removeAction(std::move(remove))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    const QString title = indexRemoveTitle(card, entry);
    m_remove = new RailIconButton(title, QStringLiteral("xmark"), removeIdentifier, RailPalette::secondaryText, this);
    setPlainToolTip(m_remove, indexRemoveHelp(card, entry));
    m_remove->setIconSize(QSize(removeSlotSide - 4, removeSlotSide - 4));
    m_remove->setFixedSize(removeSlotSide, removeSlotSide);
    // Focus stays with the row, whose hasFocus() keeps the button shown and whose key handler does
    // the removal. The button is therefore no tab stop of its own.
    m_remove->setFocusPolicy(Qt::NoFocus);
    // Hidden, the button still holds its place: the line does not shift.
    QSizePolicy keepsPlace = m_remove->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    m_remove->setSizePolicy(keepsPlace);
    m_remove->hide();
    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (m_removeAction)
            m_removeAction();
    });

    // What a screen reader offers as the row's action, here in its menu. A
    // menu reads "&" as the mark of a mnemonic: "R&D" must stay "R&D".
    QString menuTitle = title;
    menuTitle.replace(u'&', QStringLiteral("&&"));
    // The action belongs to the row, and ActionsContextMenu builds the context menu from the row's
    // actions, so no menu has to be created or freed here.
    auto *removal = new QAction(menuTitle, this);
    connect(removal, &QAction::triggered, this, [this] {
        if (m_removeAction)
            m_removeAction();
    });
    addAction(removal);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool IndexRemovableRow::showsRemoveButton() const
{
    // isHidden() reads the button's own flag. isVisible() would also be false while the row or one
    // of its parents is not on screen.
    return !m_remove->isHidden();
}

void IndexRemovableRow::updateRemoveButton()
{
    // Either reason is enough: when the pointer leaves a focused row, the button stays. Only
    // hovering is stored in a flag; focus is asked anew at each change.
    m_remove->setVisible(m_isHovering || hasFocus());
}

void IndexRemovableRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_isHovering = true;
    updateRemoveButton();
}

void IndexRemovableRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_isHovering = false;
    updateRemoveButton();
}

void IndexRemovableRow::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    updateRemoveButton();
}

void IndexRemovableRow::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    updateRemoveButton();
}

void IndexRemovableRow::keyPressEvent(QKeyEvent *event)
{
    // Without a remove action the key goes on to the base class, which leaves it for the parent
    // widgets.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_removeAction) {
        event->accept();
        m_removeAction();
        return;
    }
    QWidget::keyPressEvent(event);
}

IndexEntryPointRow::IndexEntryPointRow(const ZettelCard &card, const IndexEntry &entry, std::function<void()> remove,
    QWidget *parent)
    : IndexRemovableRow(card, entry, indexRemoveEntryPointIdentifier(entry, card), std::move(remove), parent)
{
    setIdentifier(this, indexEntryPointIdentifier(entry, card), card.zettelID + u' ' + card.title);
    QHBoxLayout *line = rowLine(this, 6);
    // The title label carries the stretch, so the remove button added after it ends up at the
    // right edge.
    addCardLine(line, card.zettelID, card.title, this);
    line->addWidget(removeButton());
}

IndexMembershipRow::IndexMembershipRow(const IndexEntry &entry, const ZettelCard &card, bool isSelected,
    std::function<void()> open, std::function<void()> remove, QWidget *parent)
    : IndexRemovableRow(card, entry, indexRemoveMembershipIdentifier(entry, card), std::move(remove), parent)
    , m_entry(entry)
    , m_isSelected(isSelected)
{
    // Two lines are nested: the outer one holds the open area and the remove button, the inner one
    // lies within the open area. The remove button stays outside, so pressing it does not open the
    // term.
    QHBoxLayout *line = rowLine(this, 7);
    m_open = new RailClickArea(std::move(open), this);
    setIdentifier(m_open, indexMembershipIdentifier(entry), tr("Open index term %1").arg(entry.title));
    m_open->setProperty("accessibilityValue", isSelected ? tr("Selected") : tr("Not selected"));
    QHBoxLayout *label = rowLine(m_open, 7);
    // The symbol is the same in both states and only its colour differs, so titles line up whether
    // or not their term is selected.
    m_checkmark = new RailSymbolView(QStringLiteral("checkmark.circle.fill"), 12,
        isSelected ? RailTextLabel::ColorRole(RailPalette::link) : RailTextLabel::ColorRole(RailPalette::secondaryText),
        m_open);
    label->addWidget(m_checkmark);
    label->addWidget(new RailTextLabel(entry.title, RailPalette::caption(font()), RailPalette::primaryText, m_open), 1);
    line->addWidget(m_open, 1);
    line->addWidget(removeButton());
}

IndexEntryRow::IndexEntryRow(const IndexEntry &entry, const PlacedCardTable &cardsByZettelID, bool isSelected,
    Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_entry(entry)
    , m_isSelected(isSelected)
    , m_actions(std::move(actions))
{
    auto *stack = new QVBoxLayout(this);
    // These margins and the header spacing of 8 equal the insets and headerSpacing of
    // IndexEntryRowDelegate, so the header of an expanded row lines up with the painted collapsed
    // ones.
    stack->setContentsMargins(10, 8, 10, 8);
    stack->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_title = new RailClickArea(
        [this] {
            if (m_actions.openEntry)
                m_actions.openEntry();
        },
        this);
    setIdentifier(m_title, indexEntryIdentifier(entry), entry.title);
    QHBoxLayout *titleLine = rowLine(m_title, 0);
    titleLine->addWidget(new RailTextLabel(entry.title, RailPalette::caption(font(), QFont::DemiBold),
        RailPalette::primaryText, m_title));
    header->addWidget(m_title, 1);
    m_count = new RailTextLabel(indexZettelCountText(entry.links.size()), RailPalette::caption2(font()),
        RailPalette::secondaryText, this);
    // A fixed count leaves all spare width to the title, which has the header's only stretch.
    m_count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(m_count);
    m_actionsButton = new RailIconButton(tr("Index Entry Actions"), QStringLiteral("ellipsis.circle"),
        indexEntryActionsIdentifier(entry), RailPalette::link, this);
    m_actionsButton->setAccessibleName(tr("Actions for index term %1").arg(entry.title));
    // Each click makes a fresh menu. popup() returns at once, so the menu must free itself on
    // closing; otherwise one per click would pile up under the row until the row goes. It opens at
    // the button's lower left corner.
    connect(m_actionsButton, &QToolButton::clicked, this, [this] {
        QMenu *menu = makeActionsMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_actionsButton->mapToGlobal(QPoint(0, m_actionsButton->height())));
    });
    header->addWidget(m_actionsButton);
    stack->addLayout(header);

    // A collapsed row ends with its header, and entryPointLines() stays empty.
    if (!isSelected)
        return;
    for (const IndexEntryLink &link : entry.links.mid(0, shownIndexEntryPoints)) {
        // The lookup uses the lower-case address, so a link stored as "12A" finds the card keyed
        // "12a". It relies on the table's keys being lower case.
        const auto found = cardsByZettelID.constFind(link.zettelID.toLower());
        QWidget *line = nullptr;
        if (found != cardsByZettelID.cend()) {
            // The callback below captures this copy. The table is only borrowed for the
            // constructor, so a reference into it could dangle by the time of a click.
            const ZettelCard card = *found;
            line = new IndexEntryPointRow(card, entry,
                [this, card] {
                    if (m_actions.removeCard)
                        m_actions.removeCard(card);
                },
                this);
        } else {
            // A link to no placed card: shown as stored, nothing to remove.
            line = new QWidget(this);
            addCardLine(rowLine(line, 6), link.zettelID, link.title, line);
        }
        m_lines.append(line);
        stack->addWidget(line);
    }
    // Gets the full number of links, not the number of lines shown. An empty text means no label
    // is added; otherwise the label is the last of the lines.
    const QString more = indexMoreEntryPointsText(entry.links.size());
    if (!more.isEmpty()) {
        auto *moreLabel = new RailTextLabel(more, RailPalette::caption2(font()), RailPalette::link, this);
        m_lines.append(moreLabel);
        stack->addWidget(moreLabel);
    }
}

QMenu *IndexEntryRow::makeActionsMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    QAction *reveal = menu->addAction(SymbolIcon::icon(QStringLiteral("finder"), palette().color(QPalette::Text)),
        tr("Reveal Index Card in File Manager"));
    reveal->setProperty("symbol", QStringLiteral("finder"));
    // The callback is copied into the handler and the menu is the connection's context. A menu
    // given another parent thus works without reaching back into this row.
    connect(reveal, &QAction::triggered, menu, [reveal = m_actions.revealIndexCard] {
        if (reveal)
            reveal();
    });
    return menu;
}

void IndexEntryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_isSelected) {
        paintRailSurface(painter, QRectF(rect()), railItemSurfaceColors(palette(), {true, false, 1.0, 0}));
        return;
    }
    // One pixel high on the row's last line and inset by 8 on both sides: in a row 200 wide it
    // covers x 8 to 191.
    painter.fillRect(QRect(8, height() - 1, width() - 16, 1), RailPalette::separator(palette()));
}

} // namespace sarvinel
