/*
 * Presents the map canvas to accessibility tools as a widget whose children are list items: the
 * card in focus, its parent and its child cards, not the whole map. The child list is worked out
 * from the canvas input on every question, so it follows the focus and the model without being
 * told. The item objects are made on first demand and kept by node id in a table shared by the
 * child, focus and clean-up paths. `install` has to run before Qt first asks for a canvas's
 * interface, and `focusChanged` after the canvas input holds the new focus.
 */
#include "map/views/VaultMapCanvasAccessible.h"

#include "map/VaultMapCanvasScene.h"
#include "map/views/VaultMapCanvasView.h"

#include <QAccessibleActionInterface>
#include <QPointer>
#include <QWindow>

namespace sarvinel {

namespace {

// A tool that asks where a card is hears of at least this radius around
// its centre, in pixels, however small its dot is drawn.
constexpr double nodeHitRadius = 8;

// One card of the map as a tool sees it.
class MapNodeAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MapNodeAccessible(VaultMapCanvasView *canvas, VaultMapDisplayNodeID nodeID)
        : m_canvas(canvas)
        , m_nodeID(std::move(nodeID))
    {
    }

    // An item outlives its card when a new model drops it; from then on it reports itself invalid
    // rather than pointing at old data.
    bool isValid() const override { return node() != nullptr; }
    // A card has no QObject of its own, so Qt finds its item by the registered id alone.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_canvas ? m_canvas->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_canvas ? QAccessible::queryAccessibleInterface(m_canvas) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        const VaultMapDisplayNode *shown = node();
        if (!shown || kind != QAccessible::Name)
            return {};
        return shown->id.isOrigin() ? m_canvas->input().vaultName
                                    : shown->displayID + QLatin1Char(' ') + shown->title;
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!node())
            return {};
        // Where the card is drawn now; asked seldom, so worked out afresh.
        for (const VaultMapNodeRecord &record : vaultMapNodeRecords(m_canvas->input())) {
            if (record.node->id == m_nodeID) {
                // A dot of radius 3 is reported as a square of side 16, one of radius 12 as a
                // square of side 24, before rounding outward to whole pixels.
                const double radius = std::max(record.radius, nodeHitRadius);
                const QPointF centre = m_canvas->mapToGlobal(record.viewPoint);
                return QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)).toAlignedRect();
            }
        }
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!node()) {
            state.invalid = true;
            return state;
        }
        const bool focused = m_canvas->input().focusedNodeID == m_nodeID;
        state.selectable = true;
        state.selected = focused;
        state.focusable = true;
        // The card stays selected while the keyboard is elsewhere, but counts as focused only
        // while the canvas itself has the keyboard focus.
        state.focused = focused && m_canvas->hasFocus();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must come before the conversion to void *: the action interface is the second
        // base, so its address differs from that of the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Only emits the canvas's signal; moving the focus is left to whoever is connected to it.
        if (name == pressAction() && node())
            emit m_canvas->nodePressed(m_nodeID);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    const VaultMapDisplayNodeID &nodeID() const { return m_nodeID; }

private:
    // Looked up afresh on each call because the model can be replaced. A result that is not null
    // also proves that the canvas still exists, which the callers rely on before using it.
    const VaultMapDisplayNode *node() const
    {
        if (!m_canvas)
            return nullptr;
        const auto found = m_canvas->input().model.nodesByID.constFind(m_nodeID);
        return found == m_canvas->input().model.nodesByID.cend() ? nullptr : &*found;
    }

    QPointer<VaultMapCanvasView> m_canvas;
    VaultMapDisplayNodeID m_nodeID;
};

QAccessibleInterface *mapCanvasFactory(const QString &, QObject *object)
{
    // Qt offers every kind of object to the factory; null leaves the others to be handled
    // elsewhere.
    if (auto *canvas = qobject_cast<VaultMapCanvasView *>(object))
        return new VaultMapCanvasAccessible(canvas);
    return nullptr;
}

} // namespace

VaultMapCanvasAccessible::VaultMapCanvasAccessible(VaultMapCanvasView *canvas)
    : QAccessibleWidget(canvas, QAccessible::Canvas)
{
}

