/*
 * Presents the tiles painted on the canvas as a tree for assistive technology: the canvas, its
 * tiles, and three buttons per tile. Interfaces are made on first request, registered with
 * QAccessible and remembered by id, tiles in the canvas interface and buttons in their tile. Tiles
 * and buttons hold a guarded canvas pointer and an item id and look the tile up at each call, so
 * they turn invalid instead of dangling. install() has to run before Qt is first asked for a
 * canvas interface. After that, tilesChanged() drops the interfaces of removed items and
 * tileFocused() announces the focused tile.
 */
#include "assembly/views/WritingAssemblyCanvasAccessible.h"

#include "assembly/views/WritingAssemblyCanvasContent.h"

#include <QAccessibleActionInterface>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <array>

namespace sarvinel {

namespace {

using Part = WritingAssemblyCanvasTile::Part;

// The interface classes here have no tr() of their own, so their texts are translated in the
// context of the canvas class.
QString canvasText(const char *text)
{
    return WritingAssemblyCanvasContent::tr(text);
}

// The shown tile of the item, or nullptr once it left the board or the
// canvas is gone.
const WritingAssemblyCanvasTile *shownTile(const QPointer<WritingAssemblyCanvasContent> &canvas, const QString &itemID)
{
    return canvas ? canvas->tile(itemID) : nullptr;
}

// Maps canvas coordinates to the screen coordinates QAccessible works in. Corner and size are
// rounded separately: a rectangle at (10.4, 20.6) sized 99.5 x 40.2 becomes 100 x 40 at the screen
// position of (10, 21).
QRect tileGlobalRect(const WritingAssemblyCanvasContent &canvas, const QRectF &local)
{
    return QRect(canvas.mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
}

// Qt caches the interface it makes for an object, so repeated calls reach the same canvas
// interface and with it the same tile cache.
QAccessibleInterface *canvasInterface(WritingAssemblyCanvasContent *canvas)
{
    return canvas ? QAccessible::queryAccessibleInterface(canvas) : nullptr;
}

// One of the buttons drawn on a tile.
class TileButtonAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TileButtonAccessible(WritingAssemblyCanvasContent *canvas, QString itemID, Part part)
        : m_canvas(canvas)
        , m_itemID(std::move(itemID))
        , m_part(part)
    {
    }

    // A client may hold the interface long after the tile has gone, so validity is looked up at
    // each call and not stored.
    bool isValid() const override { return shownTile(m_canvas, m_itemID) != nullptr; }
    QObject *object() const override { return nullptr; }
    // With no QObject to derive a window from, the native window is found through the canvas.
    QWindow *window() const override { return m_canvas ? m_canvas->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        // Asks the canvas interface's cache instead of keeping a pointer to the tile, so the
        // parent is the same registered object that walking down the tree returns.
        auto *canvas = dynamic_cast<WritingAssemblyCanvasAccessible *>(canvasInterface(m_canvas));
        return canvas ? canvas->tileInterface(m_itemID) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        const WritingAssemblyCanvasTile *tile = shownTile(m_canvas, m_itemID);
        if (!tile)
            return {};
        // Buttons of different tiles would read alike without the card in their name: id text "A1"
        // and title "Rain" give "Remove A1 Rain from Board" when untranslated.
        const QString card = tile->idText() + QLatin1Char(' ') + tile->title();
        switch (kind) {
        case QAccessible::Name:
            switch (m_part) {
            case Part::details: return canvasText("Show details for ") + card;
            case Part::open: return canvasText("Open source card ") + card;
            default: return canvasText("Remove ") + card + canvasText(" from Board");
            }
        case QAccessible::Description:
            switch (m_part) {
            case Part::details: return canvasText("Show Card Details");
            case Part::open: return canvasText("Open Source Card");
            default: return canvasText("Remove from Board");
            }
        case QAccessible::Value:
            // Only the details button has a state to report as a value; the other two just act.
            if (m_part == Part::details)
                return tile->isShowingDetails ? canvasText("Shown") : canvasText("Hidden");
            return {};
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        const WritingAssemblyCanvasTile *tile = shownTile(m_canvas, m_itemID);
        if (!tile)
            return {};
        // The open and remove buttons are drawn on the selected tile only;
        // elsewhere they stand for the whole tile.
        const std::optional<QRectF> part = m_canvas->partRect(m_itemID, m_part);
        return tileGlobalRect(*m_canvas, part ? *part : QRectF(tile->frame));
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const WritingAssemblyCanvasTile *tile = shownTile(m_canvas, m_itemID);
        if (!tile) {
            state.invalid = true;
            return state;
        }
        // Expanded and collapsed are separate bits, so both are set from the one flag to stay
        // opposite.
        if (m_part == Part::details) {
            state.expandable = true;
            state.expanded = tile->isShowingDetails;
            state.collapsed = !tile->isShowingDetails;
        }
        state.invisible = tile->isHiddenForDrag;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Clients reach the action methods through this call; without it the button would be
        // listed but could not be pressed.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // isValid() also proves that m_canvas is not null, since shownTile() returns nullptr for a
        // canvas that is gone.
        if (name == pressAction() && isValid())
            m_canvas->pressPart(m_itemID, m_part);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<WritingAssemblyCanvasContent> m_canvas;
    QString m_itemID;
    Part m_part;
};

// Fixes the child index of each button: 0 details, 1 open, 2 remove. The m_buttons array of a tile
// is indexed in parallel and has its own size of 3, so a further part has to be added to both.
constexpr std::array<Part, 3> tileButtons{Part::details, Part::open, Part::remove};

// One card on the canvas.
class TileAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TileAccessible(WritingAssemblyCanvasContent *canvas, QString itemID)
        : m_canvas(canvas)
        , m_itemID(std::move(itemID))
    {
    }
    // Registered interfaces belong to QAccessible's cache and would outlive the tile if they were
    // not deleted by id. An id of 0 marks a button that was never asked for.
    ~TileAccessible() override
    {
        for (const QAccessible::Id id : m_buttons) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    bool isValid() const override { return shownTile(m_canvas, m_itemID) != nullptr; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_canvas ? m_canvas->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return canvasInterface(m_canvas); }
    int childCount() const override { return int(tileButtons.size()); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount() || !isValid())
            return nullptr;
        // The reference lets the new id be stored in place, so later calls return the same button
        // object and do not register another.
        QAccessible::Id &id = m_buttons[size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(
                new TileButtonAccessible(m_canvas, m_itemID, tileButtons[size_t(index)]));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Looks only at buttons already made; this search creates none, and an interface from
        // elsewhere gives -1.
        for (size_t index = 0; index < m_buttons.size(); ++index) {
            if (m_buttons[index] && QAccessible::accessibleInterface(m_buttons[index]) == child)
                return int(index);
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int index = 0; index < childCount(); ++index) {
            QAccessibleInterface *button = child(index);
            // A button whose part is not drawn reports the whole tile as its rect(), so partRect()
            // is asked first. Without that, the open button of an unselected tile would claim
            // points that merely lie on the tile.
            if (button && m_canvas->partRect(m_itemID, tileButtons[size_t(index)]) && button->rect().contains(x, y))
                return button;
        }
        return nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        const WritingAssemblyCanvasTile *tile = shownTile(m_canvas, m_itemID);
        if (!tile)
            return {};
        switch (kind) {
        case QAccessible::Name: return tile->idText() + QLatin1Char(' ') + tile->title();
        case QAccessible::Description: return tile->identifier();
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const WritingAssemblyCanvasTile *tile = shownTile(m_canvas, m_itemID);
        return tile ? tileGlobalRect(*m_canvas, QRectF(tile->frame)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const WritingAssemblyCanvasTile *tile = shownTile(m_canvas, m_itemID);
        if (!tile) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        state.selected = tile->isSelected;
        // Selection doubles as the focus position inside the canvas, so a selected tile counts as
        // focused only while the canvas itself has the keyboard. focusChild() applies the same
        // test.
        state.focused = tile->isSelected && m_canvas->hasFocus();
        state.invisible = tile->isHiddenForDrag;
        // visibleRegion() leaves out what ancestors clip, so a tile scrolled out of view is
        // offscreen, while invisible is reserved for a tile hidden during a drag.
        state.offscreen = !m_canvas->visibleRegion().intersects(tile->frame);
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        // Both actions select the tile, and only the focus action also moves the keyboard.
        // Selecting first means this tile is already the focus child when the canvas receives
        // focus.
        if (name == pressAction() || name == setFocusAction())
            m_canvas->setSelectedItemID(m_itemID);
        if (name == setFocusAction())
            m_canvas->setFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    const QString &itemID() const { return m_itemID; }

private:
    QPointer<WritingAssemblyCanvasContent> m_canvas;
    QString m_itemID;
    // Mutable because child() is const yet fills the ids on demand; they start at 0, meaning not
    // made yet.
    mutable std::array<QAccessible::Id, 3> m_buttons{};
};

QAccessibleInterface *canvasFactory(const QString &, QObject *object)
{
    // Qt asks its factories about objects of other classes too; nullptr lets it go on to the next
    // one.
    if (auto *canvas = qobject_cast<WritingAssemblyCanvasContent *>(object))
        return new WritingAssemblyCanvasAccessible(canvas);
    return nullptr;
}

} // namespace

WritingAssemblyCanvasAccessible::WritingAssemblyCanvasAccessible(WritingAssemblyCanvasContent *canvas)
    : QAccessibleWidget(canvas, QAccessible::Canvas)
{
}

// Tiles are registered on their own, so Qt would not delete them along with the canvas interface.
// Each tile's destructor deletes its buttons in turn.
WritingAssemblyCanvasAccessible::~WritingAssemblyCanvasAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_tiles))
        QAccessible::deleteAccessibleInterface(id);
}

void WritingAssemblyCanvasAccessible::install()
{
    // The initializer of a function-local static runs once, so calling install() repeatedly is
    // harmless.
    static const bool installed = [] {
        QAccessible::installFactory(canvasFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

WritingAssemblyCanvasContent *WritingAssemblyCanvasAccessible::canvas() const
{
    // The static cast holds because the constructor takes nothing but a
    // WritingAssemblyCanvasContent as the widget.
    return static_cast<WritingAssemblyCanvasContent *>(widget());
}

void WritingAssemblyCanvasAccessible::tilesChanged(WritingAssemblyCanvasContent *canvas)
{
    // Leaves before the query below, which would otherwise create an interface although no
    // assistive client is active.
    if (!QAccessible::isActive())
        return;
    auto *self = dynamic_cast<WritingAssemblyCanvasAccessible *>(QAccessible::queryAccessibleInterface(canvas));
    if (!self)
        return;
    // Stale entries go before the event is sent, because a client may answer it by walking the
    // children at once.
    self->dropGoneTiles();
    QAccessibleEvent event(canvas, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void WritingAssemblyCanvasAccessible::tileFocused(WritingAssemblyCanvasContent *canvas, const QString &itemID)
{
    // A selection can change while the keyboard is elsewhere; announcing it then would report a
    // focus that the canvas does not have.
    if (!QAccessible::isActive() || !canvas->hasFocus())
        return;
    auto *self = dynamic_cast<WritingAssemblyCanvasAccessible *>(QAccessible::queryAccessibleInterface(canvas));
    QAccessibleInterface *tile = self ? self->tileInterface(itemID) : nullptr;
    if (!tile)
        return;
    // Built from the interface and not from an object, since a tile has no QObject that could
    // identify it.
    QAccessibleEvent event(tile, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void WritingAssemblyCanvasAccessible::dropGoneTiles()
{
    // erase() already returns the following entry, so the iterator is advanced by hand only when
    // an entry stays.
    for (auto entry = m_tiles.begin(); entry != m_tiles.end();) {
        if (canvas()->tile(entry.key())) {
            ++entry;
        } else {
            QAccessible::deleteAccessibleInterface(entry.value());
            entry = m_tiles.erase(entry);
        }
    }
}

// Tile interfaces are created only here. The tile is looked up before the cache, so an unknown
// item id is never entered, and an entry not yet dropped is not handed out for an item that has
// gone.
QAccessibleInterface *WritingAssemblyCanvasAccessible::tileInterface(const QString &itemID) const
{
    if (!canvas()->tile(itemID))
        return nullptr;
    auto found = m_tiles.constFind(itemID);
    if (found == m_tiles.cend())
        found = m_tiles.insert(itemID,
                               QAccessible::registerAccessibleInterface(new TileAccessible(canvas(), itemID)));
    return QAccessible::accessibleInterface(*found);
}

// Child indexes follow the reading order. childCount(), child() and indexOfChild() use the same
// list, so an index means the same item in all three until the board changes.
int WritingAssemblyCanvasAccessible::childCount() const
{
    return int(canvas()->itemIDsInReadingOrder().size());
}

QAccessibleInterface *WritingAssemblyCanvasAccessible::child(int index) const
{
    const QList<QString> &order = canvas()->itemIDsInReadingOrder();
    return index >= 0 && index < order.size() ? tileInterface(order.at(index)) : nullptr;
}

int WritingAssemblyCanvasAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Compares item ids, so no interface has to be created for the search. Any other kind of
    // interface, or an item no longer in the order, gives -1.
    const auto *tile = dynamic_cast<const TileAccessible *>(child);
    return tile ? int(canvas()->itemIDsInReadingOrder().indexOf(tile->itemID())) : -1;
}

QAccessibleInterface *WritingAssemblyCanvasAccessible::childAt(int x, int y) const
{
    // Screen coordinates are mapped back to the canvas, the reverse of tileGlobalRect(). The
    // result is a tile at most; its own childAt() then finds the button under the point.
    const std::optional<QString> itemID = canvas()->itemAt(QPointF(canvas()->mapFromGlobal(QPoint(x, y))));
    return itemID ? tileInterface(*itemID) : nullptr;
}

QAccessibleInterface *WritingAssemblyCanvasAccessible::focusChild() const
{
    const std::optional<QString> &selected = canvas()->selectedItemID();
    return canvas()->hasFocus() && selected ? tileInterface(*selected) : nullptr;
}

} // namespace sarvinel
