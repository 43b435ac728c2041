#pragma once

#include "map/VaultMapDisplayModel.h"

#include <QAccessibleWidget>
#include <QHash>

namespace sarvinel {

class VaultMapCanvasView;

// What assistive tools see of the painted map: the map, and as its
// children the cards around the focus (the focused card, its parent and
// its children, where Left and Right go from it), each
// named by its address and title, with a press action that focuses it as
// a click does. Not every card of the box: a map of a hundred thousand
// cards would be read out without end.
class VaultMapCanvasAccessible final : public QAccessibleWidget {
public:
    explicit VaultMapCanvasAccessible(VaultMapCanvasView *canvas);
    ~VaultMapCanvasAccessible() override;

    // Makes every map canvas made from now on answer with this interface;
    // once per process.
    static void install();
    // The focus moved: listening tools are told, and the children change.
    static void focusChanged(VaultMapCanvasView *canvas);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *focusChild() const override;

private:
    VaultMapCanvasView *canvas() const;
    // The focused node, its parent and its children, in that order.
    QList<VaultMapDisplayNodeID> shownNodes() const;
    QAccessibleInterface *nodeInterface(const VaultMapDisplayNodeID &nodeID) const;
    void dropNodesNotShown();

    mutable QHash<VaultMapDisplayNodeID, QAccessible::Id> m_nodes;
};

} // namespace sarvinel