VaultMapCanvasAccessible::~VaultMapCanvasAccessible()
{
    // The items are tied to no QObject whose destruction would make Qt drop them, so they are
    // deleted here by id.
    for (const QAccessible::Id id : std::as_const(m_nodes))
        QAccessible::deleteAccessibleInterface(id);
}

void VaultMapCanvasAccessible::install()
{
    // The static's initialiser runs once per process, however many times this is called.
    static const bool installed = [] {
        QAccessible::installFactory(mapCanvasFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void VaultMapCanvasAccessible::focusChanged(VaultMapCanvasView *canvas)
{
    if (!QAccessible::isActive())
        return;
    auto *self = dynamic_cast<VaultMapCanvasAccessible *>(QAccessible::queryAccessibleInterface(canvas));
    if (!self)
        return;
    // Items that left the list go before the reorder event, so a tool that reads the children in
    // answer to it meets current ones. The focus event comes last, naming an item of the new list.
    self->dropNodesNotShown();
    QAccessibleEvent reorder(canvas, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    if (canvas->hasFocus()) {
        if (QAccessibleInterface *focused = self->focusChild()) {
            QAccessibleEvent focus(focused, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
}

VaultMapCanvasView *VaultMapCanvasAccessible::canvas() const
{
    // The cast holds because the constructor accepts no other kind of widget.
    return static_cast<VaultMapCanvasView *>(widget());
}

QList<VaultMapDisplayNodeID> VaultMapCanvasAccessible::shownNodes() const
{
    const VaultMapCanvasInput &input = canvas()->input();
    const auto focused = input.model.nodesByID.constFind(input.focusedNodeID);
    if (focused == input.model.nodesByID.cend())
        return {};
    // The order sets the child indexes, and `focusChild` relies on the focused card being first.
    // With a parent and three children the focus is 0, the parent 1 and the children 2 to 4; at
    // the origin of a tree without a parent the children start at 1.
    QList<VaultMapDisplayNodeID> nodes{focused->id};
    if (focused->parentID && input.model.nodesByID.contains(*focused->parentID))
        nodes.append(*focused->parentID);
    for (const VaultMapDisplayNodeID &child : focused->childIDs) {
        if (input.model.nodesByID.contains(child))
            nodes.append(child);
    }
    return nodes;
}

QAccessibleInterface *VaultMapCanvasAccessible::nodeInterface(const VaultMapDisplayNodeID &nodeID) const
{
    auto found = m_nodes.constFind(nodeID);
    // A node keeps one item for as long as it stays in the table, so repeated questions get the
    // same object and id. Registering hands the item to Qt, which is why it is later deleted
    // through its id and not directly.
    if (found == m_nodes.cend())
        found = m_nodes.insert(nodeID,
            QAccessible::registerAccessibleInterface(new MapNodeAccessible(canvas(), nodeID)));
    return QAccessible::accessibleInterface(*found);
}

void VaultMapCanvasAccessible::dropNodesNotShown()
{
    const QList<VaultMapDisplayNodeID> shown = shownNodes();
    for (auto entry = m_nodes.begin(); entry != m_nodes.end();) {
        if (shown.contains(entry.key())) {
            ++entry;
        } else {
            // This destroys the item, so a pointer obtained earlier from `nodeInterface` must not
            // be kept across this call.
            QAccessible::deleteAccessibleInterface(entry.value());
            entry = m_nodes.erase(entry);
        }
    }
}

int VaultMapCanvasAccessible::childCount() const
{
    return int(shownNodes().size());
}

QAccessibleInterface *VaultMapCanvasAccessible::child(int index) const
{
    const QList<VaultMapDisplayNodeID> nodes = shownNodes();
    return index >= 0 && index < nodes.size() ? nodeInterface(nodes.at(index)) : nullptr;
}

int VaultMapCanvasAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *node = dynamic_cast<const MapNodeAccessible *>(child);
    // Gives -1 for an interface that is not a card's, and for a card that is no longer among those
    // shown.
    return node ? int(shownNodes().indexOf(node->nodeID())) : -1;
}

QAccessibleInterface *VaultMapCanvasAccessible::focusChild() const
{
    const QList<VaultMapDisplayNodeID> nodes = shownNodes();
    return canvas()->hasFocus() && !nodes.isEmpty() ? nodeInterface(nodes.first()) : nullptr;
}

} // namespace sarvinel
